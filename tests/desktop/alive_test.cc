/*
 * Checks when the desktop program decides to stop by itself, on a fake clock and so without
 * waiting. Watched moves the clock tick by tick and passes the time to Alive::Step, which returns
 * a reason once it is time to stop; pings, goodbyes and running loads put that off or bring it
 * forward. One test sends its pings as HTTP requests through Serve, and the last checks how
 * durations are written.
 */
#include "desktop/alive.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ks::desktop {
namespace {

constexpr absl::Duration kTick = Alive::kTick;

// Drives an Alive tick by tick on a fake clock.
struct Watched {
  explicit Watched(absl::Duration idle, std::function<bool()> busy = {})
      : alive(idle, std::move(busy), clock) {}
  // Ticks every 5 seconds for `d`; the first reason to stop, if any.
  std::optional<std::string> Run(absl::Duration d) {
    // The clock moves before each step, so the last step falls exactly at `d`: one minute takes 12
    // steps, at 5 to 60 seconds. A `d` that is no multiple of the tick is rounded up.
    for (absl::Duration passed; passed < d; passed += kTick) {
      clock.Advance(kTick);
      if (auto reason = alive.Step(clock.Now())) return reason;
    }
    return std::nullopt;
  }
  // How long it runs before stopping, ticking at most `limit`.
  absl::Duration UntilStop(absl::Duration limit = absl::Hours(2)) {
    // Drops the reason. If nothing stops it, the result is the limit itself, so the limit must lie
    // above the expected time.
    const absl::Time start = clock.Now();
    Run(limit);
    return clock.Now() - start;
  }
  // Must stand before alive, whose constructor takes it.
  FakeClock clock;
  Alive alive;
};

TEST(Alive, StopsWhenNoPageHasPingedForTheIdleTime) {
  Watched w(absl::Minutes(10));
  EXPECT_EQ(w.UntilStop(), absl::Minutes(10)) << "counted from the start";
  Watched again(absl::Minutes(10));
  EXPECT_EQ(again.Run(absl::Minutes(10)), "no Kestrane page has been open for 10m0s");
}

TEST(Alive, PingsKeepItRunningAndAGoodbyeStopsItAfterTheGrace) {
  Watched w(absl::Minutes(10));
  // 40 rounds of 30 seconds make 20 minutes, twice the idle time, so only the pings can have kept
  // it running.
  for (int round = 0; round < 40; ++round) {
    w.alive.Ping(false);
    ASSERT_EQ(w.Run(absl::Seconds(30)), std::nullopt) << "round " << round;
  }
  w.alive.Ping(true);
  const absl::Time bye = w.clock.Now();
  std::optional<std::string> reason = w.Run(absl::Minutes(5));
  EXPECT_EQ(reason, "the last Kestrane page was closed");
  EXPECT_GE(w.clock.Now() - bye, absl::Seconds(90));
  // The grace is 90 seconds, and its end is noticed only at a tick, hence the 5 seconds of room.
  EXPECT_LE(w.clock.Now() - bye, absl::Seconds(95));
}

TEST(Alive, APingAfterAGoodbyeClearsIt) {
  Watched w(absl::Minutes(10));
  w.alive.Ping(true);
  EXPECT_EQ(w.Run(absl::Seconds(60)), std::nullopt);
  w.alive.Ping(false);  // a reload: goodbye, then at once a normal ping
  // Nine minutes is far beyond the grace but still within the idle time, so a goodbye left
  // standing would show here.
  EXPECT_EQ(w.Run(absl::Minutes(9)), std::nullopt);
}

TEST(Alive, ShortIdleTimeComesBeforeTheGrace) {
  Watched w(absl::Minutes(1));
  w.alive.Ping(true);
  const absl::Time bye = w.clock.Now();
  EXPECT_EQ(w.Run(absl::Minutes(5)), "no Kestrane page has been open for 1m0s");
  EXPECT_GE(w.clock.Now() - bye, absl::Seconds(60));
  EXPECT_LE(w.clock.Now() - bye, absl::Seconds(65));
}

TEST(Alive, TwoTicksFarApartRestartTheIdleTime) {
  Watched w(absl::Minutes(1));
  // Uses up 50 of the 60 seconds, so that counting on from here would stop it after two more
  // ticks.
  w.Run(absl::Seconds(50));
  w.clock.Advance(absl::Minutes(30));  // the computer slept
  // A long gap between two steps counts as sleep, not as idle time, so the late step must not stop
  // the program.
  EXPECT_EQ(w.alive.Step(w.clock.Now()), std::nullopt);
  EXPECT_EQ(w.UntilStop(), absl::Minutes(1)) << "counted again from the late tick";
}

TEST(Alive, NothingStopsWhileDataLoads) {
  // Declared before w, whose callback refers to it, so that it outlives the callback.
  std::atomic<bool> busy = true;
  Watched w(absl::Minutes(1), [&] { return busy.load(); });
  w.alive.Ping(false);
  // Ten times the idle time passes, yet the load alone holds off the stop.
  EXPECT_EQ(w.Run(absl::Minutes(10)), std::nullopt);
  busy = false;
  EXPECT_EQ(w.Run(kTick), "no Kestrane page has been open for 1m0s")
      << "the first tick after the load applies the rule, idle time kept";
}

TEST(Alive, OnlyByeEqualToOneIsAGoodbye) {
  for (const char* target : {"/api/desktop/alive?bye=yes", "/api/desktop/alive?bye=11",
                             "/api/desktop/alive?bye=", "/api/desktop/alive?bye=1"}) {
    SCOPED_TRACE(target);
    Watched w(absl::Minutes(10));
    api::HttpRequest request{api::http::verb::post, target, 11};
    // A body must make no difference; only the query decides.
    request.body() = "ignored";
    api::Call call(request, {"127.0.0.1"});
    w.alive.Serve(call);
    EXPECT_EQ(call.status(), 204);
    EXPECT_EQ(call.response[api::http::field::cache_control], "no-store");
    EXPECT_TRUE(call.response.body().empty());
    const bool goodbye = std::string_view(target).ends_with("bye=1");
    // Two minutes is longer than the 90-second grace and shorter than the idle time, so only a
    // goodbye can stop it in this span.
    EXPECT_EQ(w.Run(absl::Minutes(2)).has_value(), goodbye);
  }
}

// Units above the largest one needed are left out, but those below it are written even when zero.
TEST(DurationText, WritesHoursMinutesAndSeconds) {
  EXPECT_EQ(DurationText(absl::Minutes(10)), "10m0s");
  EXPECT_EQ(DurationText(absl::Minutes(90)), "1h30m0s");
  EXPECT_EQ(DurationText(absl::Seconds(45)), "45s");
  EXPECT_EQ(DurationText(absl::Hours(2)), "2h0m0s");
}

}  // namespace
}  // namespace ks::desktop
