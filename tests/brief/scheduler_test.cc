// The brief scheduler over a loaded file, with the real files engine and store.
#include "brief/scheduler.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "app/brief_scheduler.h"
#include "scheduler_fixture.h"
#include "store/briefs.h"
#include "store/insights.h"
#include "support/error_text.h"

namespace ks::brief {
namespace {

// Holds the home step of a refresh until released, so a test can meet a running refresh.
class Gate {
 public:
  // Both kinds of waiter share one condition variable, hence notify_all. The wait gives up the
  // mutex, which lets WaitEntered and Open proceed. Since open_ is never reset, a call after Open
  // passes straight through.
  void Enter() {
    std::unique_lock lock(mu_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void WaitEntered() {
    std::unique_lock lock(mu_);
    // The flag is tested under the lock before sleeping, so an Enter that came first is not
    // missed.
    changed_.wait(lock, [&] { return entered_; });
  }
  void Open() {
    std::lock_guard lock(mu_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  // Guards both flags; they change from false to true once and stay there.
  std::mutex mu_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

TEST_F(SchedulerTest, ARefreshStoresTheBriefItsInsightsAndHowItWent) {
  // The home step is a stub, and its return value must come back as home_cards.
  auto scheduler = Make([](const Context&, int64_t, std::string_view) { return 3; });
  const Result result = scheduler->Refresh(Context(), source_.id, "manual");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_GT(result.cards, 0);
  EXPECT_EQ(result.home_cards, 3);
  // The last of the 120 rows lies 300 days after 1 January 2025. The date comes from the data,
  // unlike refreshed_at, which comes from the fixture's clock.
  EXPECT_EQ(result.latest_in_data, "2025-10-28");
  EXPECT_EQ(result.refreshed_at, clock_.Now());

  const std::vector<store::BriefCard> cards = store::Brief(app_->store(), source_.id);
  ASSERT_EQ(static_cast<int>(cards.size()), result.cards);
  const nlohmann::json detail = nlohmann::json::parse(cards[0].detail);
  EXPECT_TRUE(detail.contains("dig_in_question"));
  EXPECT_EQ(detail["latest"], "2025-10-28");
  EXPECT_FALSE(store::Insights(app_->store(), admin_.id, {source_.id}, true).empty());

  const store::RefreshState state = store::RefreshStateOf(app_->store(), source_.id);
  EXPECT_EQ(state.last_ok_at, clock_.Now());
  EXPECT_EQ(state.reason, "manual");
  EXPECT_EQ(state.latest, "2025-10-28");
  EXPECT_EQ(state.earliest, "2025-01-01");

  // Read as the plain user, not the administrator, so the brief must be visible to that role too.
  const std::vector<SourceBrief> read = scheduler->Read(Context(), user_, source_.id);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].state, "ready");
  // A file source is refreshed when its file is replaced, not at a clock slot, so there is no next
  // time to show.
  EXPECT_EQ(read[0].schedule, "when the file is replaced");
  EXPECT_FALSE(read[0].next_at);
  EXPECT_EQ(ToJson(read[0])["source"]["kind"], "file");
}

TEST_F(SchedulerTest, AFailedRefreshKeepsThePreviousCardsAndReadsAsFailed) {
  auto scheduler = Make();
  ASSERT_TRUE(scheduler->Refresh(Context(), source_.id, "manual").ok);
  const size_t cards = store::Brief(app_->store(), source_.id).size();
  // The trigger makes any insert into brief_cards abort, so the second refresh fails while storing
  // its cards. If the old cards were removed without being rolled back with that failure, the
  // count below would drop.
  app_->store().Write([](store::Conn& conn) {
    conn.Exec(
        "CREATE TRIGGER refuse_cards BEFORE INSERT ON brief_cards "
        "BEGIN SELECT RAISE(ABORT, 'cards refused'); END");
  });
  // Moves the clock so that the time of the last success can be told from the time of the failed
  // attempt.
  clock_.Advance(absl::Hours(1));
  const Result failed = scheduler->Refresh(Context(), source_.id, "dictionary_published");
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error.find("cards refused"), std::string::npos) << failed.error;
  EXPECT_EQ(store::Brief(app_->store(), source_.id).size(), cards);

  const SourceBrief read = scheduler->Read(Context(), admin_, source_.id).front();
  EXPECT_EQ(read.state, "failed");
  EXPECT_EQ(read.last_error, failed.error);
  const store::RefreshState state = store::RefreshStateOf(app_->store(), source_.id);
  // The failure must not touch last_ok_at: it still holds the time of the first refresh, one hour
  // back.
  EXPECT_EQ(state.last_ok_at, clock_.Now() - absl::Hours(1));
  EXPECT_EQ(state.latest, "2025-10-28");  // the dates of the last success stay
}

TEST_F(SchedulerTest, ASecondRefreshOfASourceWaitsWhenManualAndGivesUpOtherwise) {
  Gate gate;
  std::atomic<int> homes{0};
  auto scheduler = Make([&](const Context&, int64_t, std::string_view) {
    // Just the first refresh is held at the gate; a later one counts itself and goes on.
    if (homes.fetch_add(1) == 0) gate.Enter();
    return 0;
  });
  auto first = std::async(std::launch::async,
                          [&] { return scheduler->Refresh(Context(), source_.id, "manual"); });
  // Without this wait the scheduled call could start before the first refresh and run normally
  // instead of finding the source busy.
  gate.WaitEntered();
  // Runs on the test's own thread while the gate is shut, so it has to give up at once: if it
  // waited for the first refresh, the gate would never be opened.
  const Result scheduled = scheduler->Refresh(Context(), source_.id, "schedule");
  EXPECT_TRUE(scheduled.already_busy);
  EXPECT_EQ(ToJson(scheduled)["already_running"], true);

  // The second manual call may reach the scheduler before or after the gate opens. In either order
  // it has to end with a completed refresh of its own.
  auto second = std::async(std::launch::async,
                           [&] { return scheduler->Refresh(Context(), source_.id, "manual"); });
  gate.Open();
  EXPECT_TRUE(first.get().ok);
  const Result waited = second.get();
  EXPECT_FALSE(waited.already_busy);
  EXPECT_TRUE(waited.ok) << waited.error;
  // Two home steps, one for each manual refresh: the scheduled call returned before reaching that
  // step.
  EXPECT_EQ(homes.load(), 2);
}

TEST_F(SchedulerTest, ATestQueuesWhatItsOutcomeAsksFor) {
  auto scheduler = Make();
  // Discards what loading the file may have queued, so that the next reading shows the effect of
  // Tested alone.
  QueuedReasons();
  scheduler->Tested(Context(), source_, /*changed=*/false);
  EXPECT_EQ(QueuedReasons(), std::vector<std::string>{"first_test"});
  scheduler->Tested(Context(), source_, /*changed=*/true);
  EXPECT_EQ(QueuedReasons(), std::vector<std::string>{"file_replaced"});

  // Once a refresh has succeeded, an unchanged test queues nothing; before that, the same call
  // queued first_test.
  ASSERT_TRUE(scheduler->Refresh(Context(), source_.id, "first_test").ok);
  scheduler->Tested(Context(), source_, /*changed=*/false);
  EXPECT_TRUE(QueuedReasons().empty());
}

TEST_F(SchedulerTest, ReadShowsSwitchedOffSourcesOnlyToAdministrators) {
  auto scheduler = Make();
  const SourceBrief never = scheduler->Read(Context(), user_, source_.id).front();
  EXPECT_EQ(never.state, "not_ready");
  EXPECT_NE(never.note.find("an administrator can refresh it now"), std::string::npos);

  store::SourceSave off{.name = "Orders", .enabled = false};
  // The role stays wide enough for the plain user, so it is the switch that hides the source and
  // not its visibility.
  off.visibility.min_role = "user";
  store::UpdateSource(app_->store(), source_.id, off);
  EXPECT_EQ(scheduler->Read(Context(), admin_, source_.id).size(), 1u);
  EXPECT_EQ(ks::testing::CodeOf([&] { scheduler->Read(Context(), user_, source_.id); }),
            "KS3-3001 no such data source, or you may not see it");
  // An unknown id gives the same error as the hidden source, so the answer does not tell a user
  // which of the two it was.
  EXPECT_EQ(ks::testing::CodeOf([&] { scheduler->Read(Context(), user_, 9999); }),
            "KS3-3001 no such data source, or you may not see it");
  // With id 0 the administrator gets an empty list, although asking for the switched-off source by
  // its own id returns it.
  EXPECT_TRUE(scheduler->Read(Context(), admin_, 0).empty());
}

TEST_F(SchedulerTest, RunRefreshesWhatTheQueueHoldsUntilItsContextEnds) {
  auto scheduler = Make();
  // With roles guessed and no refresh yet, the start-up catch-ups have nothing to queue.
  engine_->vocab().GuessRoles(Context(), source_.id, false);
  QueuedReasons();
  std::stop_source stop;
  std::thread run([&] { scheduler->Run(Context(stop.get_token())); });
  app_->briefs().Offer(source_.id, "dictionary_published");
  // Polls for the end of the queued refresh, for about 60 seconds at most (6000 times 10 ms), so a
  // stuck loop fails the test instead of hanging here.
  for (int i = 0; i < 6000 && !store::RefreshStateOf(app_->store(), source_.id).last_run_at; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop.request_stop();
  // A std::thread that is still joinable when destroyed ends the process, and Run uses the
  // scheduler, so the thread has to finish before either goes away.
  run.join();
  EXPECT_EQ(store::RefreshStateOf(app_->store(), source_.id).reason, "dictionary_published");
}

}  // namespace
}  // namespace ks::brief
