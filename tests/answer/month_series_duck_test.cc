// A series over a column of the months (or quarters) of the year, run on DuckDB: the months come
// back in the calendar's order whether the column names them in full, short, in capitals or by
// number, and a column that is not wholly months is no series and keeps its own order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/sql_writer.h"
#include "files/duck/duck.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

std::vector<std::string> MonthSeriesKeys(duckdb_connection conn, const std::string& sql) {
  duck::Result result;
  duck::Query(conn, sql, result);
  std::vector<std::string> keys;
  for (idx_t row = 0; row < duckdb_row_count(result.get()); ++row) {
    char* key = duckdb_value_varchar(result.get(), 0, row);
    keys.emplace_back(key);
    duckdb_free(key);
  }
  return keys;
}

// One row a part of one year, the parts listed out of order; `kind` is the part column's.
Vocab MonthSeriesTable(duckdb_connection conn, const std::string& name, const std::string& part,
                       const std::string& kind, const std::vector<std::string>& months) {
  const std::string type = kind == "number" ? "BIGINT" : "VARCHAR";
  duck::Exec(conn,
             "CREATE TABLE " + name + " (year BIGINT, " + part + " " + type + ", sales BIGINT)");
  for (size_t index = 0; index < months.size(); ++index) {
    const std::string cell = kind == "number" ? months[index] : "'" + months[index] + "'";
    duck::Exec(conn, "INSERT INTO " + name + " VALUES (2001, " + cell + ", " +
                         std::to_string(10 * (index + 1)) + ")");
  }
  Vocab vocab;
  vocab.dialect = {.engine = "duckdb"};
  VTable table;
  table.ref = table.name = name;
  table.AddColumn({.name = "year", .db_type = "BIGINT", .kind = "number"});
  table.AddColumn({.name = part,
                   .db_type = type,
                   .kind = kind,
                   .samples = months,
                   .distinct = static_cast<int64_t>(months.size())});
  table.AddColumn({.name = "sales", .db_type = "BIGINT", .kind = "number"});
  vocab.AddTable(std::move(table));
  return vocab;
}

TEST(MonthSeries, MonthsComeBackInCalendarOrder) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  struct Case {
    const char* name;
    const char* part;
    const char* kind;
    std::vector<std::string> months;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"full_names",
       "month",
       "text",
       {"March", "January", "December", "February"},
       {"January", "February", "March", "December"}},
      {"short_names",
       "month",
       "text",
       {" SEP", "APR", "AUG", "JAN"},
       {"JAN", "APR", "AUG", " SEP"}},
      {"numbered", "month", "number", {"10", "2", "1", "12"}, {"1", "2", "10", "12"}},
      // A total row among the months leaves no calendar to follow: the text's own order stays.
      {"with_total", "month", "text", {"Mar", "Jan", "Total"}, {"Jan", "Mar", "Total"}},
      {"quarters", "quarter", "text", {"Q3", "Q1", "Q4", "Q2"}, {"Q1", "Q2", "Q3", "Q4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vocab vocab = MonthSeriesTable(conn.get(), c.name, c.part, c.kind, c.months);
    Choices choices{.table = c.name,
                    .measures = {{.name = "sales", .column = "sales", .agg = "sum"}},
                    .groupings = {{.column = c.part}},
                    .filters = {{.column = "year", .op = "=", .values = {2001}}},
                    .output = "trend"};
    // Without a date, only a column of months is a series to follow.
    Choices checked = choices.Clone();
    const std::optional<Invalid> invalid = Check(vocab, checked, Calendar{});
    EXPECT_EQ(invalid.has_value(), std::string_view(c.name) == "with_total");
    if (!invalid) {
      ASSERT_EQ(checked.groupings.size(), 1u);
      EXPECT_EQ(checked.groupings.front().column, c.part);
      EXPECT_EQ(checked.groupings.front().grain, "");
    }
    const std::string sql = Generate(choices, vocab, Calendar{}).sql;
    EXPECT_EQ(MonthSeriesKeys(conn.get(), sql), c.keys) << sql;
  }
}

}  // namespace
}  // namespace ks::answer
