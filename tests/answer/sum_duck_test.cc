// Sums and averages of a floating-point column, written by the SQL writer and run many times on
// a DuckDB that adds up in parallel: the same question must give the same figure every time.
#include <gtest/gtest.h>

#include <string>

#include "answer/sql_writer.h"
#include "files/duck/duck.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

double Scalar(duckdb_connection conn, const std::string& sql) {
  duck::Result result;
  duck::Query(conn, sql, result);
  return duckdb_value_double(result.get(), 0, 0);
}

TEST(DecimalSums, SameFigureOnEveryRun) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  duck::Exec(conn.get(), "SET threads = 8");
  // Two million cents-valued rows: many row groups, so the threads split the sum between them.
  duck::Exec(conn.get(),
             "CREATE TABLE sales AS SELECT CAST((i * 7919) % 1000003 AS DOUBLE) / 100 + 0.07 "
             "AS amount FROM range(2000000) t(i)");
  Vocab vocab;
  vocab.dialect = {.engine = "duckdb"};
  VTable table;
  table.ref = table.name = "sales";
  table.AddColumn({.name = "amount", .db_type = "DOUBLE", .kind = "number"});
  vocab.AddTable(std::move(table));

  for (const char* agg : {"sum", "avg"}) {
    SCOPED_TRACE(agg);
    const Choices choices{.table = "sales",
                          .measures = {{.name = "amount", .column = "amount", .agg = agg}},
                          .output = "number"};
    const std::string sql = Generate(choices, vocab, Calendar{}).sql;
    const double first = Scalar(conn.get(), sql);
    for (int run = 0; run < 12; ++run) ASSERT_EQ(Scalar(conn.get(), sql), first) << sql;
  }
}

}  // namespace
}  // namespace ks::answer
