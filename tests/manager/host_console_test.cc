// The host, health, diagnostics and network routes of the console over loopback, with the
// fake application supervised: the public health verdict for a stopped and a hung app, the
// host facts, the syslog test against the test's collector, the scrubbed diagnostics, and the
// partial network map with its audited check run.
#include <absl/strings/match.h>
#include <absl/strings/str_join.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "base/text.h"
#include "brand/brand.h"
#include "manager/console.h"
#include "manager/console_client.h"
#include "manager/console_start.h"
#include "manager/fake_app.h"
#include "manager/host.h"
#include "manager/report.h"
#include "manager/run_support.h"
#include "support/eventually.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"

namespace ks::manager {
namespace {

using testing::ConsoleClient;
using testing::ConsoleReply;

class HostConsoleTest : public ::testing::Test {
 protected:
  void Start(Tuning tuning = {}) {
    Options o =
        testing::ConsoleOptions(dir_.path(), "KS_LOG_DIR=" + (dir_ / "logs").string() + "\n");
    o.tuning.alive_poll = tuning.alive_poll;
    o.tuning.alive_misses = tuning.alive_misses;
    run_ = std::make_unique<testing::RunningManager>(std::move(o));
    url_ = run_->Url();
    ASSERT_FALSE(url_.empty()) << run_->console();
  }
  ConsoleClient SignedIn() {
    return testing::SignedInClient(url_, run_->manager(), "Tall-Harbour-Lamp-42");
  }
  void StopApp(ConsoleClient& c) {
    ASSERT_TRUE(run_->AppRunning());
    ASSERT_EQ(c.Post("/manager/api/app/stop", nlohmann::json::object()).status, 200);
    ASSERT_TRUE(ks::testing::Eventually(
        [&] { return run_->manager().supervisor().Status().state == kStopped; }, absl::Minutes(1)));
  }
  std::string AuditText(ConsoleClient& c) { return c.Get("/manager/api/audit").body(); }

