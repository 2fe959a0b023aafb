// File: manager/process.h
//
// One child program started for supervision: its standard input is a pipe from us, its standard
// output and standard error share one pipe to us, and it runs in a process group of its own so
// that a kill reaches whatever it started too. Every descriptor we keep is close-on-exec, so a
// second child never inherits the first one's pipes.
//
// Thread safety: `WaitExit` runs on one thread (the waiter) while `Kill`, `CloseInput` and
// `WriteInput` run on another; `Kill` never signals a group whose leader has been reaped.
//
// Example:
//   auto child = ChildProcess::Start({.program = "/usr/bin/app", .args = {"serve"}, .env = env});
//   std::thread reader([&] { ReadLines(child->output(), on_line); });
//   child->WriteInput("stop\n");
//   ExitStatus status = child->WaitExit();
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ks::manager {

// A program to start: its path, its arguments after the program name, and its whole
// environment ("NAME=value" entries, in order).
struct Prepared {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> env;
};

struct ExitStatus {
  int code = 0;         // the exit code; 0 when the child ended by a signal
  std::string message;  // "exit status 3", "signal: killed"; empty for a clean exit
};

class ChildProcess {
 public:
  // Starts the program. Throws ks::IoError naming the program and the system's reason when a
  // pipe or the start fails.
  static std::unique_ptr<ChildProcess> Start(const Prepared& prepared);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The reading end of the shared output pipe; it ends when every holder of the writing end
  // (the child and what it started) has gone.
  int output() const { return output_; }

  // Writes to the child's input; false when it could not (the child has gone).
  bool WriteInput(std::string_view text);
  // Closes the child's input; the child reads its end.
  void CloseInput();
  // Sends SIGKILL to the child's process group, unless the child has been reaped already.
  void Kill();
  // Blocks until the child ends and reaps it. Call once.
  ExitStatus WaitExit();

 private:
  ChildProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}

  const pid_t pid_;
  std::mutex mu_;
  int input_;            // guarded by mu_; -1 once closed
  const int output_;     // closed by the destructor
  bool reaped_ = false;  // guarded by mu_
};

// Reads `fd` until its end, handing each line (without its line end) to `line`. A line longer
// than `max_line` bytes is handed over in pieces of that size. The last line is handed over
// even without a line end.
void ReadLines(int fd, size_t max_line, const std::function<void(std::string_view)>& line);

}  // namespace ks::manager
