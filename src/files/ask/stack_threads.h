// File: files/ask/stack_threads.h
//
// A fixed set of worker threads whose stacks have a size chosen by the
// caller, each holding a state of its own (a DuckDB connection, say). Run
// hands a job to the next free worker and waits for its outcome: DuckDB's
// parser recurses as deep as the query nests, and a caller's thread may have
// a small stack, so the parser runs here on stacks of a known size.
//
// Thread-safe: any number of threads may call Run at once; jobs beyond the
// number of workers wait their turn. The destructor finishes the jobs already
// handed over, then joins the workers.
//
// Example:
//   StackThreads<duck::Connection> threads(4, 16 << 20, [&] { return Connect(); });
//   std::string json = threads.Run([&](duck::Connection& c) { return Serialize(c, sql); });
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks::files::ask {

template <class State>
class StackThreads {
 public:
  // Starts `count` threads with stacks of `stack_bytes`, each with the state
  // `make_state` returns (called on the constructing thread). Throws what
  // make_state throws, or std::runtime_error when a thread cannot start.
  StackThreads(int count, size_t stack_bytes,
               const std::function<std::unique_ptr<State>()>& make_state) {
    for (int i = 0; i < count; ++i) workers_.push_back(std::make_unique<Worker>());
    for (auto& worker : workers_) worker->state = make_state();
    try {
      for (auto& worker : workers_) Start(*worker, stack_bytes);
    } catch (...) {
      StopAndJoin();
      throw;
    }
  }

  ~StackThreads() { StopAndJoin(); }
  StackThreads(const StackThreads&) = delete;
  StackThreads& operator=(const StackThreads&) = delete;

  // Runs `job` on a worker with that worker's state and returns its result,
  // or rethrows what it threw. Called on a worker of this set, it runs the
  // job there at once.
  template <class Job>
  auto Run(Job job) -> decltype(job(std::declval<State&>())) {
    if (current_owner_ == this) return job(*current_state_);
    using Result = decltype(job(std::declval<State&>()));
    std::packaged_task<Result(State&)> task(std::move(job));
    std::future<Result> outcome = task.get_future();
    {
      std::lock_guard lock(mu_);
      jobs_.emplace_back([&task](State& state) { task(state); });
    }
    ready_.notify_one();
    return outcome.get();
  }

 private:
  struct Worker {
    std::unique_ptr<State> state;
    pthread_t thread{};
    bool started = false;
    StackThreads* owner = nullptr;
  };

  void StopAndJoin() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& worker : workers_) {
      if (worker->started) pthread_join(worker->thread, nullptr);
      worker->started = false;
    }
  }

  void Start(Worker& worker, size_t stack_bytes) {
    worker.owner = this;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    const int rc = pthread_create(&worker.thread, &attr, &StackThreads::Main, &worker);
    pthread_attr_destroy(&attr);
    if (rc != 0) throw std::runtime_error("cannot start a parser thread");
    worker.started = true;
  }

  static void* Main(void* arg) {
    auto* worker = static_cast<Worker*>(arg);
    worker->owner->Loop(*worker->state);
    return nullptr;
  }

  void Loop(State& state) {
    current_owner_ = this;
    current_state_ = &state;
    for (;;) {
      std::function<void(State&)> job;
      {
        std::unique_lock lock(mu_);
        ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing left to do
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job(state);  // a packaged task: it keeps its own exception
    }
  }

  // The set and state of the worker running on this thread, if any.
  static inline thread_local const StackThreads* current_owner_ = nullptr;
  static inline thread_local State* current_state_ = nullptr;

  std::vector<std::unique_ptr<Worker>> workers_;
  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<std::function<void(State&)>> jobs_;  // guarded by mu_
  bool stopping_ = false;                         // guarded by mu_
};

}  // namespace ks::files::ask
