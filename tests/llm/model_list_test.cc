#include "llm/model_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "llm/errors.h"
#include "support/model_server/fake_model_server.h"
#include "test_kit.h"

namespace ks::llm {
namespace {

using ks::testing::FakeModelServer;
using ks::testing::RecordedRequest;
using ks::testing::ScriptedReply;
using ::testing::ElementsAre;
using testing::ErrorOf;
using ::testing::HasSubstr;
using testing::RecordingClient;
using testing::SentLog;

constexpr char kListKey[] = "sk-list-key-0123456789abcdef";

TEST(ListModelsTest, EachProviderKeepsItsChatModels) {
  struct Case {
    std::string provider, path, body;
    std::vector<std::string> expected;
    std::string header, header_value;
  };
  const Case cases[] = {
      {"openai",
       "/v1/models",
       R"({"data":[{"id":"gpt-5"},{"id":"text-embedding-3-small"},{"id":"whisper-1"},
                   {"id":"dall-e-3"},{"id":"gpt-4o"},{"id":"tts-1"},{"id":"gpt-4o-realtime"}]})",
       {"gpt-4o", "gpt-5"},
       "authorization",
       std::string("Bearer ") + kListKey},
      {"mistral",
       "/v1/models",
       R"({"data":[{"id":"mistral-large"},{"id":"mistral-embed","capabilities":{"completion_chat":false}},
                   {"id":"codestral","capabilities":{"completion_chat":true}}]})",
       {"codestral", "mistral-large"},
       "authorization",
       std::string("Bearer ") + kListKey},
      {"lm_studio",
       "/v1/models",
       R"({"data":[{"id":"qwen"},{"id":"nomic-embed-text"}]})",
       {"qwen"},
       "",
       ""},
      {"ollama",
       "/api/tags",
       R"({"models":[{"name":"llama3:8b"},{"name":"mxbai-embed-large"},{"name":"aya"}]})",
       {"aya", "llama3:8b"},
       "",
       ""},
      {"anthropic",
       "/v1/models",
       R"({"data":[{"id":"claude-b"},{"id":"claude-a"}]})",
       {"claude-a", "claude-b"},
       "x-api-key",
       kListKey},
      {"azure",
       "/openai/deployments",
       R"({"data":[{"id":"prod"},{"id":"dev"}]})",
       {"dev", "prod"},
       "api-key",
       kListKey},
  };
  for (const Case& c : cases) {
    FakeModelServer server;
    RecordingClient client;
    SentLog log;
    SetObserver(log.observer());
    server.Always(c.path, {.body = c.body});
    std::string key = c.provider == "ollama" || c.provider == "lm_studio" ? "" : kListKey;
    EXPECT_EQ(ListModels(Context(), c.provider, server.url(), "", key, "", client.get()),
              c.expected)
        << c.provider;
    auto requests = server.Requests(c.path);
    ASSERT_EQ(requests.size(), 1u) << c.provider;
    EXPECT_EQ(requests[0].method, "GET");
    if (!c.header.empty()) {
      EXPECT_EQ(requests[0].Header(c.header), c.header_value) << c.provider;
    }
    if (c.provider == "azure") {
      EXPECT_EQ(requests[0].target, c.path + "?api-version=2022-12-01");
    }
    if (c.provider == "anthropic") {
      EXPECT_EQ(requests[0].target, "/v1/models?limit=1000");
    }
    EXPECT_TRUE(log.sent().empty()) << c.provider;
    SetObserver(nullptr);
  }
}

TEST(ListModelsTest, GeminiReadsAtMostTenPages) {
  FakeModelServer server;
  RecordingClient client;
  auto page = std::make_shared<int>(0);
  server.Respond("/v1beta/models", [page](const RecordedRequest&) {
    int n = (*page)++;
    nlohmann::json models =
        nlohmann::json::array({{{"name", "models/chat-" + std::to_string(n)},
                                {"supportedGenerationMethods", {"generateContent", "countTokens"}}},
                               {{"name", "models/embed-" + std::to_string(n)},
                                {"supportedGenerationMethods", {"embedContent"}}}});
    return ScriptedReply{
        .body =
            nlohmann::json{{"models", models}, {"nextPageToken", "t/" + std::to_string(n)}}.dump()};
  });
  auto names = ListModels(Context(), "gemini", server.url(), "", kListKey, "", client.get());
  EXPECT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), "chat-0");
  auto requests = server.Requests("/v1beta/models");
  ASSERT_EQ(requests.size(), 10u);
  EXPECT_EQ(requests[0].target, "/v1beta/models?pageSize=1000");
  EXPECT_EQ(requests[1].target, "/v1beta/models?pageSize=1000&pageToken=t%2F0");
}

TEST(ListModelsTest, AzureThatCannotList) {
  struct Case {
    int status;
    std::string body, error;
    bool cannot_list;
  };
  const Case cases[] = {
      {404, "{}",
       "does not list its deployments here — type the deployment name from the Azure portal", true},
      {400, "{}", "does not list its deployments here", true},
      {401, "{}", "Azure OpenAI refused the API key (HTTP 401)", false},
      {200, R"({"data":[]})",
       "this provider cannot list its models: type the deployment name from the Azure portal",
       true},
      {200, "garbage", "this provider cannot list its models: type the deployment name", true},
  };
  for (const Case& c : cases) {
    FakeModelServer server;
    RecordingClient client;
    server.Always("/openai/deployments", {.status = c.status, .body = c.body});
    try {
      ListModels(Context(), "azure", server.url(), "", kListKey, "", client.get());
      ADD_FAILURE() << c.status;
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.error)) << c.status;
      EXPECT_EQ(Is<CannotList>(e), c.cannot_list) << c.status;
    }
  }
}

TEST(ListModelsTest, RefusedSettings) {
  EXPECT_EQ(ErrorOf([] { ListModels(Context(), "lm_studio", " ", "", "", ""); }),
            "invalid model settings: LM Studio needs a base url");
  EXPECT_EQ(ErrorOf([] { ListModels(Context(), "openai", "", "", "", ""); }),
            "invalid model settings: OpenAI needs an API key");
  EXPECT_EQ(ErrorOf([] { ListModels(Context(), "x", "", "", "", ""); }),
            "invalid model settings: unknown provider \"x\"");
}

TEST(ListModelsTest, UnreadableList) {
  FakeModelServer server;
  server.Always("/api/tags", {.body = "<html>"});
  EXPECT_THAT(ErrorOf([&] { ListModels(Context(), "ollama", server.url(), "", "", ""); }),
              HasSubstr("unreadable model list from Ollama: "));
}

}  // namespace
}  // namespace ks::llm
