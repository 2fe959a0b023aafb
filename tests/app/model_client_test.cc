/*
 * Checks which client ModelSelection::Model builds from the stored settings and API keys, and
 * which coded error it throws when it refuses. The fixture ties one ModelSelection to a store in a
 * temporary directory. Tests then change the stored settings, or install a factory for a program's
 * own model, and ask the same object again, so each answer has to follow the settings as they
 * stand at that call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/model_status.h"
#include "errcodes/error.h"
#include "llm/model.h"
#include "settings/settings.h"
#include "store/api_keys.h"
#include "store/store.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::app {
namespace {

// A model the program puts in place of the configured one.
class ProgramModel : public llm::Provider {
 public:
  // The tests read only the two names, so an empty response is enough.
  llm::Response Complete(const Context&, const llm::Request&) const override { return {}; }
  std::string Model() const override { return "program-model"; }
  std::string Name() const override { return "program"; }
};

class ModelClientTest : public ::testing::Test {
 protected:
  // No model server is started for this fixture, so building a client has to succeed without one
  // answering.
  ModelClientTest()
      : vault_(vault::Vault::New(std::string(32, 'k'))),
        store_(store::Store::Open(dir_ / "app.db", &vault_)),
        cfg_(settings::Parse({{"KS_DATA_DIR", dir_.path().string()},
                              {"KS_OLLAMA_URL", "http://127.0.0.1:11434"},
                              {"KS_MODEL", "qwen3-coder-next"}})),
        models_(*store_, cfg_, slog::Logger()) {}

  ks::testing::TempDir dir_;
  // Members are built in the order they are declared: the store takes the vault's address, and
  // models_ takes the store and the settings, so it comes last.
  vault::Vault vault_;
  std::unique_ptr<store::Store> store_;
  settings::Settings cfg_;
  ModelSelection models_;
};

TEST_F(ModelClientTest, BuildsTheStoredChoiceOrRefusesWithItsCode) {
  struct Key {
    std::string provider, address, key;
  };
  struct Case {
    std::string name;
    std::string provider, base_url, model;
    // A key is stored with the address it belongs to, and the azure rows show that it counts only
    // when that address equals the stored base_url.
    std::optional<Key> key;
    std::string want_provider;  // the built client's name; empty when a refusal is wanted
    std::string want_model;
    // Rows that want a client leave these empty, so an unexpected refusal fails on its id.
    std::string want_code, want_detail;
  } const cases[] = {
      {"defaults give the local server", "", "", "", {}, "ollama", "qwen3-coder-next"},
      {"trimmed stored choice",
       " lm_studio ",
       " http://127.0.0.1:1234 ",
       " gemma ",
       {},
       "lm_studio",
       "gemma"},
      {"switched off",
       "none",
       "",
       "",
       {},
       "",
       "",
       "KS3-4004",
       "no AI model is chosen (Admin → AI model), so only the questions the built-in reader "
       "reads are answered"},
      {"unknown provider", "nope", "", "", {}, "", "", "KS3-4002", "unknown provider nope"},
      {"cloud without a key",
       "openai",
       "",
       "gpt-4o",
       {},
       "",
       "",
       "KS3-4003",
       "OpenAI needs an API key (Admin → AI model)"},
      {"cloud key at its public address; the stored address is ignored", "openai",
       "https://elsewhere.example", "gpt-4o", Key{"openai", "https://api.openai.com", "sk-test"},
       "openai", "gpt-4o"},
      // A cloud provider with no stored address never borrows the local server's, so a key
      // saved for the local address is not sent anywhere.
      {"no stored address for a cloud provider", "azure", "", "prod",
       Key{"azure", "http://127.0.0.1:11434", "az-key"}, "", "", "KS3-4003",
       "Azure OpenAI needs an API key (Admin → AI model)"},
      {"key saved for another address", "azure", "https://b.example", "prod",
       Key{"azure", "https://a.example", "az-key"}, "", "", "KS3-4003",
       "Azure OpenAI needs an API key (Admin → AI model)"},
      {"key at the stored address", "azure", "https://a.example", "prod",
       Key{"azure", "https://a.example", "az-key"}, "azure", "prod"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_->SetSetting("model.provider", c.provider, "admin");
    store_->SetSetting("model.base_url", c.base_url, "admin");
    store_->SetSetting("model.model", c.model, "admin");
    if (c.key) {
      store::SetApiKey(*store_, c.key->provider, c.key->address, c.key->key);
    } else {
      // Stored keys outlive an iteration, so a row without a key revokes them and does not depend
      // on its place in the table.
      for (const char* provider : {"openai", "azure"}) store::RevokeApiKey(*store_, provider);
    }
    try {
      std::unique_ptr<llm::Provider> model = models_.Model(Context());
      ASSERT_NE(model, nullptr);
      // This also catches a client built where a refusal was wanted: its name is compared with an
      // empty want_provider and the row fails.
      EXPECT_EQ(model->Name(), c.want_provider);
      EXPECT_EQ(model->Model(), c.want_model);
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), c.want_code) << e.what();
      EXPECT_EQ(e.detail(), c.want_detail);
    }
  }
}

TEST_F(ModelClientTest, SettingsModelAccessRefusesKeepTheirReason) {
  store_->SetSetting("model.provider", "ollama", "admin");
  store_->SetSetting("model.base_url", "not a url", "admin");
  try {
    models_.Model(Context());
    // Without this line the test would pass unnoticed if Model returned instead of throwing.
    ADD_FAILURE() << "built a client for an address that does not parse";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), "KS3-4002");
    // The code is the same as for an unknown provider, so the attached cause is what still tells
    // why the address was rejected.
    EXPECT_NE(e.cause(), nullptr);
  }
}

TEST_F(ModelClientTest, ProgramModelStandsInUntilRemoved) {
  store_->SetSetting("model.provider", "openai", "admin");  // no key: unusable on its own
  // The factory takes the place of the stored choice, so the missing OpenAI key no longer matters
  // to Model or to Status.
  models_.SetModel([](const Context&) { return std::make_unique<ProgramModel>(); });
  EXPECT_EQ(models_.Model(Context())->Name(), "program");
  EXPECT_EQ(models_.Status(Context()).state, "ready");

  // An empty function removes the program's model and the stored choice counts again, so the
  // missing key shows at once.
  models_.SetModel(nullptr);
  EXPECT_THROW(models_.Model(Context()), Error);
  EXPECT_EQ(models_.Status(Context()).state, "needs_key");

  // Switching the model off wins over a program model.
  models_.SetModel([](const Context&) { return std::make_unique<ProgramModel>(); });
  store_->SetSetting("model.provider", "none", "admin");
  try {
    models_.Model(Context());
    ADD_FAILURE() << "a program model was used while the model is switched off";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), "KS3-4004");
  }
}

}  // namespace
}  // namespace ks::app
