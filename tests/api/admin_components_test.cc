// What the program is made of, over the application's routes: the page on each edition, the
// downloads and their names, the refusals of an advisory upload, and the public notices.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/app_view_of.h"
#include "api/sources_fixture.h"
#include "legal/legal.h"

namespace ks::api {
namespace {

using ComponentsReply = source_testing::Reply;

// Runs the same requests against either edition: Serve builds the server, and Admin shapes the
// request to match the edition last served. The application object and its store outlive each
// Serve call, so audit rows and accepted terms carry over from one server to the next.
class AdminComponentsTest : public source_testing::SourcesApiTest {
 protected:
  AdminComponentsTest() { Serve(false); }

  // The settings are copied into a member because the view keeps a pointer to them, so they must
  // live as long as the server. Calling this again replaces the server and handler, and desktop_
  // is updated with them so that Admin keeps sending the matching kind of request.
  void Serve(bool desktop) {
    cfg_with_manager_ = app_->settings();
    cfg_with_manager_.manager_listen = "127.0.0.1:8443";
    AppView view = ViewOfApp(*app_, NextGeneration());
    view.settings = &cfg_with_manager_;
    view.desktop = desktop;
    server_ = std::make_unique<Server>(ServerOptions{.app = view});
    handler_ = server_->BuildHandler();
    desktop_ = desktop;
  }

  // On a server the session goes through the fixture's Send. On the desktop the request is built
  // by hand as a loopback call that carries the session cookie together with a tab key bound to
  // that same session. The body is parsed without exceptions, so a reply that is not JSON gives a
  // discarded value rather than ending the test.
  ComponentsReply Admin(std::string_view method, std::string target, std::string body = {}) {
    if (!desktop_) return Send(method, target, admin_, std::move(body));
    HttpRequest request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1:8930");
    request.set("X-KS", "1");
    request.set("X-KS-Tab", app_->tab_keys().Bind(admin_));
    request.insert(http::field::cookie, "ks3_session=" + admin_);
    request.body() = std::move(body);
    Call call(request, Peer{"127.0.0.1", false});
    handler_(call);
    return {.status = call.status(),
            .json = nlohmann::json::parse(call.response.body(), nullptr, false),
            .body = call.response.body(),
            .response = call.response};
  }

  int64_t AuditCount(std::string_view action) {
    return app_->store().Read([&](store::Conn& conn) {
      return conn.QueryInt("SELECT count(*) FROM audit WHERE action = ?", action).value_or(0);
    });
  }

  settings::Settings cfg_with_manager_;
  bool desktop_ = false;
};

TEST_F(AdminComponentsTest, TheServersPageNamesTheManagersPortAndRefusesAdvisories) {
  const ComponentsReply page = Admin("GET", "/api/admin/components");
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_EQ(page.json["edition"], "server");
  EXPECT_EQ(page.json["manager_port"], 8443);
  EXPECT_TRUE(page.json["advisory"].is_null());
  EXPECT_EQ(page.json["can_verify"], false);
  EXPECT_FALSE(page.json["components"].empty());

  const ComponentsReply upload = Admin("POST", "/api/admin/components/advisory?name=a.zip", "PK");
  EXPECT_EQ(upload.Code(), "KS3-5020");
  EXPECT_EQ(upload.Detail(),
            "on a server, an advisory is loaded in the Manager (its Components page)");
  EXPECT_EQ(AuditCount("components.advisory_refused"), 0) << "nothing is audited on a server";
}

TEST_F(AdminComponentsTest, DownloadsHaveTheirNamesAndExactFormatWords) {
  struct Case {
    const char* target;
    const char* ending;  // null: refused
  } cases[] = {
      {"/api/admin/components/sbom", "-sbom.cdx.json\""},
      {"/api/admin/components/sbom?format=spdx", "-sbom.spdx.json\""},
      {"/api/admin/components/sbom?format=SPDX", nullptr},
      {"/api/admin/components/report?format=md", "-VULNERABILITIES.md\""},
      {"/api/admin/components/report?format=xml", nullptr},
  };
  // Counts the accepted cases so that the audit check follows the table: three of the five rows
  // have an ending, so three audit rows are expected.
  int64_t downloads = 0;
  for (const Case& c : cases) {
    const ComponentsReply reply = Admin("GET", c.target);
    if (c.ending == nullptr) {
      EXPECT_EQ(reply.Code(), "KS3-5002") << c.target;
      EXPECT_TRUE(reply.Detail().starts_with("no such download: ")) << reply.Detail();
      continue;
    }
    ++downloads;
    ASSERT_EQ(reply.status, 200) << c.target << reply.body;
    const std::string disposition(reply.response[http::field::content_disposition]);
    // The endings include the closing quote, which proves that the file name ends there and that
    // nothing follows it in the header.
    EXPECT_TRUE(disposition.ends_with(c.ending)) << disposition;
    EXPECT_NE(disposition.find("-linux-x64-"), std::string::npos) << disposition;
  }
  EXPECT_EQ(AuditCount("components.download"), downloads) << "refusals leave no audit row";
}

TEST_F(AdminComponentsTest, TheDesktopRefusesAnOversizedAdvisoryAndAuditsIt) {
  Serve(true);
  // The accepted versions are read from the legal module, so a change of the terms' versions needs
  // no change here.
  nlohmann::json versions = nlohmann::json::object();
  for (const auto& [id, version] : legal::Versions()) versions[id] = version;
  ASSERT_EQ(Admin("POST", "/api/legal/accept",
                  nlohmann::json{{"agree", true}, {"versions", versions}}.dump())
                .status,
            200);
  const ComponentsReply page = Admin("GET", "/api/admin/components");
  EXPECT_EQ(page.json["edition"], "desktop");
  EXPECT_FALSE(page.json.contains("manager_port"));
  EXPECT_EQ(page.json["can_verify"], false) << "a development build has no release key";

  // The body is 5 × 1,048,576 = 5,242,880 bytes, above the 4 MB limit. The name carries folders so
  // that the audit check below can show that just its last part, "adv.zip", is recorded.
  const ComponentsReply big = Admin("POST", "/api/admin/components/advisory?name=dl/folder/adv.zip",
                                    std::string(5 << 20, 'x'));
  EXPECT_EQ(big.Code(), "KS3-5020");
  EXPECT_EQ(big.Detail(), "it is larger than 4 MB: an advisory is small; is it the right file?");
  const std::string target = app_->store().Read([](store::Conn& conn) {
    return conn.QueryText("SELECT target FROM audit WHERE action = 'components.advisory_refused'")
        .value_or("<none>");
  });
  EXPECT_EQ(target, "adv.zip");
}

TEST_F(AdminComponentsTest, TheNoticesNeedNoSignIn) {
  const ComponentsReply notices = Send("GET", "/api/about/third-party-notices", "");
  ASSERT_EQ(notices.status, 200) << notices.body;
  // Compared as a prefix, so a charset after the media type is accepted.
  EXPECT_TRUE(std::string(notices.response[http::field::content_type]).starts_with("text/plain"));
  EXPECT_FALSE(notices.body.empty());
}

}  // namespace
}  // namespace ks::api
