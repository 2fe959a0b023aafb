/*
 * Checks that calls to a model end up in the app's store with the trace, job and purpose of the
 * work that made them. CallContextOf and ToSentCall are tested alone as the two conversions; the
 * AppCallsTest cases then pass a made-up call to llm::Observe and read the stored rows back.
 * Observe reaches the app through a process-wide observer or through the context that Run gives
 * its jobs, and Close must end that.
 */
#include "app/call_observer.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "activity/recorder.h"
#include "app/app.h"
#include "settings/settings.h"
#include "store/ai_calls.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

// Builds a finished, successful call with fixed values that the tests look for later; nothing is
// sent anywhere.
llm::Sent SentCall(std::string request) {
  llm::Sent sent;
  sent.provider = "Ollama";
  sent.model = "qwen3-coder-next";
  sent.host = "127.0.0.1:11434";
  sent.request = std::move(request);
  sent.response = R"({"message":"hi"})";
  sent.status = 200;
  sent.started = absl::FromUnixSeconds(1'800'000'000);
  sent.duration = absl::Milliseconds(250);
  return sent;
}

TEST(CallContextOf, TakesTheCarriedTraceAndTheContextsOwnNames) {
  const activity::CallContext question =
      activity::Recorder::Begin({}, std::nullopt, "sales by month", absl::Now());
  // In the last case the purpose is set after the question's call context was attached, so it has
  // to be read from the Context itself and not from what Begin returned.
  struct Case {
    std::string name;
    Context ctx;
    bool want_trace;
    std::string want_job, want_purpose;
  } const cases[] = {
      {"plain background context", Context().WithJob("retest"), false, "retest", ""},
      {"question context", WithCallContext(Context(), question), true, "", ""},
      {"purpose set after the question began",
       WithCallContext(Context(), question).WithPurpose("read the question"), true, "",
       "read the question"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const activity::CallContext got = CallContextOf(c.ctx);
    EXPECT_EQ(got.trace != nullptr, c.want_trace);
    // A background context carries no trace, so there is no id to read.
    if (c.want_trace) {
      EXPECT_EQ(got.trace->id(), question.trace->id());
    }
    EXPECT_EQ(got.job, c.want_job);
    EXPECT_EQ(got.purpose, c.want_purpose);
  }
}

TEST(ToSentCall, AFailedTryIsNeverRecordedAsSuccess) {
  llm::Sent sent = SentCall("{}");
  EXPECT_EQ(ToSentCall(sent).error, "");
  sent.err = std::make_exception_ptr(std::runtime_error("refused"));
  EXPECT_EQ(ToSentCall(sent).error, "failed");
  sent.error = "connection refused";
  // A text of its own wins over the general word.
  EXPECT_EQ(ToSentCall(sent).error, "connection refused");
}

class AppCallsTest : public ::testing::Test {
 protected:
  // Relies on the members being declared in the order dir_, cfg_, app_, since each is built from
  // the one before.
  AppCallsTest()
      : cfg_(settings::Parse({{"KS_DATA_DIR", dir_.path().string()}})),
        app_(App::Open({.settings = &cfg_})) {}

  ks::testing::TempDir dir_;
  settings::Settings cfg_;
  std::unique_ptr<App> app_;
};

TEST_F(AppCallsTest, ModelCallsOfAQuestionAreRecordedWithItsTrace) {
  const activity::CallContext question =
      activity::Recorder::Begin({}, std::nullopt, "sales by month", absl::Now());
  const Context ctx = WithCallContext(Context(), question).WithPurpose("read the question");

  // This context did not come from Run, so the call reaches the recorder through the process-wide
  // observer.
  llm::Observe(ctx, SentCall(R"({"prompt":"sales by month"})"));

  const std::vector<store::AiCall> calls =
      store::AiCallsOfTrace(app_->store(), question.trace->id());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].purpose, "read the question");
  EXPECT_EQ(calls[0].provider, "Ollama");
  EXPECT_EQ(calls[0].host, "127.0.0.1:11434");
  EXPECT_EQ(calls[0].status, 200);
  EXPECT_EQ(calls[0].millis, 250);
  EXPECT_EQ(calls[0].at, absl::FromUnixSeconds(1'800'000'000));
  EXPECT_EQ(calls[0].request, R"({"prompt":"sales by month"})");
}

TEST_F(AppCallsTest, BackgroundJobsAreRecordedAndCloseStopsObserving) {
  // With no process-wide observer, only Run's context can carry the recorder to the job.
  llm::SetObserver({});
  // Counted down only after Observe has returned, so the test cannot stop Run before the call was
  // made.
  std::latch observed(1);
  app_->AddJob([&observed](const Context& ctx) {
    llm::Observe(ctx.WithPurpose("suggest questions"), SentCall("{}"));
    observed.count_down();
  });
  {
    // The thread hands its own stop token to Run. Leaving the block requests the stop and joins,
    // so Run has ended before the rows are read.
    std::jthread run([this](std::stop_token stop) { app_->Run(Context(stop)); });
    observed.wait();
  }
  // The start time that SentCall gives its calls; a range of one second from there is enough to
  // find the row.
  const absl::Time from = absl::FromUnixSeconds(1'800'000'000);
  std::vector<store::AiCall> calls =
      store::AiCallsRange(app_->store(), from, from + absl::Seconds(1));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].purpose, "suggest questions");
  // No user is attached to a background job, so the row is stored under "system".
  EXPECT_EQ(calls[0].username, "system");

  app_->Close();
  llm::Observe(Context(), SentCall("{}"));  // nothing left to call into
}

}  // namespace
}  // namespace ks::app
