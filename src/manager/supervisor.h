// File: manager/supervisor.h
//
// The Supervisor owns the application process: it starts it, watches it until it answers and
// while it runs, restarts it after it stops by itself with a growing wait, gives up after too
// many quick failures in a row (the crash loop), stops it on request by writing "stop" to its
// standard input and kills it when it does not stop in time, and keeps the last lines of its
// output.
//
// One run loop (`Run`, on the caller's thread) is the only owner of the process; everything
// else asks it through `Start`, `Stop` and `Restart`, which do not queue (a caller waits until
// the loop takes its request and has acted on it), or reads a copy of its state (`Status`,
// `Tail`). All methods are thread-safe.
//
// Example:
//   Supervisor sup({.command = [] { return Prepared{"/usr/bin/app", {"serve"}, Environ()}; }});
//   std::jthread loop([&](std::stop_token stop) { sup.Run(Context(stop), true); });
//   sup.Restart();
//   Status now = sup.Status();
#pragma once

#include <absl/time/time.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "logging/slog/slog.h"
#include "manager/process.h"

namespace ks::manager {

// The states of the application as the Supervisor reports them.
inline constexpr std::string_view kStopped = "stopped";
inline constexpr std::string_view kStarting = "starting";
inline constexpr std::string_view kRunning = "running";
inline constexpr std::string_view kStopping = "stopping";
inline constexpr std::string_view kRestarting = "restarting";
inline constexpr std::string_view kCrashLoop = "crash_loop";

// How one process ended.
struct Exit {
  absl::Time at;
  int code = 0;
  std::string message;
  bool expected = false;  // the Supervisor had asked it to stop, or was shutting down
  double ran_seconds = 0;

  nlohmann::ordered_json ToJson() const;
};

struct Status {
  std::string state{kStopped};
  pid_t pid = 0;
  absl::Time started_at = absl::InfinitePast();  // InfinitePast: never
  absl::Time ready_at = absl::InfinitePast();
  int64_t failures = 0;  // never reset
  int64_t fast_failures = 0;
  absl::Time next_start = absl::InfinitePast();
  std::optional<Exit> last_exit;
  std::string message;
  // Liveness probes missed in a row while "running": above 0 the process is not answering
  // (it is killed once the misses reach Tuning::alive_misses).
  int64_t missed_probes = 0;

  // The JSON form; unset times, a zero pid, no exit and an empty message are left out.
  nlohmann::ordered_json ToJson() const;
};

// The Supervisor's waits and limits; a zero field takes its default.
struct Tuning {
  std::vector<absl::Duration> backoff;  // 1 s, 2 s, 5 s, 10 s, 30 s
  absl::Duration fast_fail;             // 60 s: a shorter run before failing is a fast failure
  absl::Duration stop_timeout;          // 150 s from "stop" to the kill
  absl::Duration ready_poll;            // 500 ms between readiness probes
  absl::Duration alive_poll;            // 10 s between liveness probes once it answers
  int max_fast_fails = 0;               // 5 fast failures in a row make the crash loop
  int alive_misses = 0;                 // 3 missed liveness probes in a row: not answering
};

// A start, stop or restart asked for while the application is stopping.
class AppBusy : public Conflict {
 public:
  AppBusy() : Conflict("the app is already starting or stopping") {}
};

class Supervisor {
 public:
  struct Options {
    // Prepares the process of one start; throws to fail that start.
    std::function<Prepared()> command;
    // Runs before each start; throws to fail it. Optional.
    std::function<void()> preflight;
    // One readiness probe; returns when the process answers, throws while it does not.
    // Optional: without it a started process counts as ready at once.
    std::function<void(const Context&)> ready;
    // One liveness probe once it answered; throws when it does not answer. Optional.
    std::function<void(const Context&)> alive;
    // Receives each line of the process's output, without its line end. Optional.
    std::function<void(std::string_view)> output;
    slog::Logger log;
    Tuning tuning;
  };

  explicit Supervisor(Options options);
  ~Supervisor();
  Supervisor(const Supervisor&) = delete;
  Supervisor& operator=(const Supervisor&) = delete;

  // The run loop: returns when `ctx` ends, after the process has been stopped (asked, then
  // killed after the stop time-out). With `start_now` the first start comes before anything
  // else. REQUIRES: one Run at a time.
  void Run(const Context& ctx, bool start_now);

  // Each hands one request to the run loop and returns once the loop has acted on it (a start
  // attempt made, the process asked to stop), not once the process answers or ends. Throw
  // AppBusy while the state is "stopping", and ks::Unavailable once the run loop has ended
  // (a request made before it begins waits for it).
  void Start();
  void Stop();
  void Restart();

  // A copy of the current state.
  manager::Status Status() const;
  // A copy of the kept output lines, oldest first: at most 40, none holding "password" in any
  // letter case, each valid UTF-8 and at most 600 bytes before its "…".
  std::vector<std::string> Tail() const;

  struct Loop;  // the run loop's own state

 private:
  enum class Op { kStart, kStop, kRestart };
  void Ask(Op op);

  friend struct Loop;
  const Options options_;

  mutable std::mutex mu_;  // over status_ and tail_; held for copies and changes only
  manager::Status status_;
  std::deque<std::string> tail_;

  // What reaches the run loop: requests, and the reports of a process's helper tasks.
  std::mutex send_mu_;  // one request at a time
  std::mutex events_mu_;
  std::condition_variable_any events_cv_;
  Loop* loop_ = nullptr;  // guarded by events_mu_; set while Run runs
  bool ended_ = false;    // guarded by events_mu_; a Run has returned
};

// A duration as "1m0s", "1.5s", "250ms": the form the crash-loop sentence uses.
std::string DurationText(absl::Duration d);

// The tail line kept for `line`: nullopt when it holds "password" in any letter case, else its
// first 600 bytes (never splitting a character, invalid bytes replaced) and "…" when longer.
std::optional<std::string> TailLine(std::string_view line);

}  // namespace ks::manager
