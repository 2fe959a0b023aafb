/*
 * Exercises Post, the single exchange with a model service beneath the providers: its retries,
 * waits, error sentences, size and time limits, key removal and reports to observers. A Call
 * describes the request, Post sends it through an HttpClient, and each try of a chat request is
 * reported as a Sent record. Replies are scripted on a fake server, and the recording client lists
 * the waits between tries. The fixture installs a process-wide observer that the tests read back
 * through log_. The last tests cover the small helper functions that sort replies and errors.
 */
#include "llm/exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "llm/errors.h"
#include "support/model_server/fake_model_server.h"
#include "test_kit.h"

namespace ks::llm {
namespace {

using ks::testing::FakeModelServer;
using ks::testing::ScriptedReply;
using ks::testing::SilentServer;
using testing::ErrorOf;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RecordingClient;
using testing::SentLog;

constexpr char kPath[] = "/v1/chat/completions";
constexpr char kExchangeKey[] = "sk-test-0123456789abcdefghijklmnop";

// The key appears twice: in the header that is sent, and in the key field, which tells Post what
// to remove from errors and records.
Call ChatCall(const FakeModelServer& server, std::string key = kExchangeKey) {
  return Call{.provider = "OpenAI",
              .model = "gpt-test",
              .url = server.url() + kPath,
              .headers = {{"Authorization", "Bearer " + key}},
              .body = {{"messages", nlohmann::json::array()}},
              .key = key};
}

// The observer set here is shared by the whole process. It must be cleared in TearDown, because
// log_ is destroyed with the fixture and a later Post would otherwise report to it.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetObserver(log_.observer()); }
  void TearDown() override { SetObserver(nullptr); }

  FakeModelServer server_;
  RecordingClient client_;
  SentLog log_;
};

// Three tries have two waits between them, 1 s and then three times that. There is no wait after
// the last try, and the final error still quotes the server's reply.
TEST_F(ExchangeTest, ServerErrorsAreTriedThreeTimesWithGrowingWaits) {
  for (int i = 0; i < 3; ++i) server_.Queue(kPath, {.status = 503, .body = "busy"});
  Context ctx;
  try {
    Post(ctx, client_.get(), ChatCall(server_));
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<Unavailable>(e));
    EXPECT_THAT(e.what(), HasSubstr("OpenAI had a server error (HTTP 503): busy"));
  }
  EXPECT_EQ(server_.Requests(kPath).size(), 3u);
  EXPECT_THAT(client_.waits(), ::testing::ElementsAre(absl::Seconds(1), absl::Seconds(3)));
  std::vector<Sent> reports = log_.sent();
  ASSERT_EQ(reports.size(), 3u);
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].status, 503);
    EXPECT_EQ(reports[i].response, "busy");
    if (i > 0) {
      // Each try records its own start time; sharing one across the retries would make these
      // equal.
      EXPECT_GT(reports[i].started, reports[i - 1].started);
    }
  }
}

// The header sets the first wait, capped at 8 s, and the second is three times the first even
// though the 502 carries no header. So "2" gives 2 and 6, and " 20 " gives 8 and 24. The limit
// therefore applies before the tripling. A date or "0" falls back to the usual 1 and 3.
TEST_F(ExchangeTest, RetryAfterSetsTheWaitWithinEightSeconds) {
  struct Case {
    std::string retry_after;
    std::vector<absl::Duration> waits;
  };
  const Case cases[] = {
      {"2", {absl::Seconds(2), absl::Seconds(6)}},
      {" 20 ", {absl::Seconds(8), absl::Seconds(24)}},
      {"Wed, 21 Oct 2015 07:28:00 GMT", {absl::Seconds(1), absl::Seconds(3)}},
      {"0", {absl::Seconds(1), absl::Seconds(3)}},
  };
  for (const Case& c : cases) {
    FakeModelServer server;
    RecordingClient client;
    server.Queue(kPath, {.status = 503, .headers = {{"Retry-After", c.retry_after}}});
    server.Queue(kPath, {.status = 502});
    server.Queue(kPath, {.status = 200, .body = R"({"ok":1})"});
    EXPECT_EQ(Post(Context(), client.get(), ChatCall(server)), R"({"ok":1})") << c.retry_after;
    EXPECT_EQ(client.waits(), c.waits) << c.retry_after;
  }
}

