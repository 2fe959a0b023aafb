// The Supervisor against the fake application, with millisecond waits.
#include "manager/supervisor.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/text.h"
#include "manager/fake_app.h"
#include "manager/listen.h"
#include "support/error_text.h"
#include "support/eventually.h"
#include "support/memory_log.h"

namespace ks::manager {
namespace {

using ks::testing::ErrorOf;
using ks::testing::Eventually;
using testing::FakeApp;

// A Supervisor whose run loop runs until the end of the test.
struct Running {
  // The loop's stop token becomes the Context that `Run` watches, so asking the thread to stop
  // ends the run. `start_now` is copied into the lambda because the thread can outlive the
  // constructor's arguments.
  explicit Running(Supervisor::Options options, bool start_now = true)
      : sup(std::move(options)), loop([this, start_now](std::stop_token stop) {
          sup.Run(Context(std::move(stop)), start_now);
        }) {}
  // Polls, and gives false when the state does not show up in time. A state that is passed through
  // quickly can be missed between two looks.
  bool InState(std::string_view state) {
    return Eventually([&] { return sup.Status().state == state; });
  }
  // Must stay above `loop`. Members are built in order, so the thread finds a finished Supervisor,
  // and they are destroyed in reverse, so the thread is stopped and joined before the Supervisor
  // goes.
  Supervisor sup;
  std::jthread loop;
};

TEST(Supervisor, WhatTheProcessDoesDecidesTheState) {
  struct Case {
    const char* name;
    FakeApp::Modes modes;
    std::string_view settles_in;
    int64_t fast_failures;
    std::vector<std::string> message_holds;
  };
  // A mode is chosen by the number of the start, counted from 1, and an empty one means a normal
  // run. With two crashes the third start stays up, and the count of 2 is still shown while it
  // runs.
  const Case cases[] = {
      {"five quick crashes",
       [](int) { return "crash"; },
       kCrashLoop,
       5,
       {"stopped by itself 5 times in a row within 1m0s of starting; left stopped. Last: ",
        "exit status 3: fatal: crashing as asked"}},
      {"two crashes, then it runs",
       [](int start) { return start <= 2 ? "crash" : ""; },
       kRunning,
       2,
       {"exit status 3: fatal: crashing as asked"}},
      {"a hang once it answers",
       [](int start) { return start == 1 ? "hang" : ""; },
       kRunning,
       1,
       {"the app is not answering"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ks::testing::MemoryLog log;
    FakeApp app(c.modes);
    Running run(app.Options(log.logger()));
    // Waits for the state and the count together. The hanging app is already "running" before it
    // is found out, with no failure counted, so the state alone would let the test go on too
    // early.
    ASSERT_TRUE(Eventually([&] {
      Status now = run.sup.Status();
      return now.state == c.settles_in && now.failures == c.fast_failures;
    }));
    Status st = run.sup.Status();
    EXPECT_EQ(st.fast_failures, c.fast_failures);
    EXPECT_EQ(st.failures, c.fast_failures);
    ASSERT_TRUE(st.last_exit.has_value());
    EXPECT_FALSE(st.last_exit->expected);
    for (const std::string& part : c.message_holds) {
      // In a crash loop the reason is in the status message. Once the app runs again, it is kept
      // with the last exit instead.
      const std::string& where = c.settles_in == kCrashLoop ? st.message : st.last_exit->message;
      EXPECT_TRUE(absl::StrContains(where, part)) << where;
    }
    if (c.settles_in == kCrashLoop) {
      EXPECT_EQ(st.pid, 0);
      // `InfinitePast` stands for "no start planned": nothing starts the app again until someone
      // asks.
      EXPECT_EQ(st.next_start, absl::InfinitePast());
      EXPECT_TRUE(absl::StrContains(log.text(), "crash loop: the app is left stopped"));
    } else {
      EXPECT_GT(st.pid, 0);
      EXPECT_NE(st.ready_at, absl::InfinitePast());
      EXPECT_EQ(st.missed_probes, 0);  // a fresh start answers afresh
    }
  }
}

TEST(Supervisor, MissedProbesShowWhileAHungProcessStillRuns) {
  ks::testing::MemoryLog log;
  FakeApp app([](int) { return "hang"; });
  Supervisor::Options options = app.Options(log.logger());
  options.tuning.alive_misses = 1000000;  // never killed within the test
  Running run(std::move(options));
  // Given a whole minute, since each miss has to wait for a probe that gets no answer.
  ASSERT_TRUE(Eventually([&] { return run.sup.Status().missed_probes >= 2; }, absl::Minutes(1)));
  const Status st = run.sup.Status();
  EXPECT_EQ(st.state, kRunning);
  // Missed probes are not failures in themselves; a failure is counted when the process ends.
  EXPECT_EQ(st.failures, 0);
}

TEST(Supervisor, RestartStopsThenStartsAgain) {
  ks::testing::MemoryLog log;
  FakeApp app([](int) { return ""; });
  Running run(app.Options(log.logger()));
  ASSERT_TRUE(run.InState(kRunning));
  const pid_t first = run.sup.Status().pid;
  run.sup.Restart();
  // Counts starts before looking at the state, because right after `Restart` the old process may
  // still be reported as running.
  ASSERT_TRUE(Eventually([&] { return app.starts() == 2; }));
  ASSERT_TRUE(run.InState(kRunning));
  Status st = run.sup.Status();
  EXPECT_NE(st.pid, first);
  // A stop that was asked for counts neither as a failure nor as a fast one, so restarts by hand
  // cannot add up to a crash loop.
  EXPECT_EQ(st.fast_failures, 0);
  EXPECT_EQ(st.failures, 0);
  ASSERT_TRUE(st.last_exit.has_value());
  EXPECT_TRUE(st.last_exit->expected);
  EXPECT_TRUE(app.Printed("fake app stopping"));  // it obeyed "stop"
  // The log tells the way: stopping, stopped, starting.
  const std::string text = log.text();
  size_t asked = text.find("asking the app to stop");
  size_t stopped = text.find("\"app stopped\"");
  // The search begins at the "app stopped" entry, because the log already holds an "app started"
  // from the first start.
  size_t started = text.find("\"app started\"", stopped == std::string::npos ? 0 : stopped);
  ASSERT_NE(asked, std::string::npos);
  ASSERT_NE(stopped, std::string::npos);
  EXPECT_LT(asked, stopped);
  EXPECT_NE(started, std::string::npos);
}

TEST(Supervisor, AProcessThatIgnoresStopIsKilledAndItsEndExpected) {
  ks::testing::MemoryLog log;
  FakeApp app([](int) { return "ignore-stop"; });
  // The short stop timeout of 300 ms is how long the stubborn app is given before it is killed.
  Running run(app.Options(log.logger(), absl::Milliseconds(300)));
  ASSERT_TRUE(run.InState(kRunning));
  run.sup.Stop();
  ASSERT_TRUE(run.InState(kStopped));
  Status st = run.sup.Status();
  ASSERT_TRUE(st.last_exit.has_value());
  // The end is expected because a stop was requested, even though it took a kill to get there.
  EXPECT_TRUE(st.last_exit->expected);
  EXPECT_EQ(st.last_exit->message, "signal: killed");
  EXPECT_EQ(st.failures, 0);
  EXPECT_TRUE(absl::StrContains(log.text(), "the app did not stop in time; killing it"));
}

TEST(Supervisor, RequestsWhileStoppingAreRefusedAndAStartWhileStartingChangesNothing) {
  ks::testing::MemoryLog log;
  FakeApp app([](int) { return "ignore-stop"; });
  // Three seconds of waiting for an app that ignores the request keep the state at "stopping"
  // while the requests below are made.
  Running run(app.Options(log.logger(), absl::Seconds(3)));
  ASSERT_TRUE(run.InState(kStarting) || run.InState(kRunning));
  // Starting what is already starting or running is accepted in silence and makes no second
  // process.
  EXPECT_EQ(ErrorOf([&] { run.sup.Start(); }), ks::testing::kNoError);
  EXPECT_EQ(app.starts(), 1);
  run.sup.Stop();
  // `Stop` returns before the process has ended, but the new state is already visible, so a
  // request that follows at once is refused.
  EXPECT_EQ(run.sup.Status().state, kStopping);
  for (auto request : {&Supervisor::Start, &Supervisor::Stop, &Supervisor::Restart}) {
    EXPECT_EQ(ErrorOf<AppBusy>([&] { (run.sup.*request)(); }),
              "the app is already starting or stopping");
  }
}

TEST(Supervisor, ACrashLoopWaitsForARequest) {
  ks::testing::MemoryLog log;
  // Five crashes reach the limit, and the sixth start would run.
  FakeApp app([](int start) { return start <= 5 ? "crash" : ""; });
  Running run(app.Options(log.logger()));
  ASSERT_TRUE(run.InState(kCrashLoop));
  run.sup.Stop();
  Status stopped = run.sup.Status();
  // There is no process left to wait for, so the stop takes effect at once and clears the crash
  // loop's message.
  EXPECT_EQ(stopped.state, kStopped);
  EXPECT_EQ(stopped.message, "");
  run.sup.Start();
  // A requested start begins a new count. With the old five kept, one more crash would be enough
  // to give up again.
  EXPECT_EQ(run.sup.Status().fast_failures, 0);
  ASSERT_TRUE(run.InState(kRunning));
  // Five crashes and one requested start make six, so the Supervisor did not try on its own in
  // between.
  EXPECT_EQ(app.starts(), 6);
}

TEST(Supervisor, AFailedPreflightWaitsTheFirstBackOff) {
  ks::testing::MemoryLog log;
  FakeApp app([](int) { return ""; });
  Supervisor::Options options = app.Options(log.logger());
  // The check runs before a process is made, so its failure leaves the number of starts at 0. It
  // still counts as a fast failure and is followed by a wait.
  options.preflight = [] { throw PortError("127.0.0.1:8930", "KS_LISTEN", "kestrane.env"); };
  // A single long wait, so the test can look at the waiting state without racing the next try.
  options.tuning.backoff = {absl::Seconds(30)};
  Running run(std::move(options));
  ASSERT_TRUE(run.InState(kRestarting));
  Status st = run.sup.Status();
  EXPECT_EQ(st.message,
            "port 8930 is in use by another program (KS_LISTEN=127.0.0.1:8930): stop that "
            "program, or set KS_LISTEN to another host:port in kestrane.env and start again");
  EXPECT_EQ(st.fast_failures, 1);
  // Some of the 30 seconds have passed by now; asking for more than 20 leaves ten for a slow
  // machine.
  EXPECT_GT(st.next_start, absl::Now() + absl::Seconds(20));
  EXPECT_EQ(app.starts(), 0);
  EXPECT_TRUE(absl::StrContains(log.text(), "the app could not be started"));
  run.sup.Stop();
  EXPECT_EQ(run.sup.Status().state, kStopped);
  // Stopping during the wait also cancels the planned start.
  EXPECT_EQ(run.sup.Status().next_start, absl::InfinitePast());
}

TEST(Supervisor, TheTailKeepsFortyCleanLines) {
  ks::testing::MemoryLog log;
  FakeApp app([](int) { return "noisy"; });
  Running run(app.Options(log.logger()));
  ASSERT_TRUE(run.InState(kRunning));
  std::vector<std::string> tail = run.sup.Tail();
  ASSERT_EQ(tail.size(), 40u);
  for (const std::string& line : tail) {
    // Lines that mention a password, in any mix of case, are dropped from the tail whole.
    EXPECT_FALSE(absl::StrContains(absl::AsciiStrToLower(line), "password")) << line;
    EXPECT_TRUE(IsValidUtf8(line)) << line;
  }
  EXPECT_TRUE(app.Printed("the PassWord is hunter2"));  // copied to the output all the same
  // The last line is the app's "listening" entry, so the long accented line is the one before it.
  // It is cut to 300 two-byte letters, which is 600 bytes, and the ellipsis comes on top.
  const std::string& accents = tail[tail.size() - 2];
  std::string cut;
  for (int i = 0; i < 300; ++i) cut += "é";
  EXPECT_EQ(accents, cut + "…");
  EXPECT_TRUE(absl::StrContains(tail.back(), "\"listening\""));
}

TEST(Supervisor, TheEndOfTheRunStopsTheProcess) {
  ks::testing::MemoryLog log;
  FakeApp app([](int) { return ""; });
  auto run = std::make_unique<Running>(app.Options(log.logger()));
  ASSERT_TRUE(run->InState(kRunning));
  run->loop.request_stop();
  // Joined here so that the status is the final one, while `run` keeps the Supervisor alive to be
  // asked.
  run->loop.join();
  Status st = run->sup.Status();
  EXPECT_EQ(st.state, kStopped);
  ASSERT_TRUE(st.last_exit.has_value());
  EXPECT_TRUE(st.last_exit->expected);
  EXPECT_TRUE(app.Printed("fake app stopping"));
  // With the loop gone nobody would carry out a request, so `Start` throws and does not accept it.
  EXPECT_TRUE(absl::StrContains(ErrorOf<Unavailable>([&] { run->sup.Start(); }),
                                "supervisor is not running"));
}

TEST(Supervisor, WithoutStartNowItWaitsForAStart) {
  ks::testing::MemoryLog log;
  FakeApp app([](int) { return ""; });
  Running run(app.Options(log.logger()), /*start_now=*/false);
  EXPECT_EQ(run.sup.Status().state, kStopped);
  // The loop is running but has made no process; the first one comes with the explicit start.
  EXPECT_EQ(app.starts(), 0);
  run.sup.Start();
  ASSERT_TRUE(run.InState(kRunning));
}

TEST(SupervisorText, TailLinesAndDurations) {
  std::string accents;
  for (int i = 0; i < 350; ++i) accents += "é";
  std::string cut;
  for (int i = 0; i < 300; ++i) cut += "é";
  struct Case {
    std::string line;
    std::optional<std::string> kept;
  };
  // No value means that the line is dropped. The limit is 600 bytes: a line of exactly 600 stays
  // whole, and one of 601 loses its last byte and gains an ellipsis. A byte that is not valid
  // UTF-8 becomes the replacement character, three bytes long.
  const Case lines[] = {
      {"plain", "plain"},
      {"the PASSWORD is x", std::nullopt},
      {"password=", std::nullopt},
      {std::string(600, 'a'), std::string(600, 'a')},
      {std::string(601, 'a'), std::string(600, 'a') + "…"},
      {accents, cut + "…"},
      {"x" + accents, "x" + cut.substr(0, 598) + "…"},  // 599 bytes: a character is not split
      {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const Case& c : lines) EXPECT_EQ(TailLine(c.line), c.kept) << c.line.substr(0, 40);

  struct Duration {
    absl::Duration d;
    std::string text;
  };
  // Once there are minutes the smaller units are written even when zero, as in "1m0s". Below a
  // minute the seconds may have a fraction, and below a second the unit changes to milliseconds.
  const Duration durations[] = {
      {absl::Minutes(1), "1m0s"},         {absl::Seconds(90), "1m30s"},
      {absl::Milliseconds(1500), "1.5s"}, {absl::Milliseconds(250), "250ms"},
      {absl::Hours(2), "2h0m0s"},         {absl::ZeroDuration(), "0s"},
  };
  for (const Duration& c : durations) EXPECT_EQ(DurationText(c.d), c.text);
}

TEST(SupervisorText, StatusJsonLeavesOutWhatIsUnset) {
  Status st;
  // The state and both counters are written even at zero; a pid of 0, an empty message and a
  // missing last exit are left out.
  EXPECT_EQ(st.ToJson().dump(), R"({"state":"stopped","failures":0,"fast_failures":0})");
  st.pid = 7;
  st.message = "m";
  st.last_exit = Exit{absl::FromUnixSeconds(0), 3, "exit status 3", false, 1.5};
  // Comparing the dumped text also fixes the order of the members: "pid" follows "state", and
  // "message" comes after "last_exit". Times are written in UTC, so second 0 reads as the start of
  // 1970.
  EXPECT_EQ(st.ToJson().dump(),
            R"({"state":"stopped","pid":7,"failures":0,"fast_failures":0,"last_exit":)"
            R"({"at":"1970-01-01T00:00:00Z","code":3,"message":"exit status 3","expected":false,)"
            R"("ran_seconds":1.5},"message":"m"})");
}

}  // namespace
}  // namespace ks::manager
