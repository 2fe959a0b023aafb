/*
 * Checks which embedding model is chosen from the stored settings and how that choice is explained
 * to the user. Settings are read again at each call, so a test changes one in the store and asks
 * the same learner once more. The choice carries provider, model, key and a note for a fallback;
 * the status puts the result into a sentence, including where the model runs.
 */
#include <gtest/gtest.h>

#include "learn/choice.h"
#include "learn/learn_fixture.h"
#include "llm/catalogue.h"
#include "store/api_keys.h"

namespace ks::learn {
namespace {

class StatusTest : public testing::LearnTest {
 protected:
  void Set(const std::string& key, const std::string& value) {
    store().SetSetting(key, value, "test");
  }
  std::string Text() { return learner_->MatchingStatus(ctx_, false)["text"].get<std::string>(); }
  void SetUp() override {
    learner_ = MakeLearner();
    store().DeleteSetting("model.base_url");
  }
  std::unique_ptr<Learner> learner_;
};

TEST_F(StatusTest, TextsForEachChoice) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> settings;
    const char* text;
  };
  const Case cases[] = {
      {{{"learn.embeddings", "off"}, {"model.provider", "openai"}},
       "by words: switched off (learn.embeddings = off)"},
      {{{"learn.embeddings", "Off"}}, "by meaning (Ollama nomic-embed-text, this computer)"},
      {{{"model.provider", "none"}}, "by words: no AI model is chosen"},
      {{{"model.base_url", "http://localhost:11434"}},
       "by meaning (Ollama nomic-embed-text, this computer)"},
      {{{"model.base_url", "http://gpu-box.lan:11434"}},
       "by meaning (Ollama nomic-embed-text, your network)"},
      {{{"model.provider", "lm_studio"}, {"model.base_url", "http://10.0.0.5:1234"}},
       "by meaning (LM Studio nomic-embed-text, your network)"},
  };
  for (const Case& c : cases) {
    // Clears the settings of the previous case, which would otherwise carry over in the shared
    // store.
    for (const char* key : {"learn.embeddings", "model.provider", "model.base_url"}) {
      store().DeleteSetting(key);
    }
    for (const auto& [key, value] : c.settings) Set(key, value);
    EXPECT_EQ(Text(), c.text);
  }
}

TEST_F(StatusTest, EmptyLocalModelNameMeansWordsWithTheReason) {
  // The learner was built in SetUp, before this change, and still sees it, so the model name is
  // read when the status is asked for.
  settings_.embed_model = "";
  const nlohmann::ordered_json status = learner_->MatchingStatus(ctx_, false);
  EXPECT_EQ(status["reason"], "no embedding model (Ollama needs an embedding model name)");
  EXPECT_EQ(status["by"], "words");
}

// The steps build on each other in one store: a check added in the middle inherits the provider,
// typed model and keys set so far.
TEST_F(StatusTest, CloudProvidersFallBackToTheLocalModelWithANote) {
  Set("model.provider", "openai");
  EmbedChoice choice = Choose(store(), settings_);
  EXPECT_EQ(choice.provider, "ollama");
  EXPECT_EQ(choice.note,
            "OpenAI's text-embedding-3-small is not measured yet; type it as the embedding model "
            "to use it, until then the local one is used");

  Set("model.provider", "gemini");
  choice = Choose(store(), settings_);
  EXPECT_EQ(choice.provider, "ollama");  // no key: the local model, silently
  EXPECT_EQ(choice.note, "");

  // The key is stored under the endpoint KeyEndpoint gives for the provider; with it in place the
  // choice moves from the local model to gemini.
  store::SetApiKey(store(), "gemini", llm::KeyEndpoint("gemini", ""), "g-key");
  choice = Choose(store(), settings_);
  EXPECT_EQ(choice.provider, "gemini");
  EXPECT_EQ(choice.model, "gemini-embedding-001");
  // True while the model follows from the provider, false once a model is typed, as the OpenAI
  // step below shows.
  EXPECT_TRUE(choice.auto_);
  EXPECT_EQ(choice.api_key, "g-key");

  Set("model.provider", "openai");
  // Typing the model lifts the "not measured yet" fallback, so the note now names the next
  // obstacle, the absent key.
  Set("model.embed_model", "text-embedding-3-small");
  EXPECT_EQ(Choose(store(), settings_).note,
            "OpenAI needs its API key for embeddings: the local one is used");
  store::SetApiKey(store(), "openai", llm::KeyEndpoint("openai", ""), "o-key");
  choice = Choose(store(), settings_);
  EXPECT_EQ(choice.provider, "openai");
  EXPECT_FALSE(choice.auto_);

  Set("model.provider", "anthropic");
  EXPECT_EQ(Choose(store(), settings_).note,
            "Anthropic has no embedding model: the local one is used");
  Set("model.embed_model", "nomic-embed-text");  // the settings file's model is not typed
  Set("model.provider", "openai");
  // OpenAI's key is still stored from above, so it is the model name alone that leads back to the
  // local provider.
  EXPECT_EQ(Choose(store(), settings_).provider, "ollama");
}

// With no provider the endpoint is a pair of empty strings and not an error. Loopback hosts count
// as this computer with or without a port, and so does an empty address.
TEST_F(StatusTest, EndpointAndLocalWhere) {
  EXPECT_EQ(learner_->EmbeddingEndpoint(ctx_),
            (std::pair<std::string, std::string>{"ollama", "http://127.0.0.1:11434"}));
  Set("model.provider", "none");
  EXPECT_EQ(learner_->EmbeddingEndpoint(ctx_), (std::pair<std::string, std::string>{}));
  for (const char* here : {"http://127.0.0.1:11434", "http://localhost", "http://[::1]:8080", ""}) {
    EXPECT_EQ(LocalWhere(here), "this computer") << here;
  }
  EXPECT_EQ(LocalWhere("http://192.168.1.9:11434"), "your network");
}

}  // namespace
}  // namespace ks::learn