TEST_F(ExchangeTest, RateLimitThenSuccessGivesTheSecondReply) {
  server_.Queue(kPath, {.status = 429, .body = "slow down"});
  server_.Queue(kPath, {.status = 200, .body = "second"});
  EXPECT_EQ(Post(Context(), client_.get(), ChatCall(server_)), "second");
  EXPECT_EQ(client_.waits().size(), 1u);
}

// Only 429 is tried three times here. A 501 is worded as a server error but, unlike 503, gets a
// single try. A 400 counts as a refused key when the reply says so. Statuses without a sentence of
// their own, 422 and 302, are plain HttpErrors and not Unavailable.
TEST_F(ExchangeTest, StatusSentences) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
    bool unavailable;
    size_t tries;
  };
  const Case cases[] = {
      {401, "{}",
       "OpenAI refused the API key (HTTP 401) — check it, or rotate it on the settings page", true,
       1},
      {403, "{}", "OpenAI refused the API key (HTTP 403)", true, 1},
      {400, R"({"error":{"message":"API key not valid. Please pass a valid API key."}})",
       "OpenAI refused the API key (HTTP 400)", true, 1},
      {404, R"({"error":{"message":"no such model"}})",
       "OpenAI has no model \"gpt-test\" at this address (HTTP 404) — check the model name: no "
       "such model",
       true, 1},
      {501, "not implemented", "OpenAI had a server error (HTTP 501): not implemented", true, 1},
      {422, R"({"error":{"message":"bad field"}})", "OpenAI returned HTTP 422: bad field", false,
       1},
      {302, "", "OpenAI returned HTTP 302: ", false, 1},
      {429, "{}", "OpenAI is rate-limiting this key or its quota is used up (HTTP 429)", true, 3},
  };
  for (const Case& c : cases) {
    FakeModelServer server;
    RecordingClient client;
    // A standing reply is needed rather than a queued one, so that the retries of the 429 case
    // meet the same status each time.
    server.Always(kPath, {.status = c.status, .body = c.body});
    try {
      Post(Context(), client.get(), ChatCall(server));
      ADD_FAILURE() << c.status << ": no error";
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.expected)) << c.status;
      EXPECT_EQ(Is<Unavailable>(e), c.unavailable) << c.status;
      EXPECT_EQ(Is<HttpError>(e), c.status == 422 || c.status == 302) << c.status;
    }
    EXPECT_EQ(server.Requests(kPath).size(), c.tries) << c.status;
  }
}

// 2000 characters are cut to 300 plus an ellipsis. The second check is the one that catches a
// longer cut. The empty key also shows that having nothing to mask leaves the text intact.
TEST_F(ExchangeTest, LongRepliesAreCutInSentences) {
  server_.Always(kPath, {.status = 404, .body = std::string(2000, 'x')});
  std::string error = ErrorOf([&] { Post(Context(), client_.get(), ChatCall(server_, "")); });
  EXPECT_THAT(error, HasSubstr(": " + std::string(300, 'x') + "…"));
  EXPECT_THAT(error, Not(HasSubstr(std::string(301, 'x'))));
}

// The cap is inclusive: a reply of exactly kMaxReplyBytes is returned whole, and one byte more is
// an error instead of a truncated reply.
TEST_F(ExchangeTest, ReplyCapIsEightMebibytes) {
  server_.Queue(kPath, {.body = std::string(kMaxReplyBytes, 'a')});
  EXPECT_EQ(Post(Context(), client_.get(), ChatCall(server_)).size(), kMaxReplyBytes);

  server_.Queue(kPath, {.body = std::string(kMaxReplyBytes + 1, 'a')});
  std::string error = ErrorOf([&] { Post(Context(), client_.get(), ChatCall(server_)); });
  EXPECT_EQ(error, "OpenAI sent more than 8 MB; is the address pointing at the right service?");
}

