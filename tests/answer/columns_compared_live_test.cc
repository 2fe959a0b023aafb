// A condition of one column on another of the same row, run on in-memory DuckDB and on the
// PostgreSQL and MariaDB test servers: each engine keeps the same rows for amounts and for dates,
// and a row whose cell on either side is empty passes no comparison.
#include <gtest/gtest.h>

#include <string>

#include "answer/choices.h"
#include "answer/sql_dialect.h"
#include "answer/sql_engines.h"

namespace ks::answer {
namespace {

using testing::Rows;
using testing::TestEngine;

void RunColumnConditions(TestEngine& engine) {
  const SqlDialect dialect =
      SqlDialect::For(engine.Name(), engine.QuoteLeft(), engine.QuoteRight());
  engine.Exec("DROP TABLE IF EXISTS plans");
  // Names with blanks and capitals, as loaded files keep them, so that quoting is exercised.
  engine.Exec("CREATE TABLE plans (id INT, " + dialect.Quote("Budget") + " DECIMAL(10,2), " +
              dialect.Quote("Actual Spend") + " DECIMAL(10,2), " + dialect.Quote("Due Date") +
              " DATE, " + dialect.Quote("Paid Date") + " DATE)");
  engine.Exec(
      "INSERT INTO plans VALUES (1, 100, 120, '2024-01-31', '2024-02-03'), "
      "(2, 200, 150, '2024-02-28', '2024-02-20'), (3, 300, 300, '2024-03-31', NULL), "
      "(4, NULL, 50, '2024-04-30', '2024-04-30')");
  const auto kept = [&](const std::string& column, const std::string& op,
                        const std::string& other) {
    const std::vector<std::string> conditions = dialect.Conditions(
        {Filter{.column = column, .op = op, .values = {ColumnReference(other)}}}, nullptr);
    EXPECT_EQ(conditions.size(), 1u);
    return engine.Query("SELECT id FROM plans WHERE " + conditions.front() + " ORDER BY id");
  };
  EXPECT_EQ(kept("Actual Spend", ">", "Budget"), (Rows{{"1"}}));
  EXPECT_EQ(kept("Actual Spend", "<=", "Budget"), (Rows{{"2"}, {"3"}}));
  EXPECT_EQ(kept("Paid Date", ">", "Due Date"), (Rows{{"1"}}));
  EXPECT_EQ(kept("Paid Date", "<=", "Due Date"), (Rows{{"2"}, {"4"}}));
}

TEST(ColumnConditionsSql, KeepTheSameRowsOnDuckDB) { RunColumnConditions(*testing::OpenDuckDB()); }
TEST(ColumnConditionsSql, KeepTheSameRowsOnPostgres) {
  RunColumnConditions(*testing::OpenPostgres());
}
TEST(ColumnConditionsSql, KeepTheSameRowsOnMariaDB) {
  RunColumnConditions(*testing::OpenMariaDB());
}

}  // namespace
}  // namespace ks::answer
