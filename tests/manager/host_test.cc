// The host page's rules over captured texts: the warnings, the time tools' answers, resolv.conf
// and the adapter walk; the health verdict; the diagnostics text and its host and login scrub.
#include "manager/host.h"

#include <absl/strings/match.h>
#include <absl/time/clock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "certs/generate.h"
#include "manager/cert_apply.h"
#include "manager/health.h"
#include "manager/report.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

// A view with nothing to warn about.
HostView Healthy() {
  HostView v;
  v.disk = {"/data", 50, 100};
  v.memory_total = 100;
  v.memory_available = 50;
  v.time.ntp.enabled = true;
  v.time.ntp.synchronized = true;
  v.time.ntp.offset_ms = 3;
  v.dns.servers = {"10.0.0.53"};
  return v;
}

TEST(HostWarnings, EachRuleAtItsEdge) {
  struct Case {
    const char* name;
    std::function<void(HostView&)> change;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"healthy", [](HostView&) {}, {}},
      {"disk at 10 %",
       [](HostView& v) {
         v.disk = {"/data", 1000, 10000};
       },
       {}},
      {"disk at 9.99 %",
       [](HostView& v) {
         v.disk = {"/data", 999, 10000};
       },
       {"The data folder's disk has 9% free (/data)."}},
      {"disk unknown",
       [](HostView& v) {
         v.disk = {"/data", 0, 0};
       },
       {}},
      {"memory at 4 %",
       [](HostView& v) { v.memory_available = 4; },
       {"Memory is low: 4% available."}},
      {"memory at 5 %", [](HostView& v) { v.memory_available = 5; }, {}},
      {"offset 1000 ms", [](HostView& v) { v.time.ntp.offset_ms = 1000; }, {}},
      {"offset 1000.1 ms",
       [](HostView& v) { v.time.ntp.offset_ms = 1000.1; },
       {"The clock is 1.0 seconds from its time server."}},
      {"offset -1500 ms",
       [](HostView& v) { v.time.ntp.offset_ms = -1500; },
       {"The clock is -1.5 seconds from its time server."}},
      {"not synchronised",
       [](HostView& v) {
         v.time.ntp.synchronized = false;
         v.time.ntp.server = "time.example";
       },
       {"The clock is not synchronised with its time server yet (time.example). Check that the "
        "server can reach it (UDP port 123)."}},
      {"time service off",
       [](HostView& v) {
         v.time.ntp.enabled = false;
         v.time.ntp.synchronized = false;
       },
       {"The clock is not kept in time by NTP: sign-in sessions, certificates and the audit "
        "trail's times depend on it. Turn on the system's time synchronisation."}},
      {"no DNS",
       [](HostView& v) { v.dns.servers.clear(); },
       {"No DNS server was found: names (a database's host, the syslog collector) may not "
        "resolve."}},
      {"syslog over udp",
       [](HostView& v) {
         v.syslog.addr = "logs:514";
         v.syslog.transport = "udp";
       },
       {"Syslog is sent over plain UDP: user names and questions cross the network readable. "
        "Use tls where the collector has it."}},
      {"udp without an address", [](HostView& v) { v.syslog.transport = "udp"; }, {}},
      {"problems and a failing collector",
       [](HostView& v) {
         v.syslog.addr = "logs:6514";
         v.syslog.transport = "tls";
         v.syslog.manager.on = true;
         v.syslog.manager.last_error = "connection refused";
         v.syslog.app = nlohmann::json{{"problem", "the CA file cannot be read"}};
       },
       {"Syslog forwarding is off: the CA file cannot be read",
        "The syslog collector cannot be reached: connection refused"}},
  };
  for (const Case& c : cases) {
    HostView v = Healthy();
    c.change(v);
    EXPECT_EQ(HostWarnings(v), c.want) << c.name;
  }
}

TEST(HostTimeTools, W32tmAnswers) {
  const NtpView synced = W32timeFrom(
      "Leap Indicator: 0(no warning)\r\nStratum: 3 (secondary reference)\r\n"
      "Last Successful Sync Time: 19/12/2026 10:01:02\r\nSource: dc1.corp.example\r\n"
      "Phase Offset: -0.0012345s\r\n");
  EXPECT_EQ(synced.service, "w32time");
  EXPECT_EQ(synced.server, "dc1.corp.example");
  EXPECT_EQ(synced.enabled, true);
  EXPECT_EQ(synced.synchronized, true);
  EXPECT_NEAR(*synced.offset_ms, -1.2345, 1e-9);
  EXPECT_EQ(synced.last_sync, "19/12/2026 10:01:02");

  const NtpView cmos = W32timeFrom(
      "Leap Indicator: 0(no warning)\nSource: Local CMOS Clock\n"
      "Phase Offset: not a number\n");
  EXPECT_EQ(cmos.enabled, false);
  EXPECT_EQ(cmos.synchronized, true);
  EXPECT_FALSE(cmos.offset_ms);

  EXPECT_EQ(W32timeFrom("Leap Indicator: 3(not synchronized)\n").synchronized, false);

  const NtpView silent = W32timeFrom("");
  EXPECT_EQ(silent.detail, "the Windows Time service did not answer (w32tm /query /status)");
  EXPECT_EQ(silent.enabled, false);
  HostView v = Healthy();
  v.time.ntp = silent;
  const std::vector<std::string> warnings = HostWarnings(v);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(absl::StartsWith(warnings[0], "The clock is not kept in time by NTP"));
}

