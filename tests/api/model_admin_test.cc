// The administrators' AI model page over a real application object and a fake model server:
// saving and testing a configuration, the key bound to its address, the sentences shown for a
// refused key, and that a typed key never comes back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "api/sources_fixture.h"
#include "store/api_keys.h"
#include "support/model_server/fake_model_server.h"

namespace ks::api {
namespace {

using ::ks::testing::FakeModelServer;
using SourceReply = source_testing::Reply;

// Sends the administrator's model requests and compares the reply with what ended up in the
// settings and the audit log. Save and Test take the same JSON body, but Test tries the
// configuration without storing it. The fake server model_ plays the provider: its address goes in
// as base_url, and its answers are set with Always before the request that needs them. Where a key
// is typed, the tests also look for it in the reply and the audit entry, where it must not appear.
class ModelAdminTest : public source_testing::SourcesApiTest {
 protected:
  SourceReply Save(const nlohmann::json& body) {
    return Send("PUT", "/api/admin/model", admin_, body.dump());
  }
  SourceReply Test(const nlohmann::json& body) {
    return Send("POST", "/api/admin/model/test", admin_, body.dump());
  }
  // The fallback "<absent>" tells a setting that was never written from one stored as empty text.
  std::string Stored(const std::string& key) { return app_->store().Setting(key, "<absent>"); }
  // Gives the newest entry for the action as its target, a blank and its detail. The coalesce is
  // needed because joining text with NULL gives NULL in SQL, which would lose the target too.
  std::string LastAudit(std::string_view action) {
    return app_->store().Read([&](store::Conn& conn) {
      return conn
          .QueryText(
              "SELECT target || ' ' || coalesce(detail, '') FROM audit WHERE action = ? ORDER BY "
              "id DESC"
              " LIMIT 1",
              action)
          .value_or("<none>");
    });
  }

