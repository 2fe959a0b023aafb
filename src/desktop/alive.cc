/*
 * Decides when a desktop program without open pages should stop. Page requests arrive through
 * Serve and Ping, while Watch calls Step on every tick; the two sides meet in the last ping time
 * and the goodbye flag, both under mu_. Step only works out a reason, and Watch acts on it once
 * and then ends.
 */
#include "desktop/alive.h"

#include <absl/strings/str_format.h>

#include <condition_variable>

#include "base/strings.h"
#include "brand/brand.h"

namespace ks::desktop {
namespace {

// More than this many ticks between two looks means the process did not run in between.
constexpr int kSleepTicks = 4;

}  // namespace

Alive::Alive(absl::Duration no_page_timeout, std::function<bool()> busy, const Clock& clock)
    : no_page_timeout_(no_page_timeout),
      busy_(std::move(busy)),
      clock_(clock),
      last_(clock.Now()),
      previous_tick_(clock.Now()) {}

void Alive::Serve(api::Call& call) {
  Ping(call.Query("bye") == "1");
  // Keeps a cache from answering a later ping in the program's place.
  call.response.set(api::http::field::cache_control, "no-store");
  call.response.result(api::http::status::no_content);
  call.response.body().clear();
}

void Alive::Ping(bool goodbye) {
  std::lock_guard lock(mu_);
  last_ = std::max(last_, clock_.Now());
  // Each ping overwrites the flag, so another page that is still open cancels a goodbye with its
  // next ping, well within the 90-second grace.
  goodbye_ = goodbye;
}

std::optional<std::string> Alive::Step(absl::Time at) {
  absl::Duration idle;
  bool goodbye = false;
  {
    std::lock_guard lock(mu_);
    // The limit is 4 ticks of 5 s. A gap of more than 20 s restarts both the idle time and the
    // grace, as both are measured from last_.
    if (at - previous_tick_ > kSleepTicks * kTick) last_ = std::max(last_, at);
    idle = at - last_;
    goodbye = goodbye_;
    previous_tick_ = at;
  }
  // Being busy only postpones the stop. last_ is not moved, so the first free tick can stop the
  // program if the time has already run out.
  if (busy_ && busy_()) return std::nullopt;
  const std::string& product = brand::Current().product;
  if (goodbye && idle >= kLastPageGrace) return StrCat("the last ", product, " page was closed");
  if (idle >= no_page_timeout_) {
    return StrCat("no ", product, " page has been open for ", DurationText(no_page_timeout_));
  }
  return std::nullopt;
}

void Alive::Watch(std::stop_token stop,
                  const std::function<void(const std::string&)>& stop_action) {
  {
    std::lock_guard state(mu_);
    // Watch may start long after construction; without this the first look could take that gap for
    // sleep.
    previous_tick_ = clock_.Now();
  }
  std::mutex wait_mu;
  std::condition_variable_any wake;
  std::unique_lock lock(wait_mu);
  // The predicate is always false, so the wait returns false both on a tick and on a stop; the
  // second test tells them apart. The wait uses its own mutex, so pings are not held up.
  while (!wake.wait_for(lock, stop, absl::ToChronoNanoseconds(kTick), [] { return false; }) &&
         !stop.stop_requested()) {
    if (std::optional<std::string> reason = Step(clock_.Now())) {
      stop_action(*reason);
      return;
    }
  }
}

// Fractions of a second are dropped: 5400 s gives "1h30m0s" and 90 s gives "1m30s".
std::string DurationText(absl::Duration d) {
  const int64_t total = absl::ToInt64Seconds(d);
  const int64_t hours = total / 3600;
  const int64_t minutes = total % 3600 / 60;
  const int64_t seconds = total % 60;
  if (hours > 0) return absl::StrFormat("%dh%dm%ds", hours, minutes, seconds);
  if (minutes > 0) return absl::StrFormat("%dm%ds", minutes, seconds);
  return absl::StrFormat("%ds", seconds);
}

}  // namespace ks::desktop
