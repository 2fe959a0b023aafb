// File: answer/duck_vocab_fixture.h (tests)
//
// An in-memory DuckDB database with a vocabulary over its tables, for tests that run the SQL the
// writer makes from choices. Each cell comes back as DuckDB writes it as text ("9485.0"), NULL as
// "NULL", so that a test sees the very type the query gave.
//
// Example:
//   class SalesOnDuck : public testing::DuckVocabTest {
//    protected:
//     SalesOnDuck() { Exec("CREATE TABLE sales AS ..."); vocab_.AddTable(...); }
//   };
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/sql_writer.h"
#include "answer/vocab.h"
#include "files/duck/duck.h"
#include "plugin/records.h"

namespace ks::answer::testing {

// A vocabulary of loaded files, written for DuckDB, that holds `table` alone.
inline Vocab FileVocabOf(VTable table) {
  Vocab vocab;
  vocab.kind = std::string(plugin::kKindFile);
  vocab.dialect = {.engine = "duckdb", .quote_left = "\"", .quote_right = "\""};
  vocab.AddTable(std::move(table));
  return vocab;
}

// The first cell of each row `sql` gives on `conn`, as text; NULL as "".
inline std::vector<std::string> FirstCells(duckdb_connection conn, const std::string& sql) {
  files::duck::Result result;
  files::duck::Query(conn, sql, result);
  std::vector<std::string> cells;
  for (idx_t row = 0; row < duckdb_row_count(result.get()); ++row) {
    char* text = duckdb_value_varchar(result.get(), 0, row);
    cells.emplace_back(text == nullptr ? "" : text);
    duckdb_free(text);
  }
  return cells;
}

class DuckVocabTest : public ::testing::Test {
 protected:
  DuckVocabTest() : db_(":memory:"), conn_(db_) { vocab_.dialect = {.engine = "duckdb"}; }

  void Exec(const std::string& sql) { files::duck::Exec(conn_.get(), sql); }

  // The rows of the query written for `choices`, each cell as text.
  std::vector<std::vector<std::string>> Run(const Choices& choices) {
    const std::string sql = Generate(choices, vocab_, Calendar{}).sql;
    files::duck::Result result;
    files::duck::Query(conn_.get(), sql, result);
    std::vector<std::vector<std::string>> rows;
    for (idx_t row = 0; row < duckdb_row_count(result.get()); ++row) {
      std::vector<std::string> cells;
      for (idx_t column = 0; column < duckdb_column_count(result.get()); ++column) {
        char* text = duckdb_value_varchar(result.get(), column, row);
        cells.emplace_back(text == nullptr ? "NULL" : text);
        duckdb_free(text);
      }
      rows.push_back(std::move(cells));
    }
    return rows;
  }

  files::duck::Database db_;
  files::duck::Connection conn_;
  Vocab vocab_;
};

}  // namespace ks::answer::testing
