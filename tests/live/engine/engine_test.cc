/*
 * Checks that Parse maps each accepted spelling to one of four engine names and refuses the rest,
 * and that Label gives those names a display text but hands back an unknown name as it came.
 */
#include "live/engine/engine.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace ks::live::engine {
namespace {

// Matching is exact: neither case nor surrounding blanks are forgiven, so "PG" and "postgres " are
// refused although "pg" and "postgres" are accepted.
TEST(EngineTest, ParseNamesAndAliasesExactly) {
  struct Case {
    std::string name;
    std::string want;  // empty: refused
  };
  const Case cases[] = {
      {"postgres", "postgres"},
      {"pg", "postgres"},
      {"postgresql", "postgres"},
      {"mysql", "mysql"},
      {"mariadb", "mysql"},
      {"mssql", "mssql"},
      {"sqlserver", "mssql"},
      {"oracle", "oracle"},
      {"PG", ""},
      {" postgres", ""},
      {"postgres ", ""},
      {"", ""},
      {"db2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.want.empty()) {
      try {
        Parse(c.name);
        ADD_FAILURE() << "accepted";
      } catch (const InvalidArgument& e) {
        // The message quotes the name as it was typed, which makes a stray blank visible.
        EXPECT_EQ(std::string(e.what()),
                  "unknown database engine \"" + c.name +
                      "\" (expected postgres, mysql (also for MariaDB), mssql or oracle)");
      }
    } else {
      EXPECT_EQ(Parse(c.name), c.want);
    }
  }
}

TEST(EngineTest, LabelNamesKnownEnginesAndEchoesOthers) {
  EXPECT_EQ(Label("postgres"), "PostgreSQL");
  EXPECT_EQ(Label("mysql"), "MySQL / MariaDB");
  EXPECT_EQ(Label("mssql"), "SQL Server");
  EXPECT_EQ(Label("oracle"), "Oracle");
  EXPECT_EQ(Label("db2"), "db2");
}

}  // namespace
}  // namespace ks::live::engine
