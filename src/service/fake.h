// File: service/fake.h
//
// A service manager for tests: the installed service lives in this object, with the waits of a
// real one played out on an injected clock (a start that stays pending, a stop that takes a
// while). Install and PrepareEnvFile write the real settings file and data folder, so callers'
// tests see what an install leaves behind. Not thread-safe.
//
// Example:
//   FakeClock clock;
//   FakeServices services(clock);
//   services.Install(options);
//   EXPECT_EQ(services.Status(), "running");
#pragma once

#include <string>
#include <vector>

#include "base/clock.h"
#include "service/service.h"

namespace ks::service {

class FakeServices : public ServiceManager {
 public:
  explicit FakeServices(FakeClock& clock) : clock_(clock) {}

  std::optional<Installed> Find() override;
  void Install(const InstallOptions& options) override;
  void Uninstall() override;
  void Start() override;
  void Stop() override;
  std::string Status() override;
  void StartAgainAfterExit(const std::string& program) override;
  void RestartHelper(std::FILE* out) override;

  // What the service was asked to do, in order ("install", "update", "start", "stop", ...).
  const std::vector<std::string>& calls() const { return calls_; }
  // The state as the service manager would report it: "stopped", "starting", "running",
  // "stopping" or any other word (such as "paused").
  void set_state(std::string state) { state_ = std::move(state); }
  // A start stays pending this long before the service runs.
  void set_start_pending(absl::Duration pending) { start_pending_ = pending; }
  const std::vector<std::string>& command() const { return command_; }
  // Installs the service as running `words`, as an earlier version may have left it.
  void set_installed(std::vector<std::string> words) {
    installed_ = true;
    command_ = std::move(words);
  }

 private:
  void Sleep(absl::Duration d) { clock_.Advance(d); }
  std::string CurrentState();

  FakeClock& clock_;
  bool installed_ = false;
  std::vector<std::string> command_;
  std::string state_ = "stopped";
  absl::Duration start_pending_ = absl::ZeroDuration();
  absl::Time running_from_ = absl::InfinitePast();
  std::vector<std::string> calls_;
};

}  // namespace ks::service
