/*
 * Runs SQL on DuckDB, PostgreSQL and MariaDB behind one interface and returns the result as rows
 * of text. Each engine class opens its connection in its constructor, throws std::runtime_error if
 * that fails, and closes it on destruction. Exec forwards to Query and drops the rows, so a
 * statement without a result set has to pass through Query as an empty result. NormalCell gives
 * numbers one spelling, which lets a single expected value hold for engines that print them
 * differently.
 */
#include "answer/sql_engines.h"

#include <duckdb.h>
#include <libpq-fe.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/db_servers.h"

namespace ks::answer::testing {

// A cell counts as a number when strtod reads it to its last character; it is then printed with
// six decimals and trimmed. "100.00" becomes "100.000000" and then "100"; "68.7236842" becomes
// "68.723684".
std::string NormalCell(const char* cell) {
  if (cell == nullptr) return "NULL";
  const std::string text = cell;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // Empty text needs its own test, because strtod then stops at the start, which is also the end.
  // The hyphen search begins at 1 so that a leading minus sign still belongs to a number.
  if (text.empty() || end != text.c_str() + text.size() || text.find('-', 1) != std::string::npos) {
    return text;  // not a number (dates carry inner hyphens)
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", number);
  std::string out = buffer;
  while (out.back() == '0') out.pop_back();
  // The six decimals guarantee a point, so the loop above stops there at the latest and the zeros
  // of "100" stay.
  if (out.back() == '.') out.pop_back();
  // A tiny negative such as -0.0000001 prints as "-0.000000" and is trimmed to "-0".
  return out == "-0" ? "0" : out;
}

namespace {

class DuckDB : public TestEngine {
 public:
  DuckDB() {
    // A null path asks DuckDB for an in-memory database, so each object starts empty.
    if (duckdb_open(nullptr, &db_) != DuckDBSuccess ||
        duckdb_connect(db_, &con_) != DuckDBSuccess) {
      throw std::runtime_error("duckdb: cannot open an in-memory database");
    }
  }
  ~DuckDB() override {
    // The connection depends on the database and is closed first.
    duckdb_disconnect(&con_);
    duckdb_close(&db_);
  }
  std::string Name() const override { return "duckdb"; }
  std::string QuoteLeft() const override { return "\""; }
  std::string QuoteRight() const override { return "\""; }
  void Exec(const std::string& sql) override { Query(sql); }
  Rows Query(const std::string& sql) override {
    duckdb_result result;
    const bool ok = duckdb_query(con_, sql.c_str(), &result) == DuckDBSuccess;
    // The struct is on the stack; the deleter frees what it holds. It is set up before the error
    // check because a failed result also owns its message, which must live until the exception has
    // copied it.
    std::unique_ptr<duckdb_result, void (*)(duckdb_result*)> owned(&result, duckdb_destroy_result);
    if (!ok) throw std::runtime_error(std::string("duckdb: ") + duckdb_result_error(&result));
    Rows rows;
    const idx_t columns = duckdb_column_count(&result);
    for (idx_t row = 0; row < duckdb_row_count(&result); ++row) {
      std::vector<std::string> cells;
      for (idx_t column = 0; column < columns; ++column) {
        // DuckDB allocates the returned text and the caller frees it, so it is released once
        // NormalCell has made its own string.
        char* cell = duckdb_value_is_null(&result, column, row)
                         ? nullptr
                         : duckdb_value_varchar(&result, column, row);
        cells.push_back(NormalCell(cell));
        duckdb_free(cell);
      }
      rows.push_back(std::move(cells));
    }
    return rows;
  }

 private:
  duckdb_database db_ = nullptr;
  duckdb_connection con_ = nullptr;
};

class Postgres : public TestEngine {
 public:
  Postgres() {
    // The name is written in full because inside this class plain Postgres means the class, not
    // the function.
    const ks::testing::DbParams& params = ks::testing::Postgres().params();
    const std::string info = "host=" + params.host + " port=" + std::to_string(params.port) +
                             " user=" + params.user + " dbname=" + params.database +
                             " connect_timeout=10 client_encoding=UTF8";
    // libpq returns a connection object even when connecting fails; the error text is read from
    // it, and conn_ closes it either way.
    conn_.reset(PQconnectdb(info.c_str()));
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
      throw std::runtime_error("postgres: " + std::string(PQerrorMessage(conn_.get())));
    }
    // With this setting a backslash inside '...' is an ordinary character.
    Exec("SET standard_conforming_strings = on");
  }
  std::string Name() const override { return "postgres"; }
  std::string QuoteLeft() const override { return "\""; }
  std::string QuoteRight() const override { return "\""; }
  void Exec(const std::string& sql) override { Query(sql); }
  Rows Query(const std::string& sql) override {
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn_.get(), sql.c_str()), &PQclear);
    const auto status = PQresultStatus(res.get());
    // A statement without rows, such as an INSERT, ends in PGRES_COMMAND_OK with zero tuples and
    // so gives empty Rows.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      throw std::runtime_error("postgres: " + std::string(PQresultErrorMessage(res.get())));
    }
    Rows rows;
    for (int row = 0; row < PQntuples(res.get()); ++row) {
      std::vector<std::string> cells;
      for (int column = 0; column < PQnfields(res.get()); ++column) {
        // PQgetvalue gives an empty string for NULL, so only PQgetisnull can tell the two apart.
        cells.push_back(NormalCell(
            PQgetisnull(res.get(), row, column) ? nullptr : PQgetvalue(res.get(), row, column)));
      }
      rows.push_back(std::move(cells));
    }
    return rows;
  }

 private:
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_{nullptr, &PQfinish};
};

