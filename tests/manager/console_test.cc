// The Manager's console over loopback: the state-change header, sign-in and the password
// change, the address throttle and the lock, application control, the audit CSV and the log
// download.
#include "manager/console.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "base/text.h"
#include "brand/brand.h"
#include "manager/console_client.h"
#include "manager/console_internal.h"
#include "manager/console_start.h"
#include "manager/fake_app.h"
#include "manager/run_support.h"
#include "store/sqlite.h"
#include "support/eventually.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

using testing::ConsoleClient;
using testing::ConsoleReply;

// Drives a running Manager through its HTTP console and checks status, error code, detail and side
// effects, then tests two plain helpers for the application's URL and the audit CSV without a
// server. Tests on the fixture call Start first, which fills run_ and url_, and then use either a
// bare ConsoleClient or SignedIn, which spends the one-time password. The password itself
// satisfies the console's rules, so a refusal in a test that uses it has another cause.
constexpr std::string_view kNewPassword = "Tall-Harbour-Lamp-42";

class ConsoleTest : public ::testing::Test {
 protected:
  // Starts the Manager over a fresh data folder, supervising the fake application.
  void Start() {
    run_ = std::make_unique<testing::RunningManager>(testing::ConsoleOptions(dir_.path()));
    url_ = run_->Url();
    ASSERT_FALSE(url_.empty()) << run_->console();
  }
  // Reads the file afresh on each call. A successful password change removes that file, so a test
  // that needs the one-time password has to read it before the change.
  std::string PasswordFileText() { return ReadFile(PasswordFile(run_->manager().cfg())); }
  // A browser signed in with the one-time password, which it then changed.
  ConsoleClient SignedIn() { return testing::SignedInClient(url_, run_->manager(), kNewPassword); }

  // Outlives run_ because members are destroyed in reverse order, so the Manager goes before the
  // folder it works in.
  ks::testing::TempDir dir_;
  std::unique_ptr<testing::RunningManager> run_;
  std::string url_;
};

