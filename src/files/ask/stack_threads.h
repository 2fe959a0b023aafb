// File: files/ask/stack_threads.h
//
// Deep work on a stack of known size. DuckDB's parser, and the gate's walks
// of the trees it gives, recurse as deep as a query nests; a caller's thread
// may have a small stack. RunWithStack runs a job on the caller's thread when
// at least the asked size of stack remains there (as on an ordinary 8 MiB
// thread), and otherwise on one of a fixed set of worker threads whose
// stacks have the size chosen when the set was made.
//
// Thread-safe: any number of threads may call RunWithStack at once; jobs
// beyond the number of workers wait their turn. The destructor finishes the
// jobs already handed over, then joins the workers.
//
// Example:
//   StackThreads threads(4, 16 << 20);
//   threads.RunWithStack(4 << 20, [&] { json = Serialize(sql); });
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ks::files::ask {

class StackThreads {
 public:
  // Starts `count` threads with stacks of `stack_bytes`. Throws
  // ks::Internal when a thread cannot start.
  StackThreads(int count, size_t stack_bytes);
  ~StackThreads();
  StackThreads(const StackThreads&) = delete;
  StackThreads& operator=(const StackThreads&) = delete;

  // Runs `job` where at least `need_bytes` of stack remain: on this thread,
  // or on a worker (always on a worker when `need_bytes` is more than the
  // remaining stack, also when called from a worker with less left). Returns
  // when the job has ended and rethrows what it threw.
  void RunWithStack(size_t need_bytes, const std::function<void()>& job);

  // Bytes of stack left below the caller's frame on this thread.
  static size_t StackRemaining();

 private:
  struct Job;
  static void* Main(void* arg);
  void Loop();
  void StopAndJoin();

  std::vector<pthread_t> threads_;
  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<Job*> jobs_;  // guarded by mu_
  bool stopping_ = false;  // guarded by mu_
};

}  // namespace ks::files::ask
