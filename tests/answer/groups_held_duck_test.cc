// A top of two values set against each other on an average, run on DuckDB: the winner is named
// only when both values have a figure of their own, else no row comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/sql_writer.h"
#include "files/duck/duck.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

std::vector<std::string> HeldGroupNames(duckdb_connection conn, const std::string& sql) {
  duck::Result result;
  duck::Query(conn, sql, result);
  std::vector<std::string> names;
  for (idx_t row = 0; row < duckdb_row_count(result.get()); ++row) {
    char* name = duckdb_value_varchar(result.get(), 0, row);
    names.emplace_back(name);
    duckdb_free(name);
  }
  return names;
}

TEST(GroupsHeld, NamesTheTopOnlyWhenEveryValueHasAFigure) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // No female on the south island; on the east island the female's masses are all unknown.
  duck::Exec(conn.get(),
             "CREATE TABLE animals AS SELECT * FROM (VALUES ('male', 'north', 10.0), "
             "('female', 'north', 8.0), ('male', 'south', 12.0), ('male', 'east', 5.0), "
             "('female', 'east', NULL)) t(sex, island, mass)");
  Vocab vocab;
  vocab.dialect = {.engine = "duckdb"};
  VTable table;
  table.ref = table.name = "animals";
  table.AddColumn({.name = "sex", .db_type = "VARCHAR", .kind = "text"});
  table.AddColumn({.name = "island", .db_type = "VARCHAR", .kind = "text"});
  table.AddColumn({.name = "mass", .db_type = "DOUBLE", .kind = "number"});
  vocab.AddTable(std::move(table));

  struct Case {
    const char* island;
    bool each_held;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"north", true, {"male"}},
      {"south", true, {}},
      {"east", true, {}},
      // Without the demand the one value with rows is named.
      {"south", false, {"male"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.island) + (c.each_held ? " held" : ""));
    const Choices choices{.table = "animals",
                          .measures = {{.name = "mass", .column = "mass", .agg = "avg"}},
                          .groupings = {{.column = "sex"}},
                          .filters = {{.column = "sex", .op = "in", .values = {"male", "female"}},
                                      {.column = "island", .op = "=", .values = {c.island}}},
                          .top = Top{.n = 1, .each_held = c.each_held},
                          .output = "ranking"};
    const std::string sql = Generate(choices, vocab, Calendar{}).sql;
    EXPECT_EQ(HeldGroupNames(conn.get(), sql), c.named) << sql;
  }
}

}  // namespace
}  // namespace ks::answer
