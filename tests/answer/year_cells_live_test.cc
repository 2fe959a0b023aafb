// The year in a text cell, run on in-memory DuckDB and on the PostgreSQL and MariaDB test
// servers: each engine must find the same first year as the reader does, and NULL for a cell
// without one. SQL Server and Oracle have no server here: their text is checked for the pieces
// each engine needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/score_cells.h"
#include "answer/sql_dialect.h"
#include "answer/sql_engines.h"
#include "answer/year_cells.h"

namespace ks::answer {
namespace {

using testing::Rows;
using testing::TestEngine;

const std::vector<std::string>& Cells() {
  static const std::vector<std::string> kCells = {"1952",
                                                  "March 1965",
                                                  "September 21, 1979",
                                                  "1965 (re-issue)",
                                                  "2004–2008",
                                                  "1952–56",
                                                  "2009–",
                                                  "Unknown",
                                                  "12345",
                                                  "Released: May 1999",
                                                  "x1999y",
                                                  "21999"};
  return kCells;
}

void RunYears(TestEngine& engine) {
  const SqlDialect dialect =
      SqlDialect::For(engine.Name(), engine.QuoteLeft(), engine.QuoteRight());
  engine.Exec("DROP TABLE IF EXISTS year_cells");
  engine.Exec(std::string("CREATE TABLE year_cells (id INT, ") + dialect.Quote("Released") +
              " VARCHAR(40))" + (engine.Name() == "mysql" ? " DEFAULT CHARSET=utf8mb4" : ""));
  Rows expected;
  for (size_t at = 0; at < Cells().size(); ++at) {
    const std::string id = std::to_string(at + 1);
    engine.Exec("INSERT INTO year_cells VALUES (" + id + ", " + dialect.Str(Cells()[at]) + ")");
    const std::optional<CellYears> years = ReadCellYears(Cells()[at]).years;
    expected.push_back({id, years ? std::to_string(years->first) : "NULL"});
  }
  const std::string sql =
      "SELECT id, " + YearOfCellSql(dialect, "Released") + " FROM year_cells ORDER BY id";
  EXPECT_EQ(engine.Query(sql), expected) << sql;
  // A condition keeps the rows whose year passes and leaves out the cells of none.
  const std::vector<std::string> conditions = dialect.Conditions(
      {Filter{.column = "Released", .op = "<", .values = {1965}, .pair = "year"}}, nullptr);
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_EQ(engine.Query("SELECT id FROM year_cells WHERE " + conditions.front() + " ORDER BY id"),
            (Rows{{"1"}, {"6"}}));
}

TEST(YearCellsSql, YearsOnDuckDB) { RunYears(*testing::OpenDuckDB()); }
TEST(YearCellsSql, YearsOnPostgres) { RunYears(*testing::OpenPostgres()); }
TEST(YearCellsSql, YearsOnMariaDB) { RunYears(*testing::OpenMariaDB()); }

TEST(YearCellsSql, WrittenForTheEnginesWithoutAServerHere) {
  struct Case {
    const char* engine;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      // No regular expressions: the digits' edges are found by LIKE over the padded cell.
      {"mssql", {"PATINDEX('%[^0-9][12][0-9][0-9][0-9][^0-9]%'", "(' ' + CAST(", "AS INT)"}},
      // No non-capturing groups: the year is the second group.
      {"oracle", {"REGEXP_SUBSTR(\"Released\", '(^|[^0-9])([12][0-9]{3})", ", 1, 1, NULL, 2)"}},
  };
  for (const Case& c : cases) {
    const std::string sql = YearOfCellSql(SqlDialect::For(c.engine), "Released");
    for (const std::string& piece : c.pieces) {
      EXPECT_NE(sql.find(piece), std::string::npos) << c.engine << ": " << piece << " in " << sql;
    }
  }
  EXPECT_EQ(YearOfCellSql(SqlDialect::For("oracle"), "Released").find("(?:"), std::string::npos);
  EXPECT_EQ(PairFigureSql(SqlDialect::For("duckdb"), "Released", kYearOfCell),
            YearOfCellSql(SqlDialect::For("duckdb"), "Released"));
}

}  // namespace
}  // namespace ks::answer
