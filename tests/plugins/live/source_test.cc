// A live source before any connection: dialects, the snapshot gates and closing.
#include <gtest/gtest.h>

#include "plugin/errors.h"
#include "plugins/live/plugin.h"

namespace ks::plugins::live {
namespace {

plugin::Config Unreachable() {
  plugin::Config config;
  // Port 1 on loopback: nothing listens, so any attempt to connect fails at once.
  config.settings = {{"host", "127.0.0.1"}, {"port", "1"}, {"database", "shop"}, {"user", "u"}};
  config.secrets = {{"password", "pw-secret"}};
  return config;
}

TEST(LiveSourceUnitTest, DialectByEngine) {
  struct Case {
    std::string kind, limit, left, right;
  } cases[] = {{"postgres", "LIMIT", "\"", "\""},
               {"mariadb", "LIMIT", "`", "`"},
               {"mssql", "TOP", "[", "]"},
               {"oracle", "FETCH FIRST", "\"", "\""}};
  for (const Case& c : cases) {
    plugin::Config config = Unreachable();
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

TEST(LiveSourceUnitTest, GatesComeBeforeAnyConnection) {
  const LivePlugin postgres(*FindKind("postgres"));
  plugin::Config config = Unreachable();
  EXPECT_THROW(postgres.Open(config)->Query(Context(), "SELECT 1", {}), plugin::NotTestedError);
  config.snapshot = plugin::Snapshot{.read_only = false, .extra = {{"catalog", nullptr}}};
  EXPECT_THROW(postgres.Open(config)->Query(Context(), "SELECT 1", {}), plugin::NotReadOnlyError);
  config.snapshot->read_only = true;
  config.snapshot->extra = {{"catalog", {{"tables", "not a list"}}}};
  try {
    postgres.Open(config)->Query(Context(), "SELECT 1", {});
    ADD_FAILURE() << "an unreadable kept catalogue was used";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("the cached table list is unreadable; test the source "
                                          "again: ",
                                          0),
              0u)
        << e.what();
  }

  auto source = postgres.Open(Unreachable());
  EXPECT_NO_THROW(source->Close());  // never connected
  const plugin::Health health = source->GetHealth(Context());
  EXPECT_EQ(health.status, "failing");
  EXPECT_EQ(health.detail.find("pw-secret"), std::string::npos);
}

}  // namespace
}  // namespace ks::plugins::live
