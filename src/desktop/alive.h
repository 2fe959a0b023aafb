// File: desktop/alive.h
//
// The page heartbeat and the idle stop. Open pages of the web client ping "/api/desktop/alive"
// every 30 seconds and say goodbye when they unload; the watch looks every tick and stops the
// program when the last page was closed a grace period ago, or when no page has pinged for the
// idle time, but never while the files engine is loading data. Two ticks far apart (the
// computer slept) restart the idle time.
//
// Thread-safe: Ping and the watch take the lock for a few fields; Busy and the stop action run
// outside it.
//
// Example:
//   Alive alive(absl::Minutes(10), [&] { return engine_busy(); });
//   std::jthread watch([&](std::stop_token stop) { alive.Watch(stop, StopProgram); });
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "api/call.h"
#include "base/clock.h"

namespace ks::desktop {

class Alive {
 public:
  static constexpr absl::Duration kLastPageGrace = absl::Seconds(90);
  static constexpr absl::Duration kTick = absl::Seconds(5);

  // `busy` may be empty (never busy). The idle time counts from now until a page pings.
  Alive(absl::Duration no_page_timeout, std::function<bool()> busy,
        const Clock& clock = SystemClock());

  // The route's handler: a goodbye exactly when the query's "bye" is "1"; answers 204.
  void Serve(api::Call& call);
  void Ping(bool goodbye);

  // One look at tick time `at`: the reason to stop now, or nothing.
  std::optional<std::string> Step(absl::Time at);

  // Looks every tick until `stop`, or until it has called `stop_action` once with the reason.
  void Watch(std::stop_token stop, const std::function<void(const std::string&)>& stop_action);

 private:
  const absl::Duration no_page_timeout_;
  const std::function<bool()> busy_;
  const Clock& clock_;
  std::mutex mu_;
  absl::Time last_;           // guarded by mu_
  bool goodbye_ = false;      // guarded by mu_
  absl::Time previous_tick_;  // guarded by mu_
};

// "1h30m0s": hours, minutes and seconds with leading zero units left out, seconds always.
std::string DurationText(absl::Duration d);

}  // namespace ks::desktop
