/*
 * Checks the state, wording and timestamps that ModelSelection::Status reports. A loopback server
 * plays the local model server and answers every request with reply_, and a fake clock moves only
 * when a test advances it. Tests set reply_ or the stored settings, call Status, and use the
 * server's request count to tell a fresh check from a remembered one. Failures are looked at from
 * both sides, from the status's own check and from a client whose call failed.
 */
#include "app/model_status.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "llm/errors.h"
#include "settings/settings.h"
#include "store/api_keys.h"
#include "store/store.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::app {
namespace {

namespace http = boost::beast::http;

class ModelStatusTest : public ::testing::Test {
 protected:
  ModelStatusTest()
      : vault_(vault::Vault::New(std::string(32, 'k'))),
        store_(store::Store::Open(dir_ / "app.db", &vault_)),
        server_([this](const ks::testing::HttpRequest& request) {
          ks::testing::HttpResponse response{http::status::ok, request.version()};
          response.body() = reply_;
          response.prepare_payload();
          return response;
        }),
        cfg_(settings::Parse(
            {{"KS_DATA_DIR", dir_.path().string()},
             {"KS_OLLAMA_URL", "http://127.0.0.1:" + std::to_string(server_.port())},
             {"KS_MODEL", "qwen3-coder-next"}})),
        models_(*store_, cfg_, slog::Logger(), ListLocalModels, clock_) {}

