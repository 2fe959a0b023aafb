/*
 * Checks how texts are turned into vectors through each provider's embedding endpoint, using a
 * fake model server in place of the real ones. NewEmbedder validates the settings and picks the
 * request form; Embed then splits its input into batches, posts them and puts the vectors back in
 * input order. The scripted replies number their vectors, so a lost, repeated or misplaced one
 * shows up as a wrong value. Failures are checked at both stages: refused settings when the
 * embedder is built, and bad replies when Embed is called.
 */
#include "llm/embedder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "llm/errors.h"
#include "llm/factory.h"
#include "support/model_server/fake_model_server.h"
#include "test_kit.h"

namespace ks::llm {
namespace {

using ks::testing::FakeModelServer;
using ks::testing::RecordedRequest;
using ks::testing::ScriptedReply;
using testing::ErrorOf;
using ::testing::HasSubstr;
using testing::RecordingClient;
using testing::SentLog;
using Json = nlohmann::json;

constexpr char kEmbedKey[] = "sk-embed-key-0123456789abcdef";

std::vector<std::string> Texts(size_t count) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i) texts.push_back("text " + std::to_string(i));
  return texts;
}

// One vector per input text; its one value is the text's running number across all batches.
ks::testing::Responder Counting(std::string (*format)(const std::vector<std::vector<float>>&)) {
  auto next = std::make_shared<int>(0);
  return [format, next](const RecordedRequest& request) {
    std::vector<std::vector<float>> vectors;
    for (size_t i = 0; i < FakeModelServer::EmbedInputCount(request); ++i) {
      vectors.push_back({static_cast<float>((*next)++)});
    }
    return ScriptedReply{.body = format(vectors)};
  };
}

// 200 texts must go out as 96 + 96 + 8, so the last batch also proves that a partly filled one is
// sent.
TEST(EmbedderTest, BatchesOfNinetySixPerProvider) {
  struct Case {
    std::string provider, model, path;
    std::string (*format)(const std::vector<std::vector<float>>&);
  };
  const Case cases[] = {
      {"openai", "text-embedding-3-small", "/v1/embeddings", FakeModelServer::OpenAIEmbeddings},
      {"ollama", "nomic-embed-text", "/api/embed", FakeModelServer::OllamaEmbeddings},
      {"gemini", "models/gemini-embedding-001",
       "/v1beta/models/gemini-embedding-001:batchEmbedContents", FakeModelServer::GeminiEmbeddings},
      {"azure", "emb", "/openai/deployments/emb/embeddings", FakeModelServer::OpenAIEmbeddings},
  };
  for (const Case& c : cases) {
    FakeModelServer server;
    RecordingClient client;
    SentLog log;
    server.Respond(c.path, Counting(c.format));
    auto embedder = NewEmbedder(c.provider, server.url(), c.model,
                                c.provider == "ollama" ? "" : kEmbedKey, "", client.get());
    auto vectors = embedder->Embed(WithObserver(Context(), log.observer()), Texts(200));
    ASSERT_EQ(vectors.size(), 200u) << c.provider;
    // Vector i must hold the value i, which holds only if the batches are requested and joined in
    // input order.
    for (size_t i = 0; i < vectors.size(); ++i) EXPECT_EQ(vectors[i][0], static_cast<float>(i));
    auto requests = server.Requests(c.path);
    ASSERT_EQ(requests.size(), 3u) << c.provider;
    std::vector<size_t> sizes;
    for (const auto& request : requests) sizes.push_back(FakeModelServer::EmbedInputCount(request));
    EXPECT_THAT(sizes, ::testing::ElementsAre(96, 96, 8)) << c.provider;
    // Each batch is a request of its own and is reported as one, so three reports are expected,
    // not one for the Embed call.
    ASSERT_EQ(log.sent().size(), 3u);
    EXPECT_TRUE(log.sent()[0].embed);
    if (c.provider == "gemini") {
      // Gemini repeats the model inside each entry of the batch, with the "models/" prefix that
      // the setting already had.
      EXPECT_EQ(requests[0].Json()["requests"][0]["model"], "models/gemini-embedding-001");
      EXPECT_EQ(requests[0].Header("x-goog-api-key"), kEmbedKey);
    }
    if (c.provider == "ollama") {
      EXPECT_EQ(requests[0].Json()["keep_alive"], "30m");
    }
    if (c.provider == "azure") {
      EXPECT_EQ(requests[0].Header("api-key"), kEmbedKey);
    }
  }
}

