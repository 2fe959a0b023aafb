// Every secret form, logged through the real set-up: none of its secret bytes
// may reach the log file or the syslog collector, from log lines or from
// forwarded audit entries.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/forwarding.h"
#include "logging/logging.h"
#include "logging/secret_forms.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"
#include "syslogfwd/forwarder.h"

namespace ks::cli {
namespace {

using ks::testing::ExpectNoSecret;
using ks::testing::SecretForm;
using ks::testing::SecretForms;
using logging::Log;
using logging::SetupTo;

TEST(SecretForms, NoneReachesTheFileOrTheCollector) {
  ks::testing::TempDir tmp;
  syslogfwd::testing::Collector collector(syslogfwd::testing::Collector::Mode::kTcp);
  Log log = SetupTo(tmp.path().string(), slog::Level::kInfo, /*console=*/false, "k");
  Forwarding fwd = Forward(
      log.logger,
      syslogfwd::Config{.addr = collector.addr(), .transport = "tcp", .level = "info", .app = "k"});
  ASSERT_TRUE(fwd.error.empty()) << fwd.error;
  for (const SecretForm& form : SecretForms()) {
    fwd.logger.Error(form.text, {slog::String("detail", form.text)});
    syslogfwd::Event(
        syslogfwd::Severity::kNotice, "audit",
        {{"actor", "ann"}, {"action", "source.test"}, {"detail", {{"note", form.text}}}});
  }
  // Two per form; the "connected" line stays in the file.
  const std::vector<std::string> sent = collector.Wait(2 * SecretForms().size());
  EXPECT_GE(sent.size(), 2 * SecretForms().size());
  EXPECT_FALSE(fwd.close.Close());
  log.close.Close();
  std::ifstream in(tmp / "k.jsonl");
  std::stringstream file;
  file << in.rdbuf();
  std::string all_sent;
  for (const std::string& message : sent) all_sent += message + "\n";
  for (const SecretForm& form : SecretForms()) {
    ExpectNoSecret(file.str(), form, "log file");
    ExpectNoSecret(all_sent, form, "collector");
  }
}

}  // namespace
}  // namespace ks::cli
