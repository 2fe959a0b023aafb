/*
 * Passes a file logger and a syslog configuration to Forward and checks the logger, error text and
 * closer that come back. When forwarding is off or its configuration is refused, the logger keeps
 * the handler it had; when it is on, a collector listening on TCP receives the lines as well. The
 * problem text and the default sender are shared by the whole process, so the tests clear the one
 * and check that closing removes the other. Forwarding is closed before the log it wraps.
 */
#include "cli/forwarding.h"

#include <absl/time/clock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "logging/logging.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"
#include "syslogfwd/forwarder.h"

namespace ks::cli {
namespace {

using logging::Log;
using logging::SetupTo;
using syslogfwd::testing::Collector;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text after the RFC 5424 header (seven space-separated fields).
std::string Text(const std::string& m) {
  // Each round moves just past the next space. After seven, the rest is the message, whose own
  // spaces are left alone.
  size_t pos = 0;
  for (int n = 0; n < 7; ++n) pos = m.find(' ', pos) + 1;
  return m.substr(pos);
}

std::string Dots(int n) {
  std::string out;
  // The bullet takes several bytes in UTF-8, so it is appended as a string and counted in
  // characters, not bytes.
  for (int k = 0; k < n; ++k) out += "\u2022";
  return out;
}

TEST(Forward, OffWithoutAnAddress) {
  testing::TempDir tmp;
  Log log = SetupTo(tmp.path().string(), slog::Level::kInfo, false, "k");
  syslogfwd::SetProblem("");
  Forwarding fwd = Forward(log.logger, syslogfwd::Config{});
  // The same handler means that no forwarding layer was put around the logger.
  EXPECT_EQ(fwd.logger.handler(), log.logger.handler());
  EXPECT_TRUE(fwd.error.empty());
  EXPECT_FALSE(fwd.close.Close());
  EXPECT_TRUE(syslogfwd::Status().problem.empty());
  log.close.Close();
}

TEST(Forward, RefusedConfigurationKeepsTheLogAndTheReason) {
  testing::TempDir tmp;
  Log log = SetupTo(tmp.path().string(), slog::Level::kInfo, false, "k");
  Forwarding fwd =
      Forward(log.logger, syslogfwd::Config{.addr = "siem:6514", .transport = "smoke"});
  EXPECT_EQ(fwd.logger.handler(), log.logger.handler());
  EXPECT_EQ(fwd.error, "KS_SYSLOG_TRANSPORT=\"smoke\": one of tls, tcp, udp");
  EXPECT_EQ(syslogfwd::Status().problem, fwd.error);
  EXPECT_FALSE(syslogfwd::Status().on);
  // Clears the shared problem text, which would otherwise be seen by later tests in this process.
  syslogfwd::SetProblem("");
  log.close.Close();
}

TEST(Forward, CollectorGetsTheSameMaskedLinesAtItsLevel) {
  testing::TempDir tmp;
  Collector collector(Collector::Mode::kTcp);
  Log log = SetupTo(tmp.path().string(), slog::Level::kInfo, false, "k");
  Forwarding fwd = Forward(
      log.logger, syslogfwd::Config{
                      .addr = collector.addr(), .transport = "tcp", .level = "error", .app = "k"});
  ASSERT_TRUE(fwd.error.empty()) << fwd.error;
  fwd.logger.Info("info only to the file");
  fwd.logger.Debug("to nobody");
  fwd.logger.Error("failed for jo@ex.org", {slog::String("password", "x")});
  const std::vector<std::string> got = collector.Wait(1);
  ASSERT_EQ(got.size(), 1u);
  // The number is facility times 8 plus severity: 16 * 8 + 3 = 131, local0 and error.
  EXPECT_TRUE(got[0].starts_with("<131>1 ")) << got[0];

  // An audit entry passes the scrub hook Forward installed.
  syslogfwd::Event(syslogfwd::Severity::kNotice, "audit",
                   {{"actor", "jo@ex.org"},
                    {"action", "login"},
                    {"at", "2026-01-01T00:00:00Z"},
                    {"detail", "call +44 20 7946 0958"}});
  // The audit entry arrives although a notice is below the configured "error": that level holds
  // back log lines, not events.
  const std::vector<std::string> all = collector.Wait(2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(fwd.close.Close());
  EXPECT_EQ(syslogfwd::Default(), nullptr);
  log.close.Close();

  // Read after the log is closed, so its last lines are in the file.
  const std::vector<std::string> file = Lines((tmp / "k.jsonl").string());
  std::string error_line;
  bool saw_info = false;
  bool saw_connected = false;
  for (const std::string& line : file) {
    const nlohmann::json j = nlohmann::json::parse(line);
    saw_info = saw_info || j["msg"] == "info only to the file";
    saw_connected = saw_connected || j["msg"] == "syslog: connected";
    if (j["level"] == "ERROR") error_line = line;
    EXPECT_NE(j["msg"], "to nobody");
  }
  EXPECT_TRUE(saw_info);
  EXPECT_TRUE(saw_connected);
  // The collector's copy equals the file's line (apart from the line end).
  EXPECT_EQ(Text(got[0]), error_line);
  const nlohmann::json j = nlohmann::json::parse(error_line);
  EXPECT_EQ(j["msg"], "failed for j" + Dots(7) + "g");
  EXPECT_EQ(j["password"], "[REDACTED]");

  const nlohmann::json entry = nlohmann::json::parse(Text(all[1]));
  // The actor keeps its full address, since an audit entry must say who acted; free text in the
  // detail is masked.
  EXPECT_EQ(entry["actor"], "jo@ex.org");
  EXPECT_EQ(entry["action"], "login");
  EXPECT_EQ(entry["at"], "2026-01-01T00:00:00Z");
  // The number with its plus sign and spaces has 16 characters: the plus and the final 8 stay, 14
  // are masked.
  EXPECT_EQ(entry["detail"], "call +" + Dots(14) + "8");
}

}  // namespace
}  // namespace ks::cli