  FakeModelServer model_;
};

TEST_F(ModelAdminTest, LocalServerSavesAndTests) {
  // The test uses both answers: the list of models decides model_found, and the chat answer
  // becomes reply, with the blanks of " OK " trimmed.
  model_.Always("/v1/models", {.body = R"({"data":[{"id":"qwen2.5-7b"},{"id":"text-embed"}]})"});
  model_.Always("/v1/chat/completions", {.body = FakeModelServer::OpenAIChat(" OK ")});
  // The address is typed with a blank on either side; the stored value further down must equal it
  // without them.
  const nlohmann::json body = {
      {"provider", "lm_studio"}, {"base_url", " " + model_.url() + " "}, {"model", "qwen2.5-7b"}};

  SourceReply test = Test(body);
  ASSERT_EQ(test.status, 200) << test.body;
  EXPECT_EQ(test.json["ok"], true) << test.body;
  EXPECT_EQ(test.json["detail"], "Connected to LM Studio.");
  EXPECT_EQ(test.json["model_found"], true);
  EXPECT_EQ(test.json["reply"], "OK");
  EXPECT_EQ(Stored("model.provider"), "<absent>") << "a test stores nothing";
  EXPECT_EQ(LastAudit("model.test"), R"(LM Studio {"ok":true,"model":"qwen2.5-7b"})");

  SourceReply saved = Save(body);
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(Stored("model.provider"), "lm_studio");
  EXPECT_EQ(Stored("model.base_url"), model_.url());
  EXPECT_EQ(saved.json["current"]["model"], "qwen2.5-7b");
  EXPECT_EQ(saved.json["status"]["state"], "ready") << saved.json["status"];
  EXPECT_EQ(saved.json["providers"].size(), 7u);
}

TEST_F(ModelAdminTest, RefusedSavesStoreNothing) {
  struct Case {
    nlohmann::json body;
    std::string code, detail;
  };
  // An empty detail means that the code alone is compared. The last case has a member the endpoint
  // does not know, which is refused as a bad body and not as a bad model setting.
  const Case cases[] = {
      {{{"provider", "skynet"}}, "KS3-4002", "unknown provider skynet"},
      {{{"provider", "openai"}, {"model", "gpt-4o"}}, "KS3-4003", "OpenAI needs an API key"},
      {{{"provider", "lm_studio"}, {"base_url", model_.url()}, {"api_key", "sk-local"}},
       "KS3-4002",
       "LM Studio runs on your own computers and takes no API key"},
      {{{"provider", "lm_studio"}, {"colour", "red"}}, "KS3-5002", ""},
  };
  for (const Case& c : cases) {
    SourceReply reply = Save(c.body);
    EXPECT_EQ(reply.Code(), c.code) << c.body;
    if (!c.detail.empty()) {
      EXPECT_EQ(reply.Detail(), c.detail) << c.body;
    }
  }
  // Checked once after the loop: if one of the refused saves had stored its provider or key, it
  // would still be there.
  EXPECT_EQ(Stored("model.provider"), "<absent>");
  EXPECT_TRUE(store::ApiKeys(app_->store()).empty());
}

TEST_F(ModelAdminTest, KeyTypedForAnotherAddressMustBeEnteredAgain) {
  // Kept because body is changed further down, and the last check needs the address that was saved
  // first.
  const std::string first = model_.url();
  nlohmann::json body = {{"provider", "azure"},
                         {"base_url", first},
                         {"model", "gpt-4o-prod"},
                         {"api_version", "2024-10-21"},
                         {"api_key", "azure-secret-key-1234"}};
  SourceReply saved = Save(body);
  ASSERT_EQ(saved.status, 200) << saved.body;
  // The page may say that a key is stored, as key_stored does below, but it must not send the key
  // back.
  EXPECT_EQ(saved.body.find("azure-secret-key-1234"), std::string::npos);
  EXPECT_EQ(LastAudit("model.save").find("azure-secret-key-1234"), std::string::npos);
  EXPECT_EQ(saved.json["providers"][5]["id"], "azure");
  EXPECT_EQ(saved.json["providers"][5]["key_stored"], true);

  // Leaving the key out means keeping the stored one, which works as long as the address stays the
  // same.
  body.erase("api_key");
  EXPECT_EQ(Save(body).status, 200) << "the stored key opens at the same address";

  // With a new address and no key, the stored key would go to a server it was not typed for. The
  // save is refused, the reply names the field to fill in, and the old address stays.
  body["base_url"] = "http://127.0.0.1:9/";
  SourceReply moved = Save(body);
  EXPECT_EQ(moved.Code(), "KS3-4003");
  EXPECT_EQ(moved.Detail(), "the stored API key was typed for another address: enter it again");
  EXPECT_EQ(moved.json["error"]["extra"]["field"], "api_key") << moved.body;
  EXPECT_EQ(Stored("model.base_url"), first);
}

TEST_F(ModelAdminTest, RefusedKeyGivesTheKeySentence) {
  // The model name is part of the path here, so the fake server gives its 401 only if the address
  // is put together from base_url and model.
  model_.Always("/openai/deployments/gpt-4o-prod/chat/completions",
                {.status = 401, .body = R"({"error":{"code":"401","message":"Access denied"}})"});
  SourceReply test = Test({{"provider", "azure"},
                           {"base_url", model_.url()},
                           {"model", "gpt-4o-prod"},
                           {"api_version", "2024-10-21"},
                           {"api_key", "azure-wrong-key-9876"}});
  // The test request itself succeeds with 200; the provider's refusal is reported inside it as ok
  // false with a sentence to show.
  ASSERT_EQ(test.status, 200) << test.body;
  EXPECT_EQ(test.json["ok"], false);
  EXPECT_EQ(test.json["detail"],
            "Azure OpenAI did not accept the API key. Check that it was copied whole and is still "
            "active.");
  EXPECT_EQ(test.body.find("azure-wrong-key-9876"), std::string::npos);
  EXPECT_EQ(LastAudit("model.test").find("azure-wrong-key-9876"), std::string::npos);
}

TEST_F(ModelAdminTest, SilentLocalServerIsNamed) {
  SourceReply test =
      Test({{"provider", "ollama"}, {"base_url", "http://127.0.0.1:9"}, {"model", "x"}});
  ASSERT_EQ(test.status, 200) << test.body;
  EXPECT_EQ(test.json["ok"], false);
  EXPECT_EQ(test.json["detail"],
            "Ollama is not answering at that address. Check that it is running and the address "
            "is right, or that the model is installed.");
  // Unlike the entry of a successful test, this one does not name the model.
  EXPECT_EQ(LastAudit("model.test"), R"(Ollama {"ok":false})");
}

TEST_F(ModelAdminTest, NoModelRemembersThePreviousProvider) {
  model_.Always("/api/tags", {.body = R"({"models":[]})"});
  ASSERT_EQ(Save({{"provider", "lm_studio"}, {"base_url", model_.url()}, {"model", "m"}}).status,
            200);
  SourceReply none = Save({{"provider", "none"}});
  ASSERT_EQ(none.status, 200) << none.body;
  EXPECT_EQ(none.json["none"]["on"], true);
  EXPECT_EQ(none.json["none"]["previous"], "lm_studio");
  EXPECT_EQ(LastAudit("model.save"), R"(No AI model {"provider":"none"})");
  // Saving none a second time must not overwrite the remembered provider with none itself, or the
  // way back to lm_studio would be lost.
  ASSERT_EQ(Save({{"provider", "none"}}).status, 200);
  EXPECT_EQ(Stored("model.previous_provider"), "lm_studio") << "none is never remembered";
  EXPECT_EQ(Test({{"provider", "none"}}).json["ok"], true);
}

TEST_F(ModelAdminTest, KeyRemoval) {
  // Written straight to the store, so the removal is tested without a save and a model server.
  store::SetApiKey(app_->store(), "openai", "https://api.openai.com", "sk-test-abcdef123456");
  SourceReply removed = Send("DELETE", "/api/admin/model/keys/openai", admin_);
  ASSERT_EQ(removed.status, 200) << removed.body;
  EXPECT_EQ(removed.json["providers"][2]["key_stored"], false);
  EXPECT_TRUE(store::ApiKeys(app_->store()).empty());
  // The audit entry uses the provider's display name, not the id from the path, and has an empty
  // object as its detail.
  EXPECT_EQ(LastAudit("model.key_remove"), "OpenAI {}");
  SourceReply unknown = Send("DELETE", "/api/admin/model/keys/skynet", admin_);
  EXPECT_EQ(unknown.Code(), "KS3-4002");
  EXPECT_EQ(unknown.Detail(), "unknown provider skynet");
}

}  // namespace
}  // namespace ks::api