TEST_F(ExchangeTest, EchoedKeyIsMaskedInErrorsAndRemovedFromRecords) {
  std::string echo = std::string(R"({"error":{"message":"Incorrect API key provided: )") +
                     kExchangeKey + R"(","code":"invalid_api_key"}})";
  server_.Queue(kPath, {.status = 409, .body = echo});
  std::string error = ErrorOf([&] { Post(Context(), client_.get(), ChatCall(server_)); });
  // Masked, then reduced to the reply's readable words: the mask is no word.
  EXPECT_EQ(error, "OpenAI returned HTTP 409: Incorrect API key provided: … invalid_api_key");
  EXPECT_EQ(log_.sent().back().response, "Incorrect API key provided: … invalid_api_key");

  // A success echoing the key is returned as received but recorded without it.
  Call call = ChatCall(server_);
  // The key is placed in the request body as well, since the record keeps both request and
  // response.
  call.body = {{"prompt", std::string("the key is ") + kExchangeKey}};
  server_.Queue(kPath, {.body = std::string("echo ") + kExchangeKey});
  EXPECT_EQ(Post(Context(), client_.get(), call), std::string("echo ") + kExchangeKey);
  Sent last = log_.sent().back();
  EXPECT_EQ(last.response, "echo [API key removed]");
  EXPECT_EQ(last.request, R"({"prompt":"the key is [API key removed]"})");
  EXPECT_EQ(last.status, 200);
  // The record holds host and port only; the scheme and path are left out.
  EXPECT_EQ(last.host, "127.0.0.1:" + server_.url().substr(server_.url().rfind(':') + 1));
  EXPECT_TRUE(last.cloud);
}

TEST_F(ExchangeTest, KeyIsRemovedFromTheFinalErrorWhateverItsForm) {
  // The address itself holds the key: the transport's message would show it.
  Call call = ChatCall(server_);
  // Nothing is expected to listen on port 1, so this fails in the transport, before there is any
  // reply.
  call.url = std::string("http://127.0.0.1:1/") + kExchangeKey;
  try {
    Post(Context(), client_.get(), call);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<Unavailable>(e));
    EXPECT_THAT(e.what(), HasSubstr("could not reach OpenAI at 127.0.0.1:1"));
    // Looking for a piece from the middle of the key also catches a key that was only partly
    // removed.
    EXPECT_THAT(e.what(), Not(HasSubstr("0123456789")));
  }
  Sent report = log_.sent().back();
  // Status 0 marks a try that got no HTTP reply; the reason is then in the error field and the
  // response stays empty.
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.response, "");
  EXPECT_THAT(report.error, HasSubstr("could not reach"));
}

// The usual first wait of 1 s would fit into the 4 s left, yet no retry is made. Post must want
// time for the next try too, not just for the wait.
TEST_F(ExchangeTest, NoRetryWhenTheDeadlineIsTooClose) {
  server_.Always(kPath, {.status = 503});
  Context ctx = Context().WithTimeout(absl::Seconds(4));
  EXPECT_THAT(ErrorOf([&] { Post(ctx, client_.get(), ChatCall(server_)); }), HasSubstr("HTTP 503"));
  EXPECT_EQ(server_.Requests(kPath).size(), 1u);
  EXPECT_TRUE(client_.waits().empty());
}

// This needs a client that really waits, since the cancel has to land inside the 1 s pause after
// the 503. The caller gets the server's error rather than a cancellation, because that says more
// about what went wrong.
TEST_F(ExchangeTest, CancellationDuringAWaitReturnsTheLastError) {
  server_.Always(kPath, {.status = 503, .body = "busy"});
  HttpClient real_waits({.connect_timeout = absl::Seconds(5), .total_timeout = absl::Seconds(20)});
  std::stop_source stop;
  // Declared after stop, so it is destroyed first: its destructor joins the thread before the stop
  // source it uses goes away.
  std::jthread canceller;
  // The first try reports itself before the wait begins; cancel a moment into the wait.
  Context ctx = WithObserver(Context(stop.get_token()), [&](const Context&, const Sent&) {
    canceller = std::jthread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      stop.request_stop();
    });
  });
  std::string error = ErrorOf([&] { Post(ctx, &real_waits, ChatCall(server_)); });
  EXPECT_THAT(error, HasSubstr("OpenAI had a server error (HTTP 503): busy"));
  EXPECT_EQ(server_.Requests(kPath).size(), 1u);
}