TEST_F(ConsoleTest, SignInThenThePasswordChangeOpensTheConsole) {
  Start();
  ConsoleClient c(url_);
  const nlohmann::json login = {{"username", "manager"},
                                {"password", std::string(TrimSpace(PasswordFileText()))}};
  // The empty value makes the client leave the header out; "2" and "true" send it with a wrong
  // value. The login body is correct in all three rounds, so only the header can cause the
  // refusal, and the detail is the same for a missing and a wrong value.
  for (const char* header : {"", "2", "true"}) {
    ConsoleReply r = c.Send("POST", "/manager/api/login", login.dump(), header);
    EXPECT_EQ(r.Code(), "KS3-5002");
    EXPECT_EQ(r.Detail(), "missing X-KS-Manager header");
  }
  // The refused attempts left no session behind, even though their password was right.
  EXPECT_EQ(c.Get("/manager/api/me").Code(), "KS3-1001");

  ConsoleReply signed_in = c.Post("/manager/api/login", login);
  ASSERT_EQ(signed_in.status, 200) << signed_in.body();
  EXPECT_TRUE(signed_in.Json()["account"]["must_change_password"].get<bool>());
  EXPECT_TRUE(absl::StrContains(signed_in.Header("Set-Cookie"), "HttpOnly"));
  EXPECT_TRUE(absl::StrContains(signed_in.Header("Set-Cookie"), "SameSite=Strict"));
  EXPECT_EQ(signed_in.Header("Cache-Control"), "no-store");
  EXPECT_EQ(signed_in.Header("X-Request-Id").size(), 16u);

  // The session is valid but the password change is still due, so the overview is refused while
  // /me answers.
  EXPECT_EQ(c.Get("/manager/api/overview").Code(), "KS3-1004");
  EXPECT_EQ(c.Get("/manager/api/me").status, 200);

  struct Bad {
    std::string body;
    std::string code, detail;
  };
  // The rows run in order on one session and none may change the password, as the real change
  // below still needs the one-time one. The third row also has a wrong current password, yet it
  // reports the unknown field, so the shape of the body is checked before the password. The fourth
  // is well-formed JSON whose value alone is 70 << 10 = 71,680 bytes, and it gets the same answer
  // as the empty body.
  const Bad bad[] = {
      {nlohmann::json{{"current", login["password"]}, {"new", "short"}}.dump(), "KS3-1005",
       "at least 14 characters"},
      {nlohmann::json{{"current", "not it"}, {"new", kNewPassword}}.dump(), "KS3-1002",
       "the current password is wrong"},
      {nlohmann::json{{"current", "x"}, {"new", "y"}, {"extra", 1}}.dump(), "KS3-5002",
       "unknown field"},
      {"{\"current\": \"" + std::string(70 << 10, 'x') + "\", \"new\": \"y\"}", "KS3-5002",
       "the request body is not valid JSON for this endpoint"},
      {"", "KS3-5002", "the request body is not valid JSON for this endpoint"},
  };
  for (const Bad& b : bad) {
    ConsoleReply r = c.Send("POST", "/manager/api/password", b.body);
    EXPECT_EQ(r.Code(), b.code) << b.body.substr(0, 80);
    EXPECT_TRUE(absl::StrContains(r.Detail(), b.detail)) << r.Detail();
  }
  // Copied now because the client overwrites its cookie when a reply sets a new one, as the
  // successful change does.
  const std::string old_cookie = c.cookie;
  ConsoleReply changed =
      c.Post("/manager/api/password", {{"current", login["password"]}, {"new", kNewPassword}});
  ASSERT_EQ(changed.status, 200) << changed.body();
  EXPECT_NE(c.cookie, old_cookie);
  EXPECT_FALSE(std::filesystem::exists(PasswordFile(run_->manager().cfg())));

  ConsoleReply overview = c.Get("/manager/api/overview");
  ASSERT_EQ(overview.status, 200) << overview.body();
  const nlohmann::json o = overview.Json();
  for (const char* member : {"app", "version", "manager", "resources", "inside", "data_dir",
                             "settings_file", "certificate"}) {
    EXPECT_TRUE(o.contains(member)) << member;
  }
  EXPECT_EQ(o["manager"]["version"], "3.0.0-test");

  // A second client presents the old cookie, since c already holds the new one.
  ConsoleClient old(url_);
  old.cookie = old_cookie;
  EXPECT_EQ(old.Get("/manager/api/me").Code(), "KS3-1001") << "the change ended older sessions";

  EXPECT_EQ(c.Post("/manager/api/logout", nlohmann::json::object()).status, 200);
  EXPECT_EQ(c.Get("/manager/api/me").Code(), "KS3-1001");
}

TEST_F(ConsoleTest, PathsNoRouteTakes) {
  Start();
  ConsoleClient c(url_);
  struct Case {
    std::string method, path;
    int status;
    std::string code, detail;
  };
  // A known path with a wrong method counts as no route and gives 404, while a POST outside the
  // API gives 405. The last row expects empty code and detail, which is what the client returns
  // for a body without a JSON error object.
  const Case cases[] = {
      {"DELETE", "/manager/api/me", 404, "KS3-5004", ""},
      {"GET", "/manager/api/nothing", 404, "KS3-5004", ""},
      {"GET", "/api/health", 404, "KS3-5004",
       "this is the Manager; the app's API is on its own port"},
      {"POST", "/some/page", 405, "", ""},
  };
  for (const Case& k : cases) {
    ConsoleReply r = c.Send(k.method, k.path);
    EXPECT_EQ(r.status, k.status) << k.method << " " << k.path;
    EXPECT_EQ(r.Code(), k.code) << k.path;
    EXPECT_EQ(r.Detail(), k.detail) << k.path;
  }
}

TEST_F(ConsoleTest, FailuresFromOtherAddressesDoNotLockTheOwnerOut) {
  Start();
  const std::string first(TrimSpace(PasswordFileText()));
  // Each client binds its own loopback source address, so the Manager sees two separate callers.
  // Five failures from each make ten against the one account, with neither address past its own
  // limit until the sixth try.
  for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
    ConsoleClient attacker(url_, from);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(
          attacker.Post("/manager/api/login", {{"username", "manager"}, {"password", "no"}}).Code(),
          "KS3-1002");
    }
    EXPECT_EQ(
        attacker.Post("/manager/api/login", {{"username", "manager"}, {"password", first}}).Code(),
        "KS3-1008")
        << "the sixth try from one address is throttled, whatever its password";
  }
  ConsoleClient owner(url_);
  EXPECT_EQ(owner.Post("/manager/api/login", {{"username", "manager"}, {"password", first}}).status,
            200);
}

