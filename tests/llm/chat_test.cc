/*
 * Drives the chat providers end to end against a local fake model server, checking the exact
 * request each one sends and how it reads the reply. A provider built by New gets the fake
 * server's address, Complete sends one conversation, and the server's request log is then compared
 * with the expected path, headers and JSON body. The reply must be scripted on the server before
 * Complete runs. Table cases build a fresh fixture each time, so request counts start at zero.
 * Error cases compare the exception's text, and where it matters its type, because callers tell an
 * unavailable model from a bad reply by type.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "llm/cloud_chat.h"
#include "llm/errors.h"
#include "llm/factory.h"
#include "support/model_server/fake_model_server.h"
#include "test_kit.h"

namespace ks::llm {
namespace {

using ks::testing::FakeModelServer;
using testing::ErrorOf;
using ::testing::HasSubstr;
using testing::RecordingClient;
using testing::SentLog;
using Json = nlohmann::json;

constexpr char kKey[] = "sk-chat-key-0123456789abcdefghij";

// Server and client live together here and are declared before any provider in a test, so they are
// destroyed after it. The provider receives client.get() and the server's address, so the fixture
// has to stay alive while the provider is in use.
struct ChatFixture {
  FakeModelServer server;
  RecordingClient client;

  // Ollama is built with an empty key; the other kinds get kKey, which the header checks look for
  // later.
  std::unique_ptr<Provider> Make(const std::string& provider, const std::string& model = "m1") {
    return New(provider, server.url(), model, provider == "ollama" ? "" : kKey, "", client.get());
  }
};

// The two system messages are deliberately separated by the user's question. That shows whether a
// provider keeps them in place, as the OpenAI form does, or gathers them into one instruction, as
// Anthropic and Gemini do. A max_tokens of 0 means no limit was asked for.
Request Ask(int max_tokens = 0) {
  return {.messages = {{"system", "rules one"},
                       {"user", "question"},
                       {"system", "rules two"},
                       {"assistant", "earlier answer"}},
          .max_tokens = max_tokens};
}

// The kinds share one message format but differ in field names, path and key header. With a limit
// of 1200, openai, mistral and azure send 1200 + 8192 = 9392, while lm_studio sends 1200
// unchanged. With 0 the limit field is left out altogether. Azure names the model in its path, so
// its body has no model field.
TEST(OpenAICompatibleTest, RequestPerKind) {
  struct Case {
    std::string kind, path;
    int max_tokens;
    Json expected_extra;  // the fields beside messages and stream
    std::string auth_header, auth_value;
  };
  const Case cases[] = {
      {"openai",
       "/v1/chat/completions",
       1200,
       {{"model", "m1"}, {"max_completion_tokens", 9392}, {"temperature", 0}, {"seed", 42}},
       "authorization",
       std::string("Bearer ") + kKey},
      {"mistral",
       "/v1/chat/completions",
       1200,
       {{"model", "m1"}, {"max_tokens", 9392}, {"temperature", 0}, {"random_seed", 42}},
       "authorization",
       std::string("Bearer ") + kKey},
      {"lm_studio",
       "/v1/chat/completions",
       1200,
       {{"model", "m1"}, {"max_tokens", 1200}, {"temperature", 0}, {"seed", 42}},
       "authorization",
       std::string("Bearer ") + kKey},
      {"openai",
       "/v1/chat/completions",
       0,
       {{"model", "m1"}, {"temperature", 0}, {"seed", 42}},
       "authorization",
       std::string("Bearer ") + kKey},
      {"azure",
       "/openai/deployments/m1/chat/completions",
       1200,
       {{"max_tokens", 9392}, {"temperature", 0}, {"seed", 42}},
       "api-key",
       kKey},
  };
  for (const Case& c : cases) {
    ChatFixture f;
    f.server.Always(c.path, {.body = FakeModelServer::OpenAIChat("hi", "served-model", 5, 3)});
    Response response = f.Make(c.kind)->Complete(Context(), Ask(c.max_tokens));
    EXPECT_EQ(response.text, "hi");
    EXPECT_EQ(response.model, "served-model");
    EXPECT_EQ(response.prompt_tokens, 5);
    EXPECT_EQ(response.completion_tokens, 3);
    // The log is looked up by path without the query, so this also finds Azure's request, whose
    // target carries a version parameter.
    auto requests = f.server.Requests(c.path);
    ASSERT_EQ(requests.size(), 1u) << c.kind;
    Json body = requests[0].Json();
    EXPECT_EQ(body["messages"].size(), 4u);
    // The second system message must keep its own role and its place between the question and the
    // earlier answer.
    EXPECT_EQ(body["messages"][2], Json({{"role", "system"}, {"content", "rules two"}}));
    EXPECT_EQ(body["stream"], false);
    // Once the shared fields are gone, the whole remainder is compared, so an unexpected extra
    // field fails the case just as a missing one does.
    body.erase("messages");
    body.erase("stream");
    EXPECT_EQ(body, c.expected_extra) << c.kind;
    EXPECT_EQ(requests[0].Header(c.auth_header), c.auth_value) << c.kind;
    if (c.kind == "azure") {
      EXPECT_EQ(requests[0].target, c.path + "?api-version=2024-10-21");
    }
  }
}

// The space becomes %20 and the slash %2F. An unescaped slash would split the deployment name into
// two path segments, and the request would miss the scripted path.
TEST(OpenAICompatibleTest, AzureDeploymentIsEscapedInThePath) {
  ChatFixture f;
  f.server.Always("/openai/deployments/my%20dep%2Fx/chat/completions",
                  {.body = FakeModelServer::OpenAIChat("ok")});
  EXPECT_EQ(f.Make("azure", "my dep/x")->Complete(Context(), Ask()).text, "ok");
}

// Text parts are joined and other part types skipped, so "a", an image and "b" give "ab". A null
// content is an empty answer, but an empty choices list is an error. A refusal is an error too,
// and a key echoed inside it comes out masked.
TEST(OpenAICompatibleTest, Replies) {
  struct Case {
    std::string body, text, error;
  };
  const Case cases[] = {
      {R"({"choices":[{"message":{"content":[{"type":"text","text":"a"},{"type":"image","text":"x"},{"type":"text","text":"b"}]}}]})",
       "ab", ""},
      {R"({"choices":[{"message":{"content":null}}]})", "", ""},
      {R"({"choices":[]})", "", "OpenAI returned no answer"},
      {"not json", "", "unreadable OpenAI response: "},
      {std::string(R"({"choices":[{"message":{"refusal":"I won't use )") + kKey + R"("}}]})", "",
       "OpenAI declined to answer: I won't use ••••"},
  };
  for (const Case& c : cases) {
    ChatFixture f;
    f.server.Always("/v1/chat/completions", {.body = c.body});
    auto provider = f.Make("openai");
    if (c.error.empty()) {
      Response response = provider->Complete(Context(), Ask());
      EXPECT_EQ(response.text, c.text);
      EXPECT_EQ(response.model, "m1");  // the reply names none
    } else {
      // A substring is enough here because the unreadable-reply message goes on after the colon.
      EXPECT_THAT(ErrorOf([&] { provider->Complete(Context(), Ask()); }), HasSubstr(c.error));
    }
  }
}

// The first Complete takes two requests, one refused and one resent without sampling fields; the
// second takes one, which makes three. Both calls must use the same provider object, since it is
// what remembers the refusal.
TEST(CloudChatTest, RefusedSamplingIsDroppedForGood) {
  ChatFixture f;
  f.server.Queue(
      "/v1/chat/completions",
      {.status = 400,
       .body = R"({"error":{"message":"Unsupported value: 'temperature' does not support 0"}})"});
  f.server.Always("/v1/chat/completions", {.body = FakeModelServer::OpenAIChat("ok")});
  auto provider = f.Make("openai");
  EXPECT_EQ(provider->Complete(Context(), Ask()).text, "ok");
  EXPECT_EQ(provider->Complete(Context(), Ask()).text, "ok");
  auto requests = f.server.Requests("/v1/chat/completions");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].Json().contains("temperature"));
  for (int i : {1, 2}) {
    EXPECT_FALSE(requests[i].Json().contains("temperature"));
    // The refusal named only temperature, yet seed is dropped along with it.
    EXPECT_FALSE(requests[i].Json().contains("seed"));
  }
}

// Anthropic takes system text in a field of its own, so both rules are joined with a blank line
// and only the user and assistant turns remain in messages.
TEST(AnthropicTest, RequestAndReply) {
  for (int max_tokens : {0, 1200}) {
    ChatFixture f;
    f.server.Always("/v1/messages", {.body = FakeModelServer::AnthropicMessage("answer", "c-1")});
    Response response = f.Make("anthropic")->Complete(Context(), Ask(max_tokens));
    EXPECT_EQ(response.text, "answer");
    EXPECT_EQ(response.model, "c-1");
    EXPECT_EQ(response.prompt_tokens, 11);
    auto request = f.server.Requests("/v1/messages").at(0);
    EXPECT_EQ(request.Header("x-api-key"), kKey);
    EXPECT_EQ(request.Header("anthropic-version"), "2023-06-01");
    Json body = request.Json();
    EXPECT_EQ(body["system"], "rules one\n\nrules two");
    EXPECT_EQ(body["messages"], Json::parse(R"([{"role":"user","content":"question"},
                                               {"role":"assistant","content":"earlier answer"}])"));
    // This body carries a limit even when none was asked for: 0 gives 16000, and 1200 gives 1200 +
    // 8192 = 9392.
    EXPECT_EQ(body["max_tokens"], max_tokens == 0 ? 16000 : 9392);
    EXPECT_EQ(body["temperature"], 0);
    EXPECT_FALSE(body.contains("seed"));
  }
}

// The stop reason decides, not the presence of text: returning "partial" would pass off a
// cut-short refusal as an answer.
TEST(AnthropicTest, RefusalIsAnErrorEvenWithText) {
  ChatFixture f;
  f.server.Always("/v1/messages",
                  {.body = FakeModelServer::AnthropicMessage("partial", "c", "refusal")});
  EXPECT_EQ(ErrorOf([&] { f.Make("anthropic")->Complete(Context(), Ask()); }),
            "Anthropic declined to answer this request");
}

// The model is given as "models/gemini-x" but the path holds "models/" once, so the prefix must
// not be doubled. The limit of 100 goes out as 100 + 8192 = 8292.
TEST(GeminiTest, RequestAndReply) {
  ChatFixture f;
  const std::string path = "/v1beta/models/gemini-x:generateContent";
  f.server.Always(path, {.body = FakeModelServer::GeminiContent("g", "gemini-x-001")});
  Response response = f.Make("gemini", "models/gemini-x")->Complete(Context(), Ask(100));
  EXPECT_EQ(response.text, "g");
  EXPECT_EQ(response.model, "gemini-x-001");
  auto request = f.server.Requests(path).at(0);
  EXPECT_EQ(request.Header("x-goog-api-key"), kKey);
  // The full body is compared. The assistant role has to become "model", and the system text moves
  // out of contents into systemInstruction.
  EXPECT_EQ(request.Json(), Json::parse(R"({
    "contents":[{"role":"user","parts":[{"text":"question"}]},
                {"role":"model","parts":[{"text":"earlier answer"}]}],
    "generationConfig":{"maxOutputTokens":8292,"temperature":0,"seed":42},
    "systemInstruction":{"parts":[{"text":"rules one\n\nrules two"}]}})"));
}

// Parts flagged as thought never reach the answer, so a reply holding nothing else gives empty
// text rather than an error. A blocked prompt has no candidates either, but its reason is reported
// instead of the general "no answer" message.
TEST(GeminiTest, Replies) {
  struct Case {
    std::string body, text, error;
  };
  const Case cases[] = {
      {R"({"candidates":[{"content":{"parts":[{"text":"think","thought":true},{"text":"a"},{"text":"b"}]}}]})",
       "ab", ""},
      {R"({"candidates":[{"content":{"parts":[{"text":"think","thought":true}]}}]})", "", ""},
      {R"({"promptFeedback":{"blockReason":"SAFETY"}})", "", "Gemini declined to answer (SAFETY)"},
      {R"({"candidates":[]})", "", "Gemini returned no answer"},
  };
  for (const Case& c : cases) {
    ChatFixture f;
    f.server.Always("/v1beta/models/g:generateContent", {.body = c.body});
    auto provider = f.Make("gemini", "g");
    if (c.error.empty()) {
      EXPECT_EQ(provider->Complete(Context(), {.messages = {{"user", "q"}}}).text, c.text);
    } else {
      EXPECT_EQ(ErrorOf([&] {
                  provider->Complete(Context(), {.messages = {{"user", "q"}}});
                }),
                c.error);
    }
  }
  // With neither a limit nor a system message, both optional fields must be absent, not sent as
  // zero or empty.
  ChatFixture f;
  f.server.Always("/v1beta/models/g:generateContent",
                  {.body = FakeModelServer::GeminiContent("x")});
  f.Make("gemini", "g")->Complete(Context(), {.messages = {{"user", "q"}}});
  Json body = f.server.Requests().at(0).Json();
  EXPECT_EQ(body["generationConfig"], Json::parse(R"({"temperature":0,"seed":42})"));
  EXPECT_FALSE(body.contains("systemInstruction"));
}

// Ollama reports itself as not cloud, and its one request yields one report through the observer
// attached to the context.
TEST(OllamaTest, RequestAndReply) {
  for (int max_tokens : {0, 500}) {
    ChatFixture f;
    SentLog log;
    f.server.Always("/api/chat", {.body = FakeModelServer::OllamaChat("local", "qwen:7b")});
    Context ctx = WithObserver(Context(), log.observer());
    Response response = f.Make("ollama", "qwen")->Complete(ctx, Ask(max_tokens));
    EXPECT_EQ(response.text, "local");
    EXPECT_EQ(response.model, "qwen:7b");
    EXPECT_EQ(response.completion_tokens, 7);
    Json body = f.server.Requests("/api/chat").at(0).Json();
    Json options = {{"temperature", 0}, {"seed", 42}, {"num_ctx", 16384}};
    // The local limit is passed on as asked, with nothing added: 500 stays 500, and 0 leaves the
    // option out.
    if (max_tokens > 0) options["num_predict"] = 500;
    EXPECT_EQ(body["options"], options);
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["think"], false);
    EXPECT_EQ(body["keep_alive"], "30m");
    ASSERT_EQ(log.sent().size(), 1u);
    EXPECT_EQ(log.sent()[0].provider, "Ollama");
    EXPECT_FALSE(log.sent()[0].cloud);
    EXPECT_EQ(log.sent()[0].status, 200);
  }
}

// Only the 404, a model that is not installed, counts as Unavailable. A 201 is refused even though
// it is a 2xx status.
TEST(OllamaTest, Failures) {
  struct Case {
    int status;
    std::string body, error;
    bool unavailable;
  };
  const Case cases[] = {
      {404, "{}",
       "the language model is not available: model \"qwen\" is not installed (ollama pull qwen)",
       true},
      {201, "created", "ollama returned 201 Created: created", false},
      {500, "boom", "ollama returned 500 Internal Server Error: boom", false},
      {200, "not json", "unreadable ollama response: ", false},
  };
  for (const Case& c : cases) {
    ChatFixture f;
    f.server.Always("/api/chat", {.status = c.status, .body = c.body});
    try {
      f.Make("ollama", "qwen")->Complete(Context(), Ask());
      // Unlike FAIL, this records the failure without leaving the function, so the remaining cases
      // still run.
      ADD_FAILURE() << c.status;
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.error));
      EXPECT_EQ(Is<Unavailable>(e), c.unavailable) << c.status;
    }
    // Even the 500 is not retried, unlike the server errors of a cloud provider.
    EXPECT_EQ(f.server.Requests().size(), 1u);  // one try only
  }
}

// Nothing is expected to listen on port 1, so the connection itself fails and no HTTP status
// exists to judge by.
TEST(OllamaTest, UnreachableServerIsUnavailable) {
  auto provider = New("ollama", "http://127.0.0.1:1", "qwen", "", "");
  try {
    provider->Complete(Context(), Ask());
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<Unavailable>(e)) << e.what();
  }
}

// The client's 500 ms limit must end the call, and the error must be a Timeout so that a slow
// model can be told from other failures.
TEST(OllamaTest, AServerThatNeverAnswersEndsWithinTheTimeLimit) {
  ks::testing::SilentServer silent;
  RecordingClient short_limit(absl::Milliseconds(500));
  auto provider = New("ollama", silent.url(), "qwen", "", "", short_limit.get());
  try {
    provider->Complete(Context(), Ask());
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<ks::Timeout>(e)) << e.what();
    EXPECT_THAT(e.what(), HasSubstr("the model did not answer in time"));
  }
}

}  // namespace
}  // namespace ks::llm
