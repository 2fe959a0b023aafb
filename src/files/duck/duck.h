// File: files/duck/duck.h
//
// Thin RAII owners for DuckDB C API handles and the two calls every user of
// a connection needs: Exec (a statement whose result is not wanted) and
// QueryText (the first column of the first row as text). Every DuckDB handle
// of the program lives in one of these owners. Failures throw
// ks::Internal carrying DuckDB's own message.
//
// Handles follow DuckDB's rules: a database may be shared by threads through
// separate connections; a connection and its results belong to one thread.
//
// Example:
//   duck::Database db(":memory:");
//   duck::Connection conn(db);
//   duck::Exec(conn.get(), "SET threads = 2");
//   std::string limit = duck::QueryText(conn.get(), "SELECT current_setting('memory_limit')");
#pragma once

#include <duckdb.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace ks::files::duck {

// Gives the database file at `path` and its write-ahead log ("<path>.wal")
// the mode 0600 where they exist (nothing for an in-memory database). DuckDB
// creates both through the umask, and deletes the log at every checkpoint and
// creates it again at the next write: callers that write run this again after
// writing. Returns the first failure other than a missing file.
std::error_code KeepOwnerOnly(const std::string& path);

// Configuration options given when a database is opened, as name and value.
using ConfigOptions = std::vector<std::pair<std::string, std::string>>;

class Database {
 public:
  // Opens `path` (empty or ":memory:" for an in-memory database) with the
  // `extra` options set, a database file owner-only (KeepOwnerOnly). The
  // database never installs or loads an extension on its own.
  explicit Database(const std::string& path, const ConfigOptions& extra = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  duckdb_database get() const { return db_; }

 private:
  duckdb_database db_ = nullptr;
};

class Connection {
 public:
  explicit Connection(const Database& db);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  duckdb_connection get() const { return conn_; }

 private:
  duckdb_connection conn_ = nullptr;
};

// A query result, destroyed even when the query failed.
class Result {
 public:
  Result() = default;
  ~Result() { duckdb_destroy_result(&res_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  duckdb_result* get() { return &res_; }

 private:
  duckdb_result res_{};
};

// A prepared statement, destroyed also when preparing it failed.
class PreparedStatement {
 public:
  PreparedStatement() = default;
  ~PreparedStatement() { duckdb_destroy_prepare(&stmt_); }
  PreparedStatement(const PreparedStatement&) = delete;
  PreparedStatement& operator=(const PreparedStatement&) = delete;

  duckdb_prepared_statement get() const { return stmt_; }
  duckdb_prepared_statement* out() { return &stmt_; }

 private:
  duckdb_prepared_statement stmt_ = nullptr;
};

// The statements DuckDB's parser split a text into (duckdb_extract_statements).
class ExtractedStatements {
 public:
  ExtractedStatements() = default;
  ~ExtractedStatements() { duckdb_destroy_extracted(&stmts_); }
  ExtractedStatements(const ExtractedStatements&) = delete;
  ExtractedStatements& operator=(const ExtractedStatements&) = delete;

  duckdb_extracted_statements get() const { return stmts_; }
  duckdb_extracted_statements* out() { return &stmts_; }

 private:
  duckdb_extracted_statements stmts_ = nullptr;
};

// A data chunk fetched from a result.
class Chunk {
 public:
  explicit Chunk(duckdb_data_chunk c) : chunk_(c) {}
  ~Chunk() {
    if (chunk_ != nullptr) duckdb_destroy_data_chunk(&chunk_);
  }
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;

  duckdb_data_chunk get() const { return chunk_; }

 private:
  duckdb_data_chunk chunk_;
};

// A logical type handle.
class LogicalType {
 public:
  explicit LogicalType(duckdb_logical_type t) : type_(t) {}
  ~LogicalType() {
    if (type_ != nullptr) duckdb_destroy_logical_type(&type_);
  }
  LogicalType(const LogicalType&) = delete;
  LogicalType& operator=(const LogicalType&) = delete;

  duckdb_logical_type get() const { return type_; }

 private:
  duckdb_logical_type type_;
};

// DuckDB's SQL name of a type that needs no spelling choice: the numbers ("DECIMAL(18,2)" with
// its width and scale), VARCHAR, BLOB, DATE, TIME, TIMESTAMP, INTERVAL and UUID. Empty for
// zoned, nested, enum and other types, whose names each caller spells its own way.
std::optional<std::string> ScalarTypeName(duckdb_logical_type type);

// The text of column `column` in row 0 of `chunk` ("" for NULL).
// REQUIRES: the column is VARCHAR and the chunk holds at least one row.
std::string ChunkText(duckdb_data_chunk chunk, idx_t column, idx_t row = 0);

// Runs `sql` into `result`; throws with DuckDB's message when it fails.
void Query(duckdb_connection conn, const std::string& sql, Result& result);

// Runs a statement and drops its result.
void Exec(duckdb_connection conn, const std::string& sql);

// The first column of the first row as text ("" for NULL); throws when the
// query fails or returns no row.
std::string QueryText(duckdb_connection conn, const std::string& sql);

}  // namespace ks::files::duck