  ks::testing::TempDir dir_;
  std::unique_ptr<testing::RunningManager> run_;
  std::string url_;
};

TEST_F(HostConsoleTest, HealthIsPublicAndDownWhenTheAppIsStopped) {
  Start();
  ASSERT_TRUE(run_->AppRunning());
  ConsoleClient anyone(url_);
  ConsoleReply up = anyone.Send("GET", "/manager/health", "", "");
  EXPECT_EQ(up.status, 200) << up.body();
  EXPECT_NE(up.Json()["status"], "down");
  EXPECT_EQ(up.Json()["checks"]["app"], "running");
  EXPECT_EQ(up.Header("Cache-Control"), "no-store");
  EXPECT_TRUE(absl::EndsWith(up.body(), "\n"));

  ConsoleClient c = SignedIn();
  StopApp(c);
  ConsoleReply down = anyone.Send("GET", "/manager/health", "", "");
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.Json()["status"], "down");
  EXPECT_EQ(down.Json()["checks"]["app"], "stopped");
  EXPECT_EQ(down.Json()["checks"]["manager"], "ok");
}

TEST_F(HostConsoleTest, HealthIsDownWhileTheAppDoesNotAnswer) {
  ks::testing::ScopedEnv hang("FAKEAPP_MODE", "hang");
  // Probes miss often, and the Supervisor never gives up on it within the test.
  Start({.alive_poll = absl::Milliseconds(50), .alive_misses = 1000000});
  ASSERT_TRUE(run_->AppRunning());
  ConsoleClient anyone(url_);
  ConsoleReply reply;
  EXPECT_TRUE(ks::testing::Eventually(
      [&] {
        reply = anyone.Send("GET", "/manager/health", "", "");
        return reply.status == 503;
      },
      absl::Minutes(1)))
      << reply.body();
  EXPECT_EQ(reply.Json()["status"], "down");
  EXPECT_EQ(reply.Json()["checks"]["app"], "not answering");
  EXPECT_EQ(run_->manager().supervisor().Status().state, kRunning);
}

TEST_F(HostConsoleTest, HostPageFillsTheComputersFacts) {
  Start();
  ConsoleClient c(url_);
  EXPECT_EQ(c.Get("/manager/api/host").Code(), "KS3-1001");
  c = SignedIn();
  ConsoleReply r = c.Get("/manager/api/host");
  ASSERT_EQ(r.status, 200) << r.body();
  const nlohmann::json host = r.Json();
  EXPECT_EQ(host["os"], "linux");
  EXPECT_FALSE(host["kernel"].get<std::string>().empty());
  EXPECT_FALSE(host["release"].get<std::string>().empty());
  EXPECT_EQ(host["load"].size(), 3u);
  EXPECT_GT(host["memory_total"].get<uint64_t>(), 0u);
  EXPECT_GT(host["cpus"].get<int>(), 0);
  EXPECT_EQ(host["disk"]["path"], run_->manager().cfg().data_dir);
  EXPECT_GT(host["disk"]["total"].get<uint64_t>(), 0u);
  bool loopback = false;
  for (const nlohmann::json& i : host["interfaces"]) {
    if (i.value("loopback", false)) loopback = true;
  }
  EXPECT_TRUE(loopback) << host["interfaces"].dump();
  EXPECT_TRUE(host["dns"]["servers"].is_array());
  EXPECT_EQ(host["dns"]["source"], "/etc/resolv.conf");
  EXPECT_TRUE(host["syslog"]["manager"].is_object());
  EXPECT_FALSE(host["syslog"].contains("pending"));
  EXPECT_TRUE(host["warnings"].is_array());

  // A collector named in the settings file but not yet in use is pending.
  std::ofstream(run_->manager().options().config_file, std::ios::app)
      << "KS_SYSLOG_ADDR=127.0.0.1:6514\n";
  EXPECT_EQ(c.Get("/manager/api/host").Json()["syslog"]["pending"], true);
}

TEST_F(HostConsoleTest, SyslogTestSendsWithProposedSettings) {
  Start();
  ConsoleClient c = SignedIn();
  syslogfwd::testing::Collector collector(syslogfwd::testing::Collector::Mode::kTcp);
  ConsoleReply sent = c.Post(
      "/manager/api/syslog/test",
      {{"settings", {{"KS_SYSLOG_ADDR", " " + collector.addr()}, {"KS_SYSLOG_TRANSPORT", "tcp"}}}});
  ASSERT_EQ(sent.status, 200) << sent.body();
  EXPECT_EQ(sent.Json()["transport"], "tcp");
  const std::vector<std::string> got = collector.Wait(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(absl::StrContains(
      got[0], "Test message from the " + brand::Current().product + " Manager on "));
  EXPECT_TRUE(absl::StrContains(got[0], "sent by manager"));

  const std::string closed = "127.0.0.1:" + std::to_string(syslogfwd::testing::ClosedPort());
  ConsoleReply failed =
      c.Post("/manager/api/syslog/test",
             {{"settings", {{"KS_SYSLOG_ADDR", closed}, {"KS_SYSLOG_TRANSPORT", "tcp"}}}});
  EXPECT_EQ(failed.status, 502);
  EXPECT_EQ(failed.Code(), "KS3-5021");
  EXPECT_TRUE(absl::StartsWith(failed.Detail(), closed + " over tcp: ")) << failed.Detail();

  struct Refused {
    std::string body;
    std::string code, detail;
  };
  const Refused refused[] = {
      {R"({"settings": {"KS_LISTEN": ":1"}})", "KS3-5010", "KS_LISTEN is not a syslog setting"},
      {"", "KS3-5010", "no syslog collector: set KS_SYSLOG_ADDR (host:port)"},
      {R"({"settings": {}, "other": 1})", "KS3-5002", "unknown field"},
      {R"({"settings": {"KS_SYSLOG_TRANSPORT": "carrier-pigeon"}})", "KS3-5010", ""},
  };
  for (const Refused& r : refused) {
    ConsoleReply reply = c.Send("POST", "/manager/api/syslog/test", r.body);
    EXPECT_EQ(reply.Code(), r.code) << r.body;
    EXPECT_TRUE(absl::StrContains(reply.Detail(), r.detail)) << reply.Detail();
  }
  const std::string audit = AuditText(c);
  EXPECT_TRUE(absl::StrContains(audit, "syslog.test"));
  EXPECT_TRUE(absl::StrContains(audit, "\"ok\":false"));
}

TEST_F(HostConsoleTest, DiagnosticsAreScrubbed) {
  Start();
  ConsoleClient c = SignedIn();
  StopApp(c);
  std::filesystem::create_directories(dir_ / "logs");
  std::ofstream(dir_ / "logs" / brand::Current().LogFile(), std::ios::app)
      << R"({"time":"2026-12-19T10:00:00Z","level":"ERROR","msg":"source test failed",)"
      << R"("error_code":"KS3-2003","err":"connection to server at \"db.internal.example\" )"
      << R"((10.20.30.40), port 5432 failed: password=hunter2 user=sales"})"
      << "\n";