  ks::testing::TempDir dir_;
  vault::Vault vault_;
  std::unique_ptr<store::Store> store_;
  // Read by the server's handler at each request, so a test can change it after construction. It
  // is declared before server_, so it exists before the first request and outlives the server.
  std::string reply_ = R"({"models":[{"name":"qwen3-coder-next:latest"}]})";
  ks::testing::LoopbackHttpServer server_;
  // Built after server_, because the model server's URL contains the port that server was given.
  settings::Settings cfg_;
  FakeClock clock_;
  ModelSelection models_;
};

TEST_F(ModelStatusTest, LocalServerIsAskedAtMostOnceAMinute) {
  ModelStatus first = models_.Status(Context());
  EXPECT_EQ(first.state, "ready") << first.detail;  // the name without ":latest" is found
  EXPECT_EQ(first.text, "Ollama qwen3-coder-next, answering");
  EXPECT_TRUE(first.checked);
  clock_.Advance(absl::Seconds(30));
  // At 30 seconds the earlier finding is returned with its old time, and the count stays at 1.
  EXPECT_EQ(models_.Status(Context()).checked_at, first.checked_at);
  EXPECT_EQ(server_.request_count(), 1);
  // 30 + 31 makes 61 seconds since the first check, just over the minute, so the server is asked
  // again.
  clock_.Advance(absl::Seconds(31));
  models_.Status(Context());
  EXPECT_EQ(server_.request_count(), 2);
}

TEST_F(ModelStatusTest, MissingModelIsNotInstalled) {
  // Set before the first Status call, so no earlier finding is remembered. The server does answer,
  // which is what separates this state from "unreachable".
  reply_ = R"({"models":[{"name":"llama3:latest"}]})";
  ModelStatus status = models_.Status(Context());
  EXPECT_EQ(status.state, "not_installed");
  EXPECT_EQ(status.detail,
            "Ollama answers, but the model qwen3-coder-next is not installed (ollama pull "
            "qwen3-coder-next)");
  EXPECT_EQ(status.text, status.detail);
}

TEST_F(ModelStatusTest, ALastingFailureKeepsItsSince) {
  // Relies on nothing listening on port 1 of the loopback address.
  store_->SetSetting("model.base_url", "http://127.0.0.1:1", "admin");
  ModelStatus first = models_.Status(Context());
  EXPECT_EQ(first.state, "unreachable");
  EXPECT_EQ(first.detail, "Ollama is not answering at http://127.0.0.1:1");
  ASSERT_TRUE(first.since.has_value());
  // Five minutes is well past the one-minute limit on checks, yet since must stay at the first
  // failure and not move to the latest.
  clock_.Advance(absl::Minutes(5));
  ModelStatus later = models_.Status(Context());
  EXPECT_EQ(later.since, first.since);
  // The clock does not move here, so the new state can only come from the changed address.
  store_->SetSetting("model.base_url", "ftp://127.0.0.1:1", "admin");
  ModelStatus invalid = models_.Status(Context());
  EXPECT_EQ(invalid.state, "invalid");
  EXPECT_EQ(invalid.detail, "\"ftp://127.0.0.1:1\" is not an http:// or https:// address");
  EXPECT_EQ(invalid.since, clock_.Now());  // other settings start afresh
}

TEST_F(ModelStatusTest, ProvidersWithoutAServerToAsk) {
  struct Case {
    std::string provider, base_url, state;
    bool with_key;
  };
  // The clock stands still through all the rows, so the status must follow each change at once.
  // The second and third rows differ only in the key, and that alone turns "needs_key" into
  // "ready".
  for (const Case& c :
       std::vector<Case>{{" none ", "", "none", false},
                         {"openai", "https://elsewhere.example", "needs_key", false},
                         {"openai", "https://elsewhere.example", "ready", true},
                         // No stored address: a key is never looked up elsewhere.
                         {"azure", "", "needs_key", true},
                         {"azure", "https://res.example", "ready", true},
                         {"nosuch", "", "invalid", false}}) {
    store_->SetSetting("model.provider", c.provider, "admin");
    store_->SetSetting("model.base_url", c.base_url, "admin");
    // All rows use one store, so keys saved by an earlier row are removed first.
    store::RevokeApiKey(*store_, "openai");
    store::RevokeApiKey(*store_, "azure");
    if (c.with_key) {
      // OpenAI's key is filed under its public address whatever base_url says; the other
      // providers' keys go with the stored address.
      const std::string address = c.provider == "openai" ? "https://api.openai.com" : c.base_url;
      if (!address.empty()) store::SetApiKey(*store_, c.provider, address, "sk-test-key");
      if (address.empty()) {
        // A key saved for the local model server's address must not be used for Azure.
        store::SetApiKey(*store_, "azure", cfg_.ollama_url, "sk-test-key");
      }
    }
    ModelStatus status = models_.Status(Context());
    EXPECT_EQ(status.state, c.state) << c.provider << " " << c.base_url;
    EXPECT_FALSE(status.checked) << c.provider;
  }
  // The local server was up the whole time, so zero requests shows that no row led to a check of
  // it.
  EXPECT_EQ(server_.request_count(), 0);
  store_->SetSetting("model.provider", " none ", "admin");
  EXPECT_TRUE(models_.NoModel());
}

// A cloud model is never contacted by the status itself, so a call that could not reach it is
// what tells the administrators why questions get the no-model help.
TEST_F(ModelStatusTest, ACallThatCannotReachTheModelShowsInTheStatus) {
  const std::string closed = "http://127.0.0.1:1";
  store_->SetSetting("model.provider", "azure", "admin");
  store_->SetSetting("model.base_url", closed, "admin");
  store::SetApiKey(*store_, "azure", closed, "sk-test-key");
  // Having a key and an address is enough for "ready"; the closed port has not been tried yet.
  ASSERT_EQ(models_.Status(Context()).state, "ready");

  const std::unique_ptr<llm::Provider> client = models_.Model(Context());
  // The failed call changes what Status says, although the client is a separate object and the
  // clock has not moved: the failure finds its way back to models_.
  EXPECT_THROW(client->Complete(Context(), {.messages = {{"user", "hello"}}, .max_tokens = 5}),
               llm::Unavailable);
  const ModelStatus failing = models_.Status(Context());
  EXPECT_EQ(failing.state, "unreachable");
  EXPECT_NE(failing.detail.find("127.0.0.1"), std::string::npos) << failing.detail;
  EXPECT_EQ(failing.text, failing.detail);
  EXPECT_EQ(failing.since, clock_.Now());

  // Other settings start afresh.
  store_->SetSetting("model.base_url", "https://res.example", "admin");
  store::SetApiKey(*store_, "azure", "https://res.example", "sk-test-key");
  EXPECT_EQ(models_.Status(Context()).state, "ready");
}

TEST(ModelNames, LatestSuffix) {
  struct Case {
    std::vector<std::string> names;
    std::string wanted;
    bool found;
  };
  // A name matches when the two are equal or differ only by ":latest" on either side. Other tags
  // and other letter case do not match, and an empty wanted name matches a bare ":latest" by the
  // same rule.
  for (const Case& c : std::vector<Case>{{{"m:latest"}, "m", true},
                                         {{"m"}, "m:latest", true},
                                         {{"M"}, "m", false},
                                         {{"m:7b"}, "m", false},
                                         {{":latest"}, "", true}}) {
    EXPECT_EQ(HasModelName(c.names, c.wanted), c.found) << c.wanted;
  }
}

}  // namespace
}  // namespace ks::app