TEST_F(ConsoleTest, ControlStartsStopsAndRestartsTheApplication) {
  // Set before Start so that it is in place when the fake application is launched. An application
  // that ignores stop stays in the stopping state until the 3-second stop timeout from
  // ConsoleOptions, which gives the refused start below its window.
  ks::testing::ScopedEnv slow_stop("FAKEAPP_MODE", "ignore-stop");
  Start();
  ConsoleClient c = SignedIn();
  ASSERT_TRUE(run_->AppRunning());
  const auto state = [&] { return run_->manager().supervisor().Status().state; };

  ConsoleReply stop = c.Post("/manager/api/app/stop", nlohmann::json::object());
  ASSERT_EQ(stop.status, 200) << stop.body();
  EXPECT_TRUE(stop.Json()["ok"].get<bool>());
  EXPECT_EQ(c.Post("/manager/api/app/start", nlohmann::json::object()).Code(), "KS3-5006")
      << "the application ignores stop, so it is still stopping";
  // The stop request returns before the application is gone. Without this wait the next start
  // could meet the same KS3-5006 refusal.
  ASSERT_TRUE(ks::testing::Eventually([&] { return state() == kStopped; }));

  EXPECT_EQ(c.Post("/manager/api/app/start", nlohmann::json::object()).status, 200);
  ASSERT_TRUE(run_->AppRunning());
  EXPECT_EQ(c.Post("/manager/api/app/restart", nlohmann::json::object()).status, 200);

  std::vector<std::string> actions;
  ConsoleReply audit = c.Get("/manager/api/audit?q=app.");
  ASSERT_EQ(audit.status, 200) << audit.body();
  // Kept in a named variable because Json() returns by value: looping directly over a member of
  // that temporary could leave the loop with a dangling reference.
  const nlohmann::json trail = audit.Json();
  for (const nlohmann::json& e : trail["entries"]) {
    actions.push_back(e["action"]);
  }
  // Entries come newest first, so the expected list is the reverse of the calls.
  EXPECT_EQ(actions, (std::vector<std::string>{"app.restart", "app.start", "app.stop"}))
      << "the refused start wrote no row";
}

