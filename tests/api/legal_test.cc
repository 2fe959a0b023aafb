// The terms: acceptance, the state the web client reads, and the public pages.
#include "legal/legal.h"

#include <gtest/gtest.h>

#include "api/api_fixture.h"
#include "store/sessions.h"

namespace ks::api {
namespace {

using testing::ApiTest;
using testing::Reply;

// Follows the terms from refusal to acceptance through POST /api/legal/accept, and reads the
// resulting state from the legal part of GET /api/me. CurrentVersions builds the body an
// up-to-date page would send, taken from legal::Versions so that the tests keep working when a
// document changes; the refused bodies are small alterations of it. Acceptances are kept as
// settings, one per user on the server and one for the whole installation on the desktop, and some
// tests write or read those settings directly. The last test covers the public pages, which need
// no session.
nlohmann::json CurrentVersions() {
  nlohmann::json versions = nlohmann::json::object();
  for (const auto& [id, version] : legal::Versions()) versions[id] = version;
  return versions;
}

TEST_F(ApiTest, AcceptanceNeedsExactlyTheCurrentVersions) {
  store::User ann = AddUser("ann");
  std::string token = SignIn("ann");
  // The set of documents must match as well as each version: one too many, one too few and one
  // outdated version are all refused with the same text.
  nlohmann::json extra = CurrentVersions();
  extra["cookies"] = "1.0";
  nlohmann::json missing = CurrentVersions();
  missing.erase("privacy");
  nlohmann::json changed = CurrentVersions();
  changed["terms"] = "0.1";
  const std::string kChanged =
      "the documents have changed since the page was opened: reload it and read them again";
  // A body without "agree" is treated like one with false, and every row here is answered with
  // 400.
  const std::pair<nlohmann::json, std::string> refused[] = {
      {{{"agree", false}, {"versions", CurrentVersions()}}, "tick the box to agree first"},
      {{{"versions", CurrentVersions()}}, "tick the box to agree first"},
      {{{"agree", true}, {"versions", extra}}, kChanged},
      {{{"agree", true}, {"versions", missing}}, kChanged},
      {{{"agree", true}, {"versions", changed}}, kChanged},
  };
  for (const auto& [body, detail] : refused) {
    Reply reply = Post("/api/legal/accept", body, {.cookie = token});
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.Json()["error"]["detail"], detail) << body;
  }
  // None of the refused attempts may have recorded anything, so the terms are still required.
  EXPECT_TRUE(
      Send("GET", "/api/me", {}, {.cookie = token}).Json()["legal"]["required"].get<bool>());
  // The same route answers 200 after the acceptance below, which shows that the terms were the
  // only obstacle.
  EXPECT_EQ(Send("GET", "/api/me/mfa", {}, {.cookie = token}).Code(), "KS3-1019");

  Reply ok = Post("/api/legal/accept", {{"agree", true}, {"versions", CurrentVersions()}},
                  {.cookie = token});
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.Json()["acceptance"]["scope"], "user");
  EXPECT_EQ(ok.Json()["acceptance"]["user_id"], ann.id);
  nlohmann::json legal = Send("GET", "/api/me", {}, {.cookie = token}).Json()["legal"];
  EXPECT_FALSE(legal["required"].get<bool>());
  EXPECT_EQ(legal["accepted_by"], "ann");
  EXPECT_EQ(Send("GET", "/api/me/mfa", {}, {.cookie = token}).status, 200);
  // Five refusals and one success leave a single audit row: only a recorded acceptance is audited.
  EXPECT_EQ(
      QueryInt("SELECT count(*) FROM audit WHERE action = 'legal.accept' AND target = 'user'"), 1);
}

TEST_F(ApiTest, AnOlderAcceptanceAsksAgainButIsStillReported) {
  store::User ann = AddUser("ann");
  std::string token = SignIn("ann");
  // Written straight into the setting, since the route accepts only the current versions and could
  // not produce an old acceptance.
  store().SetSetting(
      "legal.accepted.user." + std::to_string(ann.id),
      R"({"versions":{"eula":"0.9","terms":"0.9","privacy":"0.9"},"at":"2025-01-01T00:00:00Z","user":"ann"})",
      "ann");
  nlohmann::json legal = Send("GET", "/api/me", {}, {.cookie = token}).Json()["legal"];
  EXPECT_TRUE(legal["required"].get<bool>());
  EXPECT_EQ(legal["accepted_versions"]["terms"], "0.9");
  EXPECT_EQ(legal["accepted_at"], "2025-01-01T00:00:00Z");
  // A setting that cannot be parsed counts as no acceptance: the person is asked again, the
  // request does not fail, and no accepted_at is reported.
  store().SetSetting("legal.accepted.user." + std::to_string(ann.id), "{not json", "ann");
  legal = Send("GET", "/api/me", {}, {.cookie = token}).Json()["legal"];
  EXPECT_TRUE(legal["required"].get<bool>());
  EXPECT_FALSE(legal.contains("accepted_at"));
}

TEST_F(ApiTest, OnTheDesktopOneAcceptanceCoversTheInstallation) {
  Rebuild({.desktop = true});
  store::User ann = AddUser("ann");
  store::User bob = AddUser("bob");
  AcceptTerms(ann);
  // The desktop uses a key without a user id, which is what lets one acceptance serve everybody on
  // the installation.
  EXPECT_NE(store().Setting("legal.accepted", "").find("\"scope\":\"installation\""),
            std::string::npos);
  std::string token = store::NewSession(store(), bob.id, absl::Hours(1), "127.0.0.1", "test");
  std::string key = tabs_.Bind(token);
  nlohmann::json me =
      Send("GET", "/api/me", {}, {.headers = {{"X-KS-Tab", key}}, .cookie = token}).Json();
  // This user never accepted anything; the other user's acceptance is the one that counts.
  EXPECT_FALSE(me["legal"]["required"].get<bool>());
}

TEST_F(ApiTest, LegalPagesArePublic) {
  Reply page = Send("GET", "/legal/terms");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.Header("Cache-Control"), "no-cache");
  EXPECT_NE(page.body.find("<article class=\"legal-doc\" data-doc=\"terms\">"), std::string::npos);
  EXPECT_NE(page.body.find("<a href=\"/legal/eula\">"), std::string::npos);
  EXPECT_NE(page.body.find("<span aria-current=\"page\">"), std::string::npos);
  // The page being shown appears in the navigation as a plain span, so it must not also link to
  // itself.
  EXPECT_EQ(page.body.find("<a href=\"/legal/terms\">"), std::string::npos);
  EXPECT_TRUE(page.body.ends_with("</html>\n"));
  for (std::string path : {"/legal/nothing", "/legal/assets"}) {
    // The assets folder without a file name is no page either. Both paths get the plain text 404,
    // not the JSON error of the API routes.
    Reply missing = Send("GET", path);
    EXPECT_EQ(missing.status, 404) << path;
    EXPECT_EQ(missing.body, "404 page not found\n");
  }
  EXPECT_EQ(Send("GET", "/legal/assets/legal.css").Header("Content-Type"),
            "text/css; charset=utf-8");
  EXPECT_EQ(Send("GET", "/legal/assets/theme.js").Header("Cache-Control"), "no-cache");
  Reply texts = Send("GET", "/api/legal");
  ASSERT_EQ(texts.status, 200);
  EXPECT_EQ(texts.Json()["documents"].size(), 3u);
  // The order is part of what is checked: the eula comes first.
  EXPECT_EQ(texts.Json()["documents"][0]["id"], "eula");
}

}  // namespace
}  // namespace ks::api
