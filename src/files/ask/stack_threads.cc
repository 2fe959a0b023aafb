/*
 * Runs a job in place when the current stack has room, and otherwise passes it through a locked
 * queue to workers with stacks of a chosen size. The caller blocks on a future until a worker has
 * run its job, so results and exceptions come back as from a direct call.
 */
#include "files/ask/stack_threads.h"

#include <cstdint>
#include <exception>
#include <future>
#include <stdexcept>

#include "base/errors.h"

namespace ks::files::ask {

struct StackThreads::Job {
  const std::function<void()>* fn;
  std::promise<void> done;
};

StackThreads::StackThreads(int count, size_t stack_bytes) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  for (int i = 0; i < count; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, &attr, &StackThreads::Main, this) != 0) {
      pthread_attr_destroy(&attr);
      // The destructor does not run when a constructor throws, so the workers already started are
      // joined here.
      StopAndJoin();
      throw ks::Internal("cannot start a parser thread");
    }
    threads_.push_back(thread);
  }
  pthread_attr_destroy(&attr);
}

StackThreads::~StackThreads() { StopAndJoin(); }

void StackThreads::StopAndJoin() {
  {
    // Set under the mutex so that a worker about to sleep cannot miss it.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
  threads_.clear();
}

size_t StackThreads::StackRemaining() {
  // The lowest address of this thread's stack, read once per thread.
  thread_local const uintptr_t low = [] {
    pthread_attr_t attr;
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &addr, &size);
      pthread_attr_destroy(&attr);
    }
    return reinterpret_cast<uintptr_t>(addr);
  }();
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // An unknown stack base gives 0, which sends any job with a nonzero need to a worker.
  return low != 0 && here > low ? here - low : 0;
}

void StackThreads::RunWithStack(size_t need_bytes, const std::function<void()>& job) {
  if (StackRemaining() >= need_bytes) {
    job();
    return;
  }
  // Lives on this stack while the queue holds its address, so this call must not return before
  // done.get() does.
  Job queued{&job, {}};
  std::future<void> done = queued.done.get_future();
  {
    std::lock_guard lock(mu_);
    jobs_.push_back(&queued);
  }
  ready_.notify_one();
  done.get();
}

void* StackThreads::Main(void* arg) {
  static_cast<StackThreads*>(arg)->Loop();
  return nullptr;
}

void StackThreads::Loop() {
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock lock(mu_);
      ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // Testing the queue rather than stopping_ lets jobs already queued finish during shutdown.
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      job = jobs_.front();
      jobs_.pop_front();
    }
    try {
      (*job->fn)();
      job->done.set_value();
    } catch (...) {  // a thread entry: the job's failure goes back to its caller
      job->done.set_exception(std::current_exception());
    }
  }
}

}  // namespace ks::files::ask