TEST_F(ConsoleTest, TheAuditTrailGuardsCellsAndSurvivesCutNames) {
  Start();
  ConsoleClient c = SignedIn();
  std::string long_name;
  // The letter takes two bytes in UTF-8, so 150 of them make 300.
  for (int i = 0; i < 150; ++i) long_name += "é";  // 300 bytes
  // A separate address keeps these failures away from the one c uses. Three stay below the five
  // that bring on the throttle, so each answers KS3-1002 and not KS3-1008.
  ConsoleClient other(url_, "127.0.0.4");
  for (const std::string& name : {std::string("=cmd|calc"), std::string("-3"), long_name}) {
    EXPECT_EQ(other.Post("/manager/api/login", {{"username", name}, {"password", "x"}}).Code(),
              "KS3-1002");
  }
  ConsoleReply page = c.Get("/manager/api/audit?q=login.failed");
  ASSERT_EQ(page.status, 200);
  const nlohmann::json entries = page.Json()["entries"];
  ASSERT_EQ(entries.size(), 3u) << page.body();
  // The long name was tried last, so it is the first entry. Its 300 bytes are cut to 200, which is
  // exactly 100 whole letters.
  EXPECT_EQ(entries[0]["actor"].get<std::string>().size(), 200u);

  ConsoleReply csv = c.Get("/manager/api/audit/download?q=login.failed");
  ASSERT_EQ(csv.status, 200);
  EXPECT_EQ(csv.Header("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_TRUE(absl::StartsWith(csv.body(), "when,who,action,target,detail,ip\n")) << csv.body();
  // The leading comma and the action after it pin the match to the "who" column. The apostrophe is
  // the guard that keeps a spreadsheet from reading the cell as a formula.
  EXPECT_TRUE(absl::StrContains(csv.body(), ",'=cmd|calc,login.failed,")) << csv.body();
  EXPECT_TRUE(absl::StrContains(csv.body(), ",'-3,login.failed,")) << csv.body();
  EXPECT_FALSE(absl::StrContains(csv.body(), "audit.download"));
  // body() returns a new string on each call, so begin and end have to come from this one copy.
  const std::string text = csv.body();
  // One header line and three rows make four line ends, so no cell brought in a line break of its
  // own.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  // The download is itself audited, with the number of rows it exported.
  EXPECT_EQ(c.Get("/manager/api/audit?q=audit.download").Json()["entries"][0]["detail"],
            (nlohmann::json{{"entries", 3}}));
}

TEST_F(ConsoleTest, AdministratorResetNeedsConfirmationAndAQuietApplication) {
  Start();
  ConsoleClient c = SignedIn();
  const std::string send = R"(send {"confirm": true})";
  // No body, false and the string "yes" are refused alike: only the JSON boolean true confirms.
  for (const std::string body : {"", R"({"confirm": false})", R"({"confirm": "yes"})"}) {
    ConsoleReply r = c.Send("POST", "/manager/api/app/reset-admin", body);
    EXPECT_EQ(r.Code(), "KS3-5002") << body;
    EXPECT_EQ(r.Detail(), send) << body;
  }
  ASSERT_TRUE(run_->AppRunning());
  ASSERT_EQ(c.Post("/manager/api/app/stop", nlohmann::json::object()).status, 200);
  // A 200 for stop does not mean the application has ended, so the test waits for the state before
  // it tries the reset.
  ASSERT_TRUE(ks::testing::Eventually(
      [&] { return run_->manager().supervisor().Status().state == kStopped; }));
  // Confirmed and with the application stopped, the call gets past both earlier conditions and
  // fails for want of data. The refusal leaves no audit row.
  ConsoleReply r = c.Post("/manager/api/app/reset-admin", {{"confirm", true}});
  EXPECT_EQ(r.Code(), "KS3-5002");
  EXPECT_TRUE(absl::StrContains(r.Detail(), "no data yet: ")) << r.Detail();
  EXPECT_TRUE(c.Get("/manager/api/audit?q=reset_admin").Json()["entries"].empty());
}

TEST_F(ConsoleTest, DatabaseFailuresAreTheGeneralErrorNotAWrongPassword) {
  Start();
  ConsoleClient c(url_);
  const std::string first(TrimSpace(PasswordFileText()));
  // Signs in while the database is still whole, because the password request below needs a
  // session. The one-time password is not changed here, so it stays the right current password.
  ASSERT_EQ(c.Post("/manager/api/login", {{"username", "manager"}, {"password", first}}).status,
            200);
  {
    // The failure counts vanish under the running Manager: reading the account now fails.
    store::Conn db = store::Conn::Open(
        store::FileUri(
            (std::filesystem::path(run_->manager().cfg().ManagerDir()) / "manager.db").string()),
        store::Conn::Mode::kReadWriteCreate);
    // The running Manager uses the same database file, so the rename may have to wait for a lock,
    // here up to 5 seconds. The connection closes at the end of this block, before the next
    // request.
    db.SetBusyTimeout(5000);
    db.Exec("ALTER TABLE sign_in_failures RENAME TO gone");
  }
  // Both passwords are acceptable, so the error can come only from the database, and the empty
  // detail shows that nothing about it is passed on.
  ConsoleReply r = c.Post("/manager/api/password", {{"current", first}, {"new", kNewPassword}});
  EXPECT_EQ(r.Code(), "KS3-5001") << r.body();
  EXPECT_EQ(r.Detail(), "");
  ConsoleClient other(url_, "127.0.0.5");
  EXPECT_EQ(other.Post("/manager/api/login", {{"username", "manager"}, {"password", first}}).Code(),
            "KS3-5001");
}

TEST(PublicAppUrl, FromTheListenSetting) {
  char name[256] = {};
  // The buffer starts zeroed and one byte is held back, so the name is terminated even if
  // gethostname cuts it.
  ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
  struct Case {
    std::string listen;
    bool tls;
    std::string want;
  };
  const Case cases[] = {
      {":8930", true, "https://" + std::string(name) + ":8930"},
      {"0.0.0.0:8930", false, "http://" + std::string(name) + ":8930"},
      {"[::1]:8930", false, "http://[::1]:8930"},
      {"10.1.2.3:80", false, "http://10.1.2.3:80"},
      {"localhost", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PublicAppUrl(c.listen, c.tls), c.want) << c.listen;
}

TEST(AuditCsv, GuardsThenQuotes) {
  // The apostrophe goes in first and quoting is decided on the result: a tab cell becomes '\tx and
  // needs no quotes, while " lead" still starts with a blank and gets them. A cell of just a
  // backslash and a dot is quoted as well, and an inner quote is doubled.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"=SUM(A1)", "'=SUM(A1)"},
      {"-3", "'-3"},
      {"+1", "'+1"},
      {"@x", "'@x"},
      {"\tx", "'\tx"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {" lead", "\" lead\""},
      {"\\.", "\"\\.\""},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& [cell, want] : cases) EXPECT_EQ(AuditCsvCell(cell), want) << cell;
  AuditEntry e;
  // 1767225600 is midnight UTC on 1 January 2026; the extra 250 ms must not show in the row.
  // Target and ip stay unset and become empty cells, hence the two commas after x and the one
  // before the line end.
  e.at = absl::FromUnixSeconds(1767225600) + absl::Milliseconds(250);
  e.actor = "ops";
  e.action = "x";
  // Keys are written in sorted order, so a comes before b whatever the order here. The cell starts
  // with a brace, so the -1 inside it brings no apostrophe.
  e.detail = {{"b", "<&>"}, {"a", -1}};
  EXPECT_EQ(
      AuditCsvRow(e),
      "2026-01-01T00:00:00Z,ops,x,,\"{\"\"a\"\":-1,\"\"b\"\":\"\"\\u003c\\u0026\\u003e\"\"}\","
      "\n");
}

TEST_F(ConsoleTest, TheLogDownloadIsOrderedAndRedacted) {
  Start();
  ConsoleClient c = SignedIn();
  const std::string dir = run_->manager().cfg().log_dir;
  const std::string current = (std::filesystem::path(dir) / brand::Current().LogFile()).string();
  // An ofstream does not create folders, so the log folder has to exist before the two writes.
  EnsureDir(dir);
  // Each stream is a temporary, so its line is flushed and the file closed at the end of the
  // statement, before the download reads it.
  std::ofstream(current + ".2") << R"({"level":"WARN","msg":"older PGPASSWORD=s3cret psql"})"
                                << "\n";
  // Appends, so lines already in the current log are kept.
  std::ofstream(current, std::ios::app) << R"({"level":"ERROR","msg":"newest"})"
                                        << "\n";

  ConsoleReply r = c.Get("/manager/api/logs/download");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "application/x-ndjson; charset=utf-8");
  EXPECT_TRUE(absl::StrContains(r.Header("Content-Disposition"), "-app-log-"));
  EXPECT_FALSE(absl::StrContains(r.body(), "s3cret")) << r.body();
  // The variable's name survives redaction and only its value is removed, which is why the search
  // stops at the equals sign.
  const size_t older = r.body().find("older PGPASSWORD=");
  ASSERT_NE(older, std::string::npos) << r.body();
  EXPECT_LT(older, r.body().find("\"newest\""));

  ConsoleReply page = c.Get("/manager/api/logs?level=warn&limit=5000");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.Json()["level"], "WARN");
  EXPECT_EQ(page.Json()["log"], "app");
  std::vector<std::string> messages;
  const nlohmann::json lines = page.Json();
  for (const nlohmann::json& l : lines["lines"]) messages.push_back(l["message"]);
  ASSERT_FALSE(messages.empty()) << page.body();
  // The page lists newest first, the opposite of the download. The ERROR line passes level=warn,
  // so the level is a minimum and not an exact match.
  EXPECT_EQ(messages.front(), "newest");
  EXPECT_FALSE(absl::StrContains(page.body(), "s3cret"));
  EXPECT_EQ(c.Get("/manager/api/logs?log=manager").Json()["log"], "manager");
  // The log name is matched by case, and a name it does not know falls back to the application's
  // log.
  EXPECT_EQ(c.Get("/manager/api/logs?log=Manager").Json()["log"], "app");
}

}  // namespace
}  // namespace ks::manager
