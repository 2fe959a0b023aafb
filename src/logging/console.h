// File: logging/console.h
//
// The writer behind a log that is also shown on the console: each line goes
// to the file first and is then offered to a background task that copies it
// to standard output. The console can never stop or delay the file: when
// standard output is closed, broken or not read (a service, a child process
// whose parent stopped reading), its copy is dropped while the file keeps
// every line.
//
// Thread-safe. Close (or destruction) gives the console task a short, bounded
// time to show what is queued.
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "logging/slog/json_handler.h"

namespace ks::logging {

// Copies lines to a file descriptor from a task of its own; never blocks the
// caller. Lines that do not fit the queue are dropped and counted.
class ConsoleCopy {
 public:
  // `fd` is not owned (normally standard output). When it is not open now,
  // every line is dropped.
  explicit ConsoleCopy(int fd);
  ~ConsoleCopy();
  ConsoleCopy(const ConsoleCopy&) = delete;
  ConsoleCopy& operator=(const ConsoleCopy&) = delete;

  // Queues a copy of `line`; returns at once.
  void Offer(std::string_view line);

  // Stops the task after it has written what is queued, or after `grace`.
  void Close(absl::Duration grace = absl::Seconds(1));

  uint64_t dropped() const;

 private:
  void Run(std::stop_token stop);
  // Writes `data` fully; false when the descriptor failed or the time ran out.
  bool WriteOut(std::string_view data, const std::stop_token& stop);

  const int fd_;
  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  std::deque<std::string> queue_;                       // guarded by mu_
  size_t queued_bytes_ = 0;                             // guarded by mu_
  uint64_t dropped_ = 0;                                // guarded by mu_
  bool broken_ = false;                                 // guarded by mu_: the descriptor failed
  bool closed_ = false;                                 // guarded by mu_
  absl::Time drain_deadline_ = absl::InfiniteFuture();  // guarded by mu_
  std::jthread task_;
};

// The file-then-console writer used when the log shows on the console.
class ConsoleTee : public slog::Writer {
 public:
  ConsoleTee(std::shared_ptr<slog::Writer> file, std::shared_ptr<ConsoleCopy> console)
      : file_(std::move(file)), console_(std::move(console)) {}

  // The file's result; the console copy never fails the write.
  std::error_code Write(std::string_view line) override {
    const std::error_code err = file_->Write(line);
    console_->Offer(line);
    return err;
  }

 private:
  std::shared_ptr<slog::Writer> file_;
  std::shared_ptr<ConsoleCopy> console_;
};

}  // namespace ks::logging