class MariaDB : public TestEngine {
 public:
  MariaDB() {
    const ks::testing::DbParams& params = ks::testing::MariaDB().params();
    conn_.reset(mysql_init(nullptr));
    unsigned int timeout = 10;
    // Options take effect only when set between mysql_init and the connect call.
    mysql_options(conn_.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(conn_.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (mysql_real_connect(conn_.get(), params.host.c_str(), params.user.c_str(),
                           params.password.c_str(), params.database.c_str(), params.port, nullptr,
                           0) == nullptr) {
      throw std::runtime_error("mariadb: " + std::string(mysql_error(conn_.get())));
    }
    // Without this mode the server reads a backslash in a string as an escape, which matches the
    // doubled backslashes the writer produces for this engine.
    Exec("SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '')");
  }
  std::string Name() const override { return "mysql"; }
  std::string QuoteLeft() const override { return "`"; }
  std::string QuoteRight() const override { return "`"; }
  void Exec(const std::string& sql) override { Query(sql); }
  Rows Query(const std::string& sql) override {
    // The length is passed along, so a NUL byte does not cut the statement short as it would in a
    // C string.
    if (mysql_real_query(conn_.get(), sql.data(), sql.size()) != 0) {
      throw std::runtime_error("mariadb: " + std::string(mysql_error(conn_.get())));
    }
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> res(mysql_store_result(conn_.get()),
                                                                 &mysql_free_result);
    Rows rows;
    if (res == nullptr) {
      // A null result is normal for a statement that returns no rows; the error number tells that
      // from a failed fetch.
      if (mysql_errno(conn_.get()) != 0) {
        throw std::runtime_error("mariadb: " + std::string(mysql_error(conn_.get())));
      }
      return rows;
    }
    const unsigned columns = mysql_num_fields(res.get());
    while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
      const unsigned long* lengths = mysql_fetch_lengths(res.get());
      std::vector<std::string> cells;
      for (unsigned column = 0; column < columns; ++column) {
        if (row[column] == nullptr) {
          cells.push_back("NULL");
          continue;
        }
        // A cell may hold NUL bytes: such a cell is kept whole, never read as a number.
        std::string cell(row[column], lengths[column]);
        cells.push_back(cell.find('\0') == std::string::npos ? NormalCell(cell.c_str()) : cell);
      }
      rows.push_back(std::move(cells));
    }
    return rows;
  }

 private:
  std::unique_ptr<MYSQL, decltype(&mysql_close)> conn_{nullptr, &mysql_close};
};

}  // namespace

std::unique_ptr<TestEngine> OpenDuckDB() { return std::make_unique<DuckDB>(); }
std::unique_ptr<TestEngine> OpenPostgres() { return std::make_unique<Postgres>(); }
std::unique_ptr<TestEngine> OpenMariaDB() { return std::make_unique<MariaDB>(); }

}  // namespace ks::answer::testing