  ConsoleReply text = c.Get("/manager/api/diagnostics");
  ASSERT_EQ(text.status, 200);
  EXPECT_EQ(text.Header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_TRUE(absl::StrContains(text.Header("Content-Disposition"), "-manager-diagnostics-"));
  EXPECT_TRUE(absl::EndsWith(text.Header("Content-Disposition"), ".txt\""));
  ConsoleReply json = c.Get("/manager/api/diagnostics?format=json");
  ASSERT_EQ(json.status, 200);
  EXPECT_TRUE(absl::EndsWith(json.Header("Content-Disposition"), ".json\""));
  for (const ConsoleReply* r : {&text, &json}) {
    EXPECT_TRUE(absl::StrContains(r->body(), "[REDACTED]"));
    for (const char* planted : {"hunter2", "db.internal.example", "10.20.30.40", "sales"}) {
      EXPECT_FALSE(absl::StrContains(r->body(), planted)) << planted;
    }
  }
  const nlohmann::json report = json.Json();
  EXPECT_EQ(report["app"]["state"], "stopped");
  EXPECT_EQ(report["environment"], kEnvironmentNotAvailable);
  ASSERT_EQ(report["recent_problems"].size(), 1u);
  EXPECT_EQ(report["recent_problems"][0]["code"], "KS3-2003");
  EXPECT_TRUE(report["resources"]["cpu_percent"].is_null());
  EXPECT_TRUE(absl::EndsWith(text.body(), "== The app's environment report\n" +
                                              std::string(kEnvironmentNotAvailable) + "\n"));
  EXPECT_TRUE(absl::StrContains(text.body(), "cpu_percent: —"));
  EXPECT_EQ(c.Get("/manager/api/diagnostics?format=JSON").Header("Content-Type"),
            "text/plain; charset=utf-8");
  EXPECT_TRUE(absl::StrContains(AuditText(c), "diagnostics.download"));
}

TEST_F(HostConsoleTest, NetworkPageFallsBackToThePartialMap) {
  syslogfwd::testing::Collector collector(syslogfwd::testing::Collector::Mode::kTcp);
  ks::testing::ScopedEnv proxy("HTTPS_PROXY", "http://alice:pr0xy-pass@127.0.0.1:1");
  ks::testing::ScopedEnv syslog_addr("KS_SYSLOG_ADDR", collector.addr().c_str());
  ks::testing::ScopedEnv syslog_transport("KS_SYSLOG_TRANSPORT", "tcp");
  Start();
  ConsoleClient c = SignedIn();
  StopApp(c);
  ConsoleReply page = c.Get("/manager/api/network");
  ASSERT_EQ(page.status, 200) << page.body();
  const nlohmann::json map = page.Json();
  EXPECT_TRUE(map.value("partial", false));
  EXPECT_EQ(map["proxy"], "http://127.0.0.1:1");
  std::vector<std::string> ids;
  for (const nlohmann::json& f : map["flows"]) ids.push_back(f["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"app", "manager", "health", "manager-app", "syslog",
                                           "dns", "ntp", "web-proxy"}));

  ConsoleReply check = c.Post("/manager/api/network/check", nlohmann::json::object());
  ASSERT_EQ(check.status, 200) << check.body();
  const nlohmann::json results = check.Json()["results"];
  ASSERT_EQ(results.size(), 2u) << results.dump();
  EXPECT_EQ(results[0]["id"], "syslog");
  EXPECT_EQ(results[0]["detail"], "connected");
  EXPECT_EQ(results[1]["id"], "web-proxy");
  EXPECT_EQ(results[1]["detail"],
            "refused: 127.0.0.1 answers, but nothing listens on port 1 (or a firewall rejects it)");
  EXPECT_FALSE(absl::StrContains(check.body(), "pr0xy-pass"));
  const std::string audit = AuditText(c);
  EXPECT_TRUE(absl::StrContains(audit, "network.check"));
  EXPECT_TRUE(absl::StrContains(audit, "\"partial\":true"));
  EXPECT_TRUE(absl::StrContains(audit, "\"failed\":1"));
}

TEST_F(HostConsoleTest, NetworkPageOfTheRunningAppGetsThisComputersDns) {
  Start();
  ConsoleClient c = SignedIn();
  ASSERT_TRUE(run_->AppRunning());
  HostView facts;
  HostFacts(Context(), facts);
  ConsoleReply page = c.Get("/manager/api/network");
  ASSERT_EQ(page.status, 200) << page.body();
  const nlohmann::json map = page.Json();
  EXPECT_FALSE(map.contains("partial"));
  ASSERT_EQ(map["flows"].size(), 2u);
  EXPECT_EQ(map["flows"][0].value("host", ""), absl::StrJoin(facts.dns.servers, ", "));
  EXPECT_EQ(map["flows"][1]["host"], "ntp.app.example");  // the app's own stays

  ConsoleReply check = c.Post("/manager/api/network/check", nlohmann::json::object());
  ASSERT_EQ(check.status, 200) << check.body();
  EXPECT_EQ(check.Json()["results"].size(), 1u);
  EXPECT_EQ(check.Json()["map"]["flows"][1]["host"], "ntp.app.example");
  const std::string audit = AuditText(c);
  EXPECT_TRUE(absl::StrContains(audit, "\"partial\":false"));
  EXPECT_TRUE(absl::StrContains(audit, "\"failed\":1"));
}

TEST_F(HostConsoleTest, DiagnosticsCarryTheRunningAppsEnvironment) {
  Start();
  ConsoleClient c = SignedIn();
  ASSERT_TRUE(run_->AppRunning());
  const nlohmann::json report = c.Get("/manager/api/diagnostics?format=json").Json();
  EXPECT_EQ(report["app"]["state"], "running");
  EXPECT_GT(report["app"]["pid"].get<int64_t>(), 0);
  ASSERT_TRUE(report["environment"].is_object()) << report["environment"].dump();
  EXPECT_EQ(report["environment"]["version"], "fake");
  const std::string text = c.Get("/manager/api/diagnostics").body();
  EXPECT_FALSE(absl::StrContains(text, std::string(kEnvironmentNotAvailable)));
  EXPECT_TRUE(absl::StrContains(
      text, "pid: " + std::to_string(report["app"]["pid"].get<int64_t>()) + "\n"));
}

}  // namespace
}  // namespace ks::manager