TEST(HostTimeTools, LinuxTimeServices) {
  const NtpView timesyncd = TimedatectlFrom(
      "Timezone=Europe/London\nLocalRTC=no\nCanNTP=yes\nNTP=yes\nNTPSynchronized=no\n"
      "ServerName=ntp.example\nServerAddress=10.0.0.123\n");
  EXPECT_EQ(timesyncd.enabled, true);
  EXPECT_EQ(timesyncd.synchronized, false);
  EXPECT_EQ(timesyncd.server, "ntp.example");
  EXPECT_FALSE(TimedatectlFrom("CanNTP=no\n").enabled);

  const NtpView chrony = ChronyFrom(
      "Reference ID    : C0A80101 (ntp.example)\nStratum         : 3\n"
      "Ref time (UTC)  : Sat Dec 19 10:00:00 2026\n"
      "System time     : 1.500000000 seconds slow of NTP time\nLeap status     : Normal\n");
  EXPECT_EQ(chrony.server, "ntp.example");
  EXPECT_NEAR(*chrony.offset_ms, -1500, 1e-9);
  EXPECT_EQ(chrony.synchronized, true);
  EXPECT_EQ(chrony.last_sync, "Sat Dec 19 10:00:00 2026");
  EXPECT_EQ(ChronyFrom("Leap status     : Not synchronised\n").synchronized, false);
}

TEST(HostDns, ResolvConfAndTheAdapterWalk) {
  const DnsView conf = ResolvConfFrom(
      "# written by hand\nnameserver 10.0.0.53\nnameserver 10.0.0.53\nnameserver ::1\n"
      "search corp.example lab.example\n; comment\n");
  EXPECT_EQ(conf.servers, (std::vector<std::string>{"10.0.0.53", "::1"}));
  EXPECT_EQ(conf.search, (std::vector<std::string>{"corp.example", "lab.example"}));

  const DnsView walked = WindowsDns({{true, {"10.0.0.53", "fd00::53"}, "corp.example"},
                                     {false, {"192.168.1.1"}, "home"},
                                     {true, {"10.0.0.53"}, "corp.example"}});
  EXPECT_EQ(walked.servers, (std::vector<std::string>{"10.0.0.53", "fd00::53"}));
  EXPECT_EQ(walked.search, (std::vector<std::string>{"corp.example"}));
  EXPECT_EQ(walked.source, "the network adapters");
}

TEST(HostView, JsonLeavesEmptyMembersOutAndListsIn) {
  HostView v;
  v.os = "linux";
  const nlohmann::ordered_json json = v.ToJson();
  EXPECT_TRUE(json["interfaces"].is_array());
  EXPECT_TRUE(json["warnings"].is_array());
  EXPECT_TRUE(json["dns"]["servers"].is_array());
  for (const char* absent : {"kernel", "boot_time", "uptime_seconds", "load", "memory_total"}) {
    EXPECT_FALSE(json.contains(absent)) << absent;
  }
  EXPECT_TRUE(json["syslog"].contains("manager"));
}

TEST(Health, VerdictFromTheStates) {
  CertSummary expiring;
  expiring.expiring = true;
  CertSummary expired;
  expired.expired = true;
  syslogfwd::Stats failing;
  failing.on = true;
  failing.last_error = "refused";
  syslogfwd::Stats off_with_problem;
  off_with_problem.problem = "bad CA";
  Status running;
  running.state = std::string(kRunning);
  Status hung = running;
  hung.missed_probes = 1;
  Status stopped;
  struct Case {
    const char* name;
    HealthInputs in;
    int http;
    const char* status;
    nlohmann::json checks;
  };
  const Case cases[] = {
      {"running",
       {.app = running, .disk = DiskSpace{50, 100}},
       200,
       "ok",
       {{"app", "running"}, {"disk", "ok"}, {"manager", "ok"}}},
      {"stopped with all else ok",
       {.app = stopped, .disk = DiskSpace{50, 100}},
       503,
       "down",
       {{"app", "stopped"}, {"disk", "ok"}, {"manager", "ok"}}},
      {"hung", {.app = hung}, 503, "down", {{"app", "not answering"}, {"manager", "ok"}}},
      {"expiring certificate",
       {.app = running, .cert = expiring},
       200,
       "degraded",
       {{"app", "running"}, {"certificate", "expiring"}, {"manager", "ok"}}},
      {"expired certificate",
       {.app = running, .cert = expired},
       200,
       "degraded",
       {{"app", "running"}, {"certificate", "expired"}, {"manager", "ok"}}},
      {"disk at 10 %",
       {.app = running, .disk = DiskSpace{10, 100}},
       200,
       "ok",
       {{"app", "running"}, {"disk", "ok"}, {"manager", "ok"}}},
      {"disk under 10 %",
       {.app = running, .disk = DiskSpace{999, 10000}},
       200,
       "degraded",
       {{"app", "running"}, {"disk", "low"}, {"manager", "ok"}}},
      {"collector failing",
       {.app = running, .syslog = failing},
       200,
       "degraded",
       {{"app", "running"}, {"manager", "ok"}, {"syslog", "failing"}}},
      {"forwarding off with a problem",
       {.app = running, .syslog = off_with_problem},
       200,
       "degraded",
       {{"app", "running"}, {"manager", "ok"}, {"syslog", "failing"}}},
  };
  for (const Case& c : cases) {
    const HealthVerdict v = HealthOf(c.in);
    EXPECT_EQ(v.http_status, c.http) << c.name;
    EXPECT_EQ(v.status, c.status) << c.name;
    EXPECT_EQ(v.checks, c.checks) << c.name;
  }
}

