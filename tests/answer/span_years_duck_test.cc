// The span of a cell of two years, run on DuckDB: only two whole years, the second not before the
// first, give a span; a span cut short ("1954–65"), still open ("2009–present") or of another
// shape gives none, since a column too varied to sample may hold such cells unseen.
#include <gtest/gtest.h>

#include <string>

#include "answer/sql_dialect.h"
#include "files/duck/duck.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

TEST(SpanYearsDuck, TakesOnlyWholeSpansOfYears) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  struct Case {
    const char* cell;
    const char* span;  // "NULL" for none
  };
  const Case cases[] = {
      {"1954–1965", "11"},
      {"1954-1965", "11"},
      {" 1983 — 1988 ", "5"},
      {"1950–1955 (head coach)", "5"},
      {"1961–1961", "0"},
      {"1954–65", "NULL"},
      {"2009–present", "NULL"},
      {"1965–1954", "NULL"},
      {"1958–1967; 1983–1988", "NULL"},
      {"3–1", "NULL"},
  };
  const SqlDialect dialect = SqlDialect::For("duckdb");
  const std::string figure = dialect.Aggregate({.column = "years", .agg = "max", .pair = "span"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    duck::Result result;
    duck::Query(conn.get(),
                "SELECT CAST(" + figure + " AS VARCHAR) FROM (SELECT " + dialect.Str(c.cell) +
                    " AS years) t",
                result);
    ASSERT_EQ(duckdb_row_count(result.get()), 1u);
    char* text = duckdb_value_varchar(result.get(), 0, 0);
    EXPECT_EQ(std::string(text == nullptr ? "NULL" : text), c.span);
    duckdb_free(text);
  }
}

}  // namespace
}  // namespace ks::answer