// Two separate limits are tried with the same silent server: first the client's own 500 ms, then a
// context deadline of 500 ms with a client left at its default limit.
TEST_F(ExchangeTest, AServerThatNeverAnswersEndsWithinTheTimeLimit) {
  SilentServer silent;
  Call call{.provider = "OpenAI", .model = "m", .url = silent.url() + kPath, .key = kExchangeKey};
  RecordingClient short_limit(absl::Milliseconds(500));
  try {
    Post(Context(), short_limit.get(), call);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<ks::Timeout>(e)) << e.what();
    EXPECT_THAT(e.what(), HasSubstr("the model did not answer in time"));
  }
  // The caller's deadline ends it as well, with the context's own error.
  RecordingClient long_limit;
  Context ctx = Context().WithTimeout(absl::Milliseconds(500));
  EXPECT_EQ(ErrorOf([&] { Post(ctx, long_limit.get(), call); }),
            "the model did not answer in time: context deadline exceeded");
}

// A GET for the model list sends no prompt, and the installed observer must not hear of it.
TEST_F(ExchangeTest, ListRequestsAreNotReported) {
  server_.Always("/v1/models", {.body = R"({"data":[]})"});
  Call call = ChatCall(server_);
  call.method = "GET";
  call.url = server_.url() + "/v1/models";
  Post(Context(), client_.get(), call);
  EXPECT_EQ(server_.Requests("/v1/models").at(0).method, "GET");
  EXPECT_TRUE(log_.sent().empty());
}

// An observer in the context replaces the process-wide one, so a report goes to one of them and
// not both. A null one in the context counts as none and falls back to the process-wide observer.
// With both absent the request still works and the count stays at 1.
TEST_F(ExchangeTest, ObserverChoice) {
  server_.Always(kPath, {.body = "{}"});
  SentLog own;
  Post(WithObserver(Context(), own.observer()), client_.get(), ChatCall(server_));
  EXPECT_EQ(own.sent().size(), 1u);
  EXPECT_TRUE(log_.sent().empty());

  Post(WithObserver(Context(), nullptr), client_.get(), ChatCall(server_));
  EXPECT_EQ(log_.sent().size(), 1u);

  SetObserver(nullptr);
  Post(Context(), client_.get(), ChatCall(server_));
  EXPECT_EQ(log_.sent().size(), 1u);
}

// Zero stands for "no usable wait", which is why Post treats "0" and a date alike. "1.5" is
// rejected as a whole, not read as 1.
TEST(RetryAfterTest, ReadsWholeSeconds) {
  const std::pair<std::string, absl::Duration> cases[] = {
      {"2", absl::Seconds(2)},
      {" 7 ", absl::Seconds(7)},
      {"0", absl::ZeroDuration()},
      {"-3", absl::ZeroDuration()},
      {"1.5", absl::ZeroDuration()},
      {"", absl::ZeroDuration()},
      {"Wed, 21 Oct 2015 07:28:00 GMT", absl::ZeroDuration()},
  };
  for (const auto& [header, wait] : cases) EXPECT_EQ(RetryAfter(header), wait) << header;
}

// This is the test that leads a provider to resend without sampling fields, so it must be narrow.
// Case does not matter, but the status must be 400 and the error an HttpError; the word
// "temperature" in an Unavailable is not enough.
TEST(SamplingRejectedTest, OnlyA400NamingTemperatureOrSeed) {
  EXPECT_TRUE(SamplingRejected(HttpError("OpenAI", 400, "Unsupported value: 'TEMPERATURE'")));
  EXPECT_TRUE(SamplingRejected(HttpError("OpenAI", 400, "seed is not supported")));
  EXPECT_FALSE(SamplingRejected(HttpError("OpenAI", 422, "temperature")));
  EXPECT_FALSE(SamplingRejected(HttpError("OpenAI", 400, "bad request")));
  EXPECT_FALSE(SamplingRejected(Unavailable("temperature")));
}

// The match is case-sensitive and limited to 400. A 403 needs no phrase, since its status alone
// already gives the refused-key sentence.
TEST(KeyRejectedTest, ExactPhrasesOn400) {
  EXPECT_TRUE(KeyRejected(400, "reason API_KEY_INVALID"));
  EXPECT_TRUE(KeyRejected(400, "API key not valid"));
  EXPECT_FALSE(KeyRejected(400, "api key not valid"));
  EXPECT_FALSE(KeyRejected(403, "API key not valid"));
}

}  // namespace
}  // namespace ks::llm
