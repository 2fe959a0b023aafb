/*
 * Starts a real DesktopApp on a data folder and checks it from outside: by HTTP requests, by the
 * text it prints and by the files it leaves. DeskTest supplies Start, Send, SignIn, data() and
 * out_. The usual path is Start, then a sign-in link traded for a session, then requests as that
 * tab, then Shutdown or destruction. Whatever the start reads, such as kestrane.env, an
 * environment variable or an old app.db, has to be in place before Start is called. A test that
 * starts twice on one folder lets the first application go before the second start.
 */
#include "desktop/desktop_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "api/listener.h"
#include "app/app.h"
#include "backup/listing.h"
#include "base/files.h"
#include "desk_fixture.h"
#include "desktop/instance.h"
#include "desktop/run.h"
#include "store/migrations.h"
#include "store/sessions.h"
#include "store/sqlite.h"
#include "support/error_text.h"

namespace ks::desktop {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class DesktopAppTest : public DeskTest {};

TEST_F(DesktopAppTest, ServesSignsInAndShutsDownOnceLeavingNoRecordOrSession) {
  std::unique_ptr<DesktopApp> desk = Start();
  std::optional<Instance> recorded = RunningInstance(data());
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(recorded->port, desk->port());
  EXPECT_EQ(desk->base(), "http://127.0.0.1:" + std::to_string(desk->port()) + "/");

  const std::string link = desk->Link();
  EXPECT_TRUE(IsSignInLink(link)) << link;
  // Asking for a second link does not void the first: the one saved above still signs in on the
  // next line.
  EXPECT_NE(desk->Link(), link) << "every link is new";
  Tab tab = SignIn(*desk, link);
  EXPECT_EQ(Send(*desk, "GET", "/api/me", AsTab(tab)).status, 200);
  // A spent link is answered with a redirect to the sign-in page, not with an error status.
  EXPECT_EQ(Send(*desk, "GET", link).response[api::http::field::location], "/signin?link=expired")
      << "a link works once";

  desk->Stop("first");
  desk->Stop("second");
  desk->Wait();
  desk->Shutdown();
  desk->Shutdown();
  // Equal first and last positions mean the text does not occur twice, although Stop and Shutdown
  // were each called twice.
  EXPECT_EQ(out_.str().find("Stopping…"), out_.str().rfind("Stopping…")) << "once";
  EXPECT_FALSE(fs::exists(data() / "running.json"));
  desk.reset();

  // The session of the earlier run is gone: the next start asks for a new link.
  desk = Start();
  // The cookie comes from the first run, and the data folder is the same, so a 401 shows that the
  // session itself was ended.
  EXPECT_EQ(Send(*desk, "GET", "/api/me", AsTab(tab)).status, 401);
}

TEST_F(DesktopAppTest, AnApplicationObjectHeldAcrossShutdownStaysUsableUntilLetGo) {
  std::unique_ptr<DesktopApp> desk = Start();
  std::shared_ptr<app::App> held = desk->CurrentApp();
  desk->Shutdown();
  EXPECT_EQ(desk->CurrentApp(), nullptr);
  // Ending sessions needs an open store, so this fails if Shutdown closes the store while a
  // shared_ptr still refers to the application.
  EXPECT_NO_THROW(store::EndAllSessions(held->store())) << "closed under its holder";
  held.reset();
}

TEST_F(DesktopAppTest, ForcedValuesWinOverTheSettingsFile) {
  fs::create_directories(data());
  // The temporary stream is destroyed at the end of the statement, which flushes the file before
  // Start reads it. Each line names a value that the desktop start has to decide for itself: no
  // TLS, a loopback address and its own data folder.
  std::ofstream(data() / "kestrane.env") << "KS_TLS_CERT=/no/such.pem\nKS_TLS_KEY=/no/such.key\n"
                                         << "KS_LISTEN=0.0.0.0:1\nKS_DATA_DIR=/elsewhere\n";
  std::unique_ptr<DesktopApp> desk = Start();
  EXPECT_EQ(desk->CurrentApp()->settings().listen, "127.0.0.1:" + std::to_string(desk->port()));
  EXPECT_EQ(desk->CurrentApp()->settings().data_dir, data().string());
  EXPECT_TRUE(desk->CurrentApp()->settings().tls_cert.empty());
}

TEST_F(DesktopAppTest, AFailedStartLeavesNothingOpenOrRecorded) {
  fs::create_directories(data());
  std::ofstream(data() / "kestrane.env") << "KS_DESKTOP_IDLE_MINUTES=soon\n";
  // "soon" is not a number of minutes, so the start fails while it reads the settings.
  EXPECT_THAT(ks::testing::ErrorOf([&] { Start(); }), StartsWith("settings: "));
  EXPECT_FALSE(fs::exists(data() / "running.json"));
  fs::remove(data() / "kestrane.env");
  // The returned application is dropped at once; the point is that a second start on the same
  // folder gets through after the failed one.
  EXPECT_NO_THROW(Start()) << "the folder's lock was let go";
}

TEST_F(DesktopAppTest, WelcomeSaysWhenTheUsualPortWasBusy) {
  // Declared outside the try block so that the port stays taken through both starts below. Binding
  // is enough to make it busy; the server is never started.
  std::unique_ptr<api::HttpServer> usual;
  try {
    usual = std::make_unique<api::HttpServer>("127.0.0.1:8930", [](api::Call&) {});
  } catch (const api::AddressInUse&) {  // another program has it: busy all the same
  }
  {
    std::unique_ptr<DesktopApp> desk = Start();
    desk->PrintWelcome(true);
    EXPECT_THAT(out_.str(),
                HasSubstr("  open:     http://127.0.0.1:" + std::to_string(desk->port()) +
                          "/\n  (port 8930 was busy, using " + std::to_string(desk->port()) +
                          ")\n\nLeave this window open while you use Kestrane. Close it (or "
                          "press Ctrl+C) to stop.\nPress Enter here to open it in your browser "
                          "again, signed in.\n\n"));
  }
  // Clears the text of the first start, since StartsWith below must see the second welcome from
  // its first character.
  out_.str("");
  ks::testing::ScopedEnv asked("KS_DESKTOP_PORT", "8930");
  std::unique_ptr<DesktopApp> desk = Start();
  // With true the welcome ended with the busy-port line and the advice about the window; here,
  // with the variable set and false passed, it has neither.
  desk->PrintWelcome(false);
  EXPECT_THAT(out_.str(), StartsWith("Kestrane 3.0.0-test\n  data:     " + data().string() +
                                     "\n  logs:     " + (data() / "logs").string() + "\n"));
  EXPECT_THAT(out_.str(), ::testing::Not(HasSubstr("was busy")));
  EXPECT_THAT(out_.str(), ::testing::Not(HasSubstr("Leave this window open")));
}

TEST_F(DesktopAppTest, OpenPrintsOrOpensAFreshLink) {
  // Declared before the application because the opener below refers to it and must not outlive it.
  std::vector<std::string> opened;
  std::unique_ptr<DesktopApp> desk = Start();
  desk->Open();
  desk->Open();
  std::string printed = out_.str();
  EXPECT_THAT(printed, HasSubstr("Open this link in your browser (works once, for two minutes):\n"
                                 "  http://127.0.0.1:" +
                                 std::to_string(desk->port()) + "/api/auth/link?code="));
  desk.reset();

  desk = Start([&](DesktopOptions& o) {
    o.no_browser = false;
    // Records the target instead of launching a browser.
    o.opener = [&](const std::string& target) { opened.push_back(target); };
  });
  desk->Open();
  ASSERT_EQ(opened.size(), 1u);
  // The target is a file, not an address: the sign-in link is inside the page. base() already ends
  // in a slash, so the path is added without one.
  EXPECT_THAT(ReadFile(opened[0]), HasSubstr(desk->base() + "api/auth/link?code="));
}

TEST_F(DesktopAppTest, TheDesktopRoutesPassTheMiddlewareAndTheirChecks) {
  fs::create_directories(data());
  std::ofstream(data() / "kestrane.env") << "KS_DESKTOP_IDLE_MINUTES=0\n";
  std::unique_ptr<DesktopApp> desk = Start();
  const std::string secret = desk->instance().secret;

  // A link request needs the state-change header, then the proof or the secret.
  EXPECT_EQ(Send(*desk, "POST", "/api/desktop/link", {{"X-Desktop-Secret", secret}}).status, 400);
  // The same request with only one of the two headers fails in a different way for each: 400
  // without X-KS, 403 without the secret.
  EXPECT_EQ(Send(*desk, "POST", "/api/desktop/link", {{"X-KS", "1"}}).status, 403);
  Reply link =
      Send(*desk, "POST", "/api/desktop/link", {{"X-KS", "1"}, {"X-Desktop-Secret", secret}});
  ASSERT_EQ(link.status, 200);
  EXPECT_TRUE(IsSignInLink(nlohmann::json::parse(link.body)["link"].get<std::string>()));

  // The heartbeat answers a signed-in tab of this page, even with the idle stop off.
  Tab tab = SignIn(*desk);
  EXPECT_EQ(Send(*desk, "POST", "/api/desktop/alive", AsTab(tab)).status, 204);
  // The same session cookie got 204 through AsTab, so the cookie alone is not enough for the
  // heartbeat.
  Reply stranger = Send(*desk, "POST", "/api/desktop/alive", {{"Cookie", tab.cookie}});
  EXPECT_EQ(stranger.status, 403);
  EXPECT_THAT(stranger.body, HasSubstr("KS3-1003"));
}

TEST_F(DesktopAppTest, DataLeftByAnOlderProgramIsBackedUpBeforeItOpens) {
  // An app.db at the first schema version, as an old program left it.
  fs::create_directories(data());
  {
    // The inner block closes this connection before Start opens the same file.
    store::Conn db = store::Conn::Open(store::FileUri((data() / "app.db").string()),
                                       store::Conn::Mode::kReadWriteCreate);
    // Runs the first migration and no other, then records version 1, so the start finds a schema
    // that is behind and has steps left to apply.
    db.Exec(store::Migrations()[0]);
    db.Exec(
        "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);"
        "INSERT INTO schema_version (version) VALUES (1)");
  }
  std::unique_ptr<DesktopApp> desk = Start();
  const std::vector<backup::Info> taken = backup::List(data() / "backups");
  ASSERT_EQ(taken.size(), 1u);
  // The suffix carries the version of the program that is upgrading, not that of the one that left
  // the data.
  EXPECT_TRUE(taken[0].name.ends_with("-before-upgrade-3.0.0-test")) << taken[0].name;
  EXPECT_FALSE(fs::exists(data() / "running.json") && !RunningInstance(data()))
      << "it serves as usual";
}

TEST_F(DesktopAppTest, HandOverGoesToALiveCopyAndForgetsOneThatCannotAnswer) {
  {
    std::unique_ptr<DesktopApp> desk = Start();
    std::ostringstream out;
    // The live application is in this same process, and HandOver reaches it through the record in
    // the data folder. With no browser wanted, the link is printed to the stream.
    EXPECT_TRUE(HandOver(data(), /*no_browser=*/true, out));
    EXPECT_THAT(out.str(), StartsWith("Kestrane is already running at " + desk->base() +
                                      " — opening it.\nOpen this link in your browser"));
    EXPECT_TRUE(fs::exists(data() / "running.json")) << "the live copy keeps its record";
  }
  // A record of this very process on a port nobody serves: the copy does not answer.
  int silent;
  {
    api::HttpServer gone("127.0.0.1:0", [](api::Call&) {});
    const std::string address = gone.LocalAddress();
    silent = std::stoi(address.substr(address.rfind(':') + 1));
  }
  WriteInstance(NewInstance(silent), data());
  std::ostringstream out;
  // The process id in the record is alive, so only the unanswered request can show that the copy
  // is gone. HandOver then returns false, prints nothing and removes the record, which leaves the
  // way clear for a normal start.
  EXPECT_FALSE(HandOver(data(), true, out));
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs::exists(data() / "running.json"));
}

}  // namespace
}  // namespace ks::desktop