TEST(Health, CertificateTenDaysFromExpiryIsExpiring) {
  ks::testing::TempDir dir;
  const std::string path = (dir / "cert.pem").string();
  std::ofstream(path) << certs::CertPem(certs::SelfSigned({"127.0.0.1"}, 10, absl::Now()));
  auto summary = [&](const std::string& cert_file) {
    std::ostringstream out;
    Options o;
    o.settings.data_dir = (dir / "data").string();
    o.settings.tls_cert = cert_file;
    o.out = &out;
    Manager m(std::move(o), slog::Logger());
    return CertSummaryOf(Certificates(m, nullptr), absl::Now());
  };
  EXPECT_FALSE(summary(""));
  std::optional<CertSummary> cert = summary(path);
  ASSERT_TRUE(cert);
  EXPECT_TRUE(cert->expiring);
  Status running;
  running.state = std::string(kRunning);
  EXPECT_EQ(HealthOf({.app = running, .cert = cert}).status, "degraded");
  EXPECT_FALSE(summary((dir / "missing.pem").string()));
}

TEST(Report, TextFormOfValues) {
  const nlohmann::json value = nlohmann::json::parse(R"({
    "b": {"pid": 4242, "cpu": null, "ratio": 0.5, "tiny": 0.00001, "big": 12345678.5},
    "a": [], "c": [1, {"x": true}]})");
  std::string out;
  WriteText(out, value, "");
  EXPECT_EQ(out,
            "a:\n  (none)\n"
            "b:\n  big: 1.23456785e+07\n  cpu: —\n  pid: 4242\n  ratio: 0.5\n  tiny: 1e-05\n"
            "c:\n  - 1\n  -\n    x: true\n");

  const nlohmann::json report = {{"report", "X Manager diagnostics"},
                                 {"generated_at", "2026-12-19T10:00:00Z"},
                                 {"generated_by", "manager"},
                                 {"recent_problems", nlohmann::json::array()},
                                 {"environment", std::string(kEnvironmentNotAvailable)}};
  const std::string text = ReportText(report);
  EXPECT_TRUE(absl::StartsWith(text,
                               "X Manager diagnostics\nGenerated 2026-12-19T10:00:00Z by "
                               "manager\n"));
  EXPECT_TRUE(absl::StrContains(text, "== Newest warnings and errors in the app's log\n(none)\n"));
  EXPECT_TRUE(absl::EndsWith(
      text, "== The app's environment report\n" + std::string(kEnvironmentNotAvailable) + "\n"));
}

TEST(Report, HostsAndLoginsAreMasked) {
  struct Case {
    const char* text;
    std::vector<const char*> gone;
  };
  const Case cases[] = {
      {R"(connection to server at "db.internal.example" (10.20.30.40), port 5432 failed: )"
       R"(FATAL: password authentication failed for user "sales")",
       {"db.internal.example", "10.20.30.40", "sales"}},
      {"dial tcp db7.corp.example:1433: i/o timeout", {"db7.corp.example"}},
      {"Server=sql01;User Id=sa;Password=hunter2", {"sql01", "sa;", "hunter2"}},
      {"postgres://report:pw1@pg.example/sales failed", {"report", "pw1"}},
      {"Access denied for user 'bob'@'[2001:db8::7]'", {"bob", "2001:db8::7"}},
  };
  for (const Case& c : cases) {
    const std::string out = ScrubHostsAndLogins(c.text);
    EXPECT_TRUE(absl::StrContains(out, "[REDACTED]")) << out;
    for (const char* gone : c.gone) {
      EXPECT_FALSE(absl::StrContains(out, gone)) << gone << " in " << out;
    }
  }
  EXPECT_EQ(ScrubHostsAndLogins("the app stopped by itself"), "the app stopped by itself");
}

}  // namespace
}  // namespace ks::manager
