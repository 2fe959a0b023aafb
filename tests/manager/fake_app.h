// File: manager/fake_app.h (tests)
//
// Drives tests/support/fakeapp under a Supervisor: each start gets the behaviour that
// `modes` names for it (by start number, from 1), a fresh token, and an address learnt from
// the "listening" line it prints. Readiness and liveness probes speak HTTP to that address as
// the Manager's do. Thread-safe.
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "manager/supervisor.h"

namespace ks::manager::testing {

class FakeApp {
 public:
  using Modes = std::function<std::string(int start)>;
  explicit FakeApp(Modes modes) : modes_(std::move(modes)) {}

  // Options with millisecond waits: back-off 10, 20, 50, 100, 300 ms; readiness every 10 ms;
  // liveness every 50 ms, three misses; a generous stop time-out unless `stop_timeout`.
  Supervisor::Options Options(const slog::Logger& log,
                              absl::Duration stop_timeout = absl::Seconds(60));

  int starts() const;
  // Every output line so far.
  std::vector<std::string> lines() const;
  // Whether a line was printed that holds `text`.
  bool Printed(std::string_view text) const;

 private:
  Prepared Command();
  void Ready(const Context& ctx) const;
  void Alive(const Context& ctx) const;
  void Output(std::string_view line);

  const Modes modes_;
  mutable std::mutex mu_;
  int starts_ = 0;                  // guarded by mu_
  std::string address_;             // of the current start; guarded by mu_
  std::string token_;               // guarded by mu_
  std::vector<std::string> lines_;  // guarded by mu_
};

// The fake application's path in the build folder.
std::string FakeAppPath();

}  // namespace ks::manager::testing