// The first batch succeeds and the second gets the 401, so Embed must throw and drop the 96
// vectors it already has. Two requests in total show that the 401 was not retried and that the
// third batch was never sent.
TEST(EmbedderTest, AFailingBatchLeavesNoPartialResult) {
  FakeModelServer server;
  RecordingClient client;
  server.Queue(
      "/v1/embeddings",
      {.body = FakeModelServer::OpenAIEmbeddings(std::vector<std::vector<float>>(96, {1.0f}))});
  server.Always("/v1/embeddings", {.status = 401});
  auto embedder = NewEmbedder("openai", server.url(), "e", kEmbedKey, "", client.get());
  EXPECT_THAT(ErrorOf([&] { embedder->Embed(Context(), Texts(200)); }),
              HasSubstr("OpenAI refused the API key (HTTP 401)"));
  EXPECT_EQ(server.Requests().size(), 2u);
  // Empty input returns an empty result without contacting the server, so the request count stays
  // at two.
  EXPECT_TRUE(embedder->Embed(Context(), {}).empty());
  EXPECT_EQ(server.Requests().size(), 2u);
}

// The index decides the position when it is usable: value 2 at index 1 and value 1 at index 0 give
// {1, 2}. Indexes out of range, such as -1 and 9, fall back to the reply's own order. Two vectors
// claiming index 1 leave slot 0 unfilled, which is an error, as is a count that differs from the
// number of texts.
TEST(EmbedderTest, Replies) {
  struct Case {
    std::string body;
    size_t texts;
    std::vector<float> firsts;
    std::string error;
  };
  const Case cases[] = {
      {R"({"data":[{"embedding":[2],"index":1},{"embedding":[1],"index":0}]})", 2, {1, 2}, ""},
      {R"({"data":[{"embedding":[5],"index":-1},{"embedding":[6],"index":9}]})", 2, {5, 6}, ""},
      {R"({"embeddings":[[1],[2],[3]]})", 4, {}, "OpenAI returned 3 embeddings for 4 texts"},
      {R"({"data":[{"embedding":[1],"index":1},{"embedding":[2],"index":1}]})",
       2,
       {},
       "OpenAI returned an empty embedding"},
      {"nope", 1, {}, "unreadable OpenAI embedding response: "},
  };
  for (const Case& c : cases) {
    FakeModelServer server;
    RecordingClient client;
    server.Always("/v1/embeddings", {.body = c.body});
    auto embedder = NewEmbedder("openai", server.url(), "e", kEmbedKey, "", client.get());
    if (c.error.empty()) {
      auto vectors = embedder->Embed(Context(), Texts(c.texts));
      std::vector<float> firsts;
      for (const auto& vector : vectors) firsts.push_back(vector.at(0));
      EXPECT_EQ(firsts, c.firsts) << c.body;
    } else {
      EXPECT_THAT(ErrorOf([&] { embedder->Embed(Context(), Texts(c.texts)); }), HasSubstr(c.error));
    }
  }
}

// These settings fail while the embedder is being built, so no server is needed. A model name of
// blanks counts as missing, and a plain http address on another host is refused when a key would
// travel to it.
TEST(NewEmbedderTest, RefusedSettings) {
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { NewEmbedder("anthropic", "", "m", "k", ""); }, "this provider has no embedding model"},
      {[] { NewEmbedder("openai", "", "e", "", ""); },
       "invalid model settings: OpenAI needs an API key"},
      {[] { NewEmbedder("ollama", "http://127.0.0.1:11434", "  ", "", ""); },
       "invalid model settings: Ollama needs an embedding model name"},
      {[] { NewEmbedder("mistral", "http://mistral.example", "e", "k", ""); },
       "invalid model settings: \"http://mistral.example\" must be an https:// address: an API "
       "key is never sent unencrypted"},
      {[] { NewEmbedder("nope", "", "e", "k", ""); },
       "invalid model settings: unknown provider \"nope\""},
  };
  for (const auto& [make, expected] : cases) EXPECT_EQ(ErrorOf(make), expected);
  // The separate type lets a caller tell a provider that cannot embed at all from settings that
  // are merely wrong.
  EXPECT_THROW(NewEmbedder("anthropic", "", "m", "k", ""), NoEmbeddings);
  // Model() gives the name without the "models/" prefix.
  EXPECT_EQ(NewEmbedder("gemini", "", "models/g-e", "k", "")->Model(), "g-e");
}

}  // namespace
}  // namespace ks::llm
