/*
 * Covers the table of language model providers and the New factory, which turns settings into a
 * Provider or throws InvalidSettings. Info and New look providers up by id, while CloudByLabel
 * goes by the display label, so the two kinds of name cannot be swapped. Refused settings are
 * compared by their full message, and accepted ones by what the finished provider reports. The
 * last test covers the purpose text carried in a Context.
 */
#include "llm/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "llm/cloud_chat.h"
#include "llm/errors.h"
#include "llm/factory.h"
#include "llm/ollama.h"
#include "test_kit.h"

namespace ks::llm {
namespace {

using testing::ErrorOf;

TEST(CatalogueTest, SevenProvidersInOrder) {
  std::vector<std::string> ids;
  for (const ProviderInfo& info : Catalogue()) ids.push_back(info.id);
  EXPECT_THAT(ids, ::testing::ElementsAre("ollama", "lm_studio", "openai", "anthropic", "gemini",
                                          "azure", "mistral"));
  // Ids are matched exactly, so the label "OpenAI" does not find "openai".
  EXPECT_EQ(Info("OpenAI"), nullptr);
  ASSERT_NE(Info("azure"), nullptr);
  EXPECT_EQ(Info("azure")->label, "Azure OpenAI");
  // For OpenAI the given proxy address is ignored in favour of the public one. Azure has an
  // address per resource, so there the given one is returned.
  EXPECT_EQ(KeyEndpoint("openai", "https://proxy.example"), "https://api.openai.com");
  EXPECT_EQ(KeyEndpoint("azure", "https://r.example"), "https://r.example");
  EXPECT_EQ(PublicEndpoint("ollama"), "");
}

// The id "azure" and an unknown label both count as not cloud, so a caller that passes an id by
// mistake gets false rather than an error.
TEST(CatalogueTest, CloudByDisplayLabel) {
  const std::pair<std::string, bool> cases[] = {
      {"Azure OpenAI", true}, {"Google Gemini", true}, {"LM Studio", false},
      {"Ollama", false},      {"azure", false},        {"Someone Else", false},
  };
  for (const auto& [label, cloud] : cases) EXPECT_EQ(CloudByLabel(label), cloud) << label;
}

// A model or key made of spaces counts as missing. LM Studio is refused here for its address
// alone; its empty model is accepted in the next test.
TEST(NewTest, RefusedSettings) {
  struct Case {
    std::string provider, base_url, model, key, version, expected;
  };
  const Case cases[] = {
      {"OpenAI", "", "gpt-5", "k", "", "invalid model settings: unknown provider \"OpenAI\""},
      {"ollama", "", "llama", "", "", "invalid model settings: Ollama needs a base url"},
      {"ollama", "http://127.0.0.1:11434", " ", "", "",
       "invalid model settings: Ollama needs a model"},
      {"lm_studio", "", "", "", "", "invalid model settings: LM Studio needs a base url"},
      {"azure", "https://r.example", "", "k", "",
       "invalid model settings: Azure OpenAI needs a deployment name"},
      {"azure", "", "dep", "k", "", "invalid model settings: Azure OpenAI needs a resource url"},
      {"openai", "", "gpt-5", "  ", "", "invalid model settings: OpenAI needs an API key"},
      {"azure", "https://r.example", "dep", "k", "2024&x=1",
       "invalid model settings: \"2024&x=1\" is not an API version"},
      {"openai", "ftp://api.example", "gpt-5", "k", "",
       "invalid model settings: \"ftp://api.example\" is not an http:// or https:// address"},
      {"ollama", "localhost:11434", "m", "", "",
       "invalid model settings: \"localhost:11434\" is not an http:// or https:// address"},
      {"ollama", "http://user:pw@127.0.0.1:11434", "m", "", "",
       "invalid model settings: the address must not contain a user name, password or query "
       "string"},
      {"openai", "https://api.example/v1?x=1", "gpt-5", "k", "",
       "invalid model settings: the address must not contain a user name, password or query "
       "string"},
      // A cloud key never travels unencrypted beyond this machine.
      {"openai", "http://api.example.com", "gpt-5", "k", "",
       "invalid model settings: \"http://api.example.com\" must be an https:// address: an API "
       "key is never sent unencrypted"},
      {"azure", "http://10.0.0.5", "dep", "k", "",
       "invalid model settings: \"http://10.0.0.5\" must be an https:// address: an API key is "
       "never sent unencrypted"},
  };
  for (const Case& c : cases) {
    try {
      New(c.provider, c.base_url, c.model, c.key, c.version);
      // Reached only if New did not throw. An exception of another type is not caught below and
      // fails the whole test at that row.
      ADD_FAILURE() << c.expected << ": accepted";
    } catch (const InvalidSettings& e) {
      EXPECT_EQ(e.what(), c.expected);
    }
  }
}

TEST(NewTest, AcceptedSettings) {
  struct Case {
    std::string provider, base_url, model, key, version;
    std::string name, model_id, address;
    bool cloud;
  };
  const Case cases[] = {
      {"openai", "", "gpt-5", "k", "", "openai", "gpt-5", "https://api.openai.com", true},
      {"openai", " https://proxy.example/base// ", "gpt-5", "k", "", "openai", "gpt-5",
       "https://proxy.example/base", true},
      {"openai", "http://127.0.0.1:8080", "gpt-5", "k", "", "openai", "gpt-5",
       "http://127.0.0.1:8080", true},
      {"mistral", "http://localhost:9", "m", "k", "", "mistral", "m", "http://localhost:9", true},
      {"anthropic", "http://[::1]:9", "c", "k", "", "anthropic", "c", "http://[::1]:9", true},
      {"lm_studio", "http://192.168.1.20:1234/", "", "", "", "lm_studio", "",
       "http://192.168.1.20:1234", false},
      {"gemini", "", "models/gemini-2.5-pro", "k", "", "gemini", "gemini-2.5-pro",
       "https://generativelanguage.googleapis.com", true},
      {"azure", "https://r.example", "dep", "k", "", "azure", "dep", "https://r.example", true},
      {"ollama", "http://127.0.0.1:11434", "qwen", "dropped", "", "ollama", "qwen", "", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Provider> provider = New(c.provider, c.base_url, c.model, c.key, c.version);
    EXPECT_EQ(provider->Name(), c.name);
    EXPECT_EQ(provider->Model(), c.model_id) << c.provider;
    EXPECT_EQ(Cloud(provider.get()), c.cloud) << c.provider;
    // The address can be read only from a CloudChat; for a provider of another class this check is
    // skipped and the row's address goes unused.
    if (const auto* cloud = dynamic_cast<const CloudChat*>(provider.get())) {
      EXPECT_EQ(cloud->settings().base_url, c.address) << c.provider;
    }
  }
  auto azure = New("azure", "https://r.example", "dep", "k", "");
  // An empty version setting falls back to this default. The cast to a reference throws if the
  // provider has the wrong class, so it cannot be skipped silently.
  EXPECT_EQ(dynamic_cast<const CloudChat&>(*azure).settings().api_version, "2024-10-21");
  // A null provider is accepted and counts as not cloud.
  EXPECT_FALSE(Cloud(nullptr));
}

// A context without a purpose reads as an empty string, not as an error.
TEST(PurposeTest, TravelsInTheContext) {
  EXPECT_EQ(PurposeOf(Context()), "");
  EXPECT_EQ(PurposeOf(WithPurpose(Context(), "read the question")), "read the question");
}

}  // namespace
}  // namespace ks::llm
