// A live source before any connection: dialects, the snapshot gates and closing.
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include "plugin/errors.h"
#include "plugins/live/plugin.h"
#include "support/http_server.h"

namespace ks::plugins::live {
namespace {

plugin::Config Unreachable() {
  plugin::Config config;
  // Port 1 on loopback: nothing listens, so any attempt to connect fails at once.
  config.settings = {{"host", "127.0.0.1"}, {"port", "1"}, {"database", "shop"}, {"user", "u"}};
  // An unusual value, so that finding it in a message can only mean that the password leaked.
  config.secrets = {{"password", "pw-secret"}};
  return config;
}

TEST(LiveSourceUnitTest, DialectByEngine) {
  // Left and right quotes are separate fields because SQL Server's brackets differ from each
  // other.
  struct Case {
    std::string kind, limit, left, right;
  } cases[] = {{"postgres", "LIMIT", "\"", "\""},
               {"mariadb", "LIMIT", "`", "`"},
               {"mssql", "TOP", "[", "]"},
               {"oracle", "FETCH FIRST", "\"", "\""}};
  for (const Case& c : cases) {
    plugin::Config config = Unreachable();
    // The snapshot alone feeds the dialect, so no server is needed. The major version is a
    // fraction on purpose: it has to be cut to 12, where rounding would give 13.
    config.snapshot = plugin::Snapshot{.server = "Server 12", .extra = {{"major", 12.7}}};
    const plugin::Dialect dialect = LivePlugin(*FindKind(c.kind)).Open(config)->GetDialect();
    EXPECT_EQ(dialect.limit, c.limit) << c.kind;
    EXPECT_EQ(dialect.quote_left, c.left) << c.kind;
    EXPECT_EQ(dialect.quote_right, c.right) << c.kind;
    EXPECT_EQ(dialect.major, 12) << c.kind;  // read back from JSON as a float
    EXPECT_EQ(dialect.product, "Server 12") << c.kind;
    EXPECT_FALSE(dialect.rules.empty());
  }
}

// This build's SQL Server driver has no token login: every Microsoft Entra kind is reached and
// then fails its sign-in with the same sentence, its secret nowhere in the report.
TEST(LiveSourceUnitTest, EntraSourcesSayTheDriverCannotSignIn) {
  // A web server is enough here, because the reached check passes as soon as something accepts the
  // connection. The listener must outlive the loop, since each mode connects to its port.
  ks::testing::LoopbackHttpServer listener([](const ks::testing::HttpRequest& request) {
    return ks::testing::HttpResponse{boost::beast::http::status::ok, request.version()};
  });
  const LivePlugin mssql(*FindKind("mssql"));
  for (const char* mode : {"entra-service-principal", "entra-password", "entra-managed-identity",
                           "entra-interactive"}) {
    plugin::Config config = Unreachable();
    config.desktop = true;  // where the browser sign-in exists
    config.settings["port"] = absl::StrCat(listener.port());
    config.settings["auth"] = mode;
    config.settings["tenant_id"] = "contoso";
    const plugin::TestReport report = mssql.Open(config)->Test(Context());
    EXPECT_FALSE(report.ok) << mode;
    std::map<std::string, plugin::Check> checks;
    for (const plugin::Check& check : report.checks) checks[check.id] = check;
    EXPECT_EQ(checks["reached"].status, plugin::kCheckPass) << mode;
    EXPECT_EQ(checks["signed_in"].status, plugin::kCheckFail) << mode;
    EXPECT_EQ(checks["signed_in"].detail,
              "this build's SQL Server driver cannot sign in with Microsoft Entra ID")
        << mode;
  }
}

// Each step supplies what the gate before it wanted: no snapshot, then one that is not read-only,
// then a read-only one whose table list cannot be read. The address refuses connections, so a gate
// placed after connecting would show up as a different error.
TEST(LiveSourceUnitTest, GatesComeBeforeAnyConnection) {
  const LivePlugin postgres(*FindKind("postgres"));
  plugin::Config config = Unreachable();
  EXPECT_THROW(postgres.Open(config)->Query(Context(), "SELECT 1", {}), plugin::NotTestedError);
  // The catalogue is null here, and still the read-only refusal is the one that comes out.
  config.snapshot = plugin::Snapshot{.read_only = false, .extra = {{"catalog", nullptr}}};
  EXPECT_THROW(postgres.Open(config)->Query(Context(), "SELECT 1", {}), plugin::NotReadOnlyError);
  config.snapshot->read_only = true;
  // A string stands where the list of tables belongs, so reading the kept catalogue fails before a
  // connection is tried.
  config.snapshot->extra = {{"catalog", {{"tables", "not a list"}}}};
  try {
    postgres.Open(config)->Query(Context(), "SELECT 1", {});
    ADD_FAILURE() << "an unreadable kept catalogue was used";
  } catch (const std::exception& e) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The text after the prefix is left open.
    EXPECT_EQ(std::string(e.what()).rfind("the cached table list is unreadable; test the source "
                                          "again: ",
                                          0),
              0u)
        << e.what();
  }

  auto source = postgres.Open(Unreachable());
  // Close has to cope with a source that holds no connection, and GetHealth must still answer
  // after it by reporting the failure instead of throwing.
  EXPECT_NO_THROW(source->Close());  // never connected
  const plugin::Health health = source->GetHealth(Context());
  EXPECT_EQ(health.status, "failing");
  EXPECT_EQ(health.detail.find("pw-secret"), std::string::npos);
}

}  // namespace
}  // namespace ks::plugins::live
