// File: base/parallel.h
//
// ParallelFor runs fn(i) for every i below n on a few threads of its own
// (at most one per core, at most max_threads) and returns when all are done.
// The first exception thrown by any call is rethrown on the caller's thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace ks {

template <class Fn>
void ParallelFor(size_t n, size_t max_threads, Fn fn) {
  size_t threads = std::min(
      {n, max_threads, static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()))});
  if (threads <= 1) {
    for (size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::exception_ptr error;
  std::mutex error_mu;
  auto work = [&] {
    for (size_t i = next++; i < n; i = next++) {
      try {
        fn(i);
      } catch (...) {  // worker thread: the first failure is rethrown by the caller
        std::lock_guard<std::mutex> lock(error_mu);
        if (!error) error = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace ks
