// The fake model service that the model-access tests (and later areas) drive.
#include "support/model_server/fake_model_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "llm/errors.h"
#include "llm/exchange.h"
#include "test_kit.h"

namespace ks::llm {
namespace {

using ks::testing::FakeModelServer;
using testing::ErrorOf;
using testing::RecordingClient;

// Uses Send directly instead of Post, whose retries would consume queued replies such as the 503.
// Status and body are joined so that one comparison covers both.
std::string Get(const FakeModelServer& server, const std::string& target,
                const HttpClient& client) {
  HttpReply reply =
      client.Send(Context(), {.method = "GET", .url = server.url() + target}, kMaxReplyBytes);
  return std::to_string(reply.status) + " " + reply.body;
}

// Queued replies are used up in order before the standing one, even though all are set up
// beforehand. The query is ignored when matching a path but kept in the recorded target. An
// unscripted path gets a 404 and is still logged, hence five requests in all against four for
// "/a".
TEST(FakeModelServerTest, QueuedRepliesComeFirstThenTheStandingOne) {
  FakeModelServer server;
  HttpClient client;
  server.Queue("/a", {.status = 503, .body = "one"});
  server.Queue("/a", {.status = 200, .body = "two"});
  server.Always("/a", {.status = 200, .body = "always"});
  EXPECT_EQ(Get(server, "/a?x=1", client), "503 one");
  EXPECT_EQ(Get(server, "/a", client), "200 two");
  EXPECT_EQ(Get(server, "/a", client), "200 always");
  EXPECT_EQ(Get(server, "/a", client), "200 always");
  EXPECT_THAT(Get(server, "/b", client), ::testing::StartsWith("404 "));
  auto requests = server.Requests("/a");
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].target, "/a?x=1");
  EXPECT_EQ(server.Requests().size(), 5u);
}

// The 400 ms delay must exceed the 100 ms limit for the first call to time out; the patient client
// then gets the same reply.
TEST(FakeModelServerTest, ADelayedReplyOutlastsAShortTimeLimit) {
  FakeModelServer server;
  server.Always("/slow", {.body = "late", .delay = std::chrono::milliseconds(400)});
  RecordingClient short_limit(absl::Milliseconds(100));
  Call call{.provider = "LM Studio", .model = "m", .url = server.url() + "/slow"};
  try {
    Post(Context(), short_limit.get(), call);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<ks::Timeout>(e)) << e.what();
  }
  RecordingClient patient;
  EXPECT_EQ(Post(Context(), patient.get(), call), "late");
}

TEST(FakeModelServerTest, StreamedChatForms) {
  std::string sse = FakeModelServer::OpenAIChatStream({"Hel", "lo"});
  EXPECT_THAT(sse, ::testing::HasSubstr(R"("delta":{"content":"Hel"})"));
  EXPECT_THAT(sse, ::testing::EndsWith("data: [DONE]\n\n"));
  std::string lines = FakeModelServer::OllamaChatStream({"a", "b"});
  // Two pieces of text give two lines, and the closing "done" line makes three.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3);
  EXPECT_THAT(lines, ::testing::HasSubstr(R"("done":true)"));
}

}  // namespace
}  // namespace ks::llm
