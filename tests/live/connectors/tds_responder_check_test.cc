// The scripted SQL Server checked with tedious (tests/support/tds_responder/tedious_check.mjs),
// a client written apart from the connector's: it signs in, reads typed rows, meets error 229,
// and stops the endless batch, with and without TLS. Here, what the server saw of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/run_command.h"
#include "support/tds_responder/tds_responder.h"
#include "support/tds_responder/test_certs.h"

namespace ks::testing {
namespace {

const std::filesystem::path kHere =
    std::filesystem::path(KS_SOURCE_DIR) / "tests/support/tds_responder";

void Script(TdsResponder& server) {
  server.Answer(
      "FROM t",
      {.columns = {{"id", TdsType::kBigInt}, {"name", TdsType::kText}, {"score", TdsType::kFloat}},
       .rows = {{int64_t{7}, std::string("Zoë"), 1.5},
                {std::monostate{}, std::monostate{}, std::monostate{}}}});
  server.Answer("FROM secret",
                {.error_number = 229,
                 .error_text = "The SELECT permission was denied on the object 'secret'."});
  server.Answer("FROM slow", {.endless = true});
}

TEST(TdsResponderCheck, AnIndependentClientReadsTheScript) {
  ASSERT_TRUE(std::filesystem::exists(kHere / "node_modules/tedious"))
      << "the responder check's npm packages are missing: run scripts/setup";
  TdsResponder plain;
  TdsResponder tls("secret", TestCerts::Shared().Server("loopback"));
  Script(plain);
  Script(tls);

  const CommandResult run =
      RunCommand({KS_NODE, (kHere / "tedious_check.mjs").string(), std::to_string(plain.port()),
                  std::to_string(tls.port()), TestCerts::Shared().ca()});
  EXPECT_EQ(run.exit_code, 0) << run.output;

  for (const TdsResponder* server : {&plain, &tls}) {
    SCOPED_TRACE(server == &tls ? "over TLS" : "without encryption");
    // Per server: typed rows, a wrong password, 229, the deadline and the cancel.
    const auto logins = server->logins();
    ASSERT_EQ(logins.size(), 5u) << run.output;
    for (const TdsLogin& login : logins) {
      EXPECT_EQ(login.user, "reader");
      EXPECT_EQ(login.database, "Sales");
      EXPECT_EQ(login.app, "tedious-check");
      EXPECT_EQ(login.over_tls, server == &tls);
    }
    EXPECT_GE(server->attentions(), 1) << "the deadline sends one, the later cancel most likely";
  }
}

}  // namespace
}  // namespace ks::testing
