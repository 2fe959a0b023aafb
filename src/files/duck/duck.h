// File: files/duck/duck.h
//
// Thin RAII owners for DuckDB C API handles and the two calls every user of
// a connection needs: Exec (a statement whose result is not wanted) and
// QueryText (the first column of the first row as text). Failures throw
// std::runtime_error carrying DuckDB's own message.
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

#include <string>
#include <string_view>

namespace ks::files::duck {

class Database {
 public:
  // Opens `path` (empty or ":memory:" for an in-memory database). The
  // database never installs or loads an extension on its own. Without
  // external access, no statement on it reads or writes any file but the
  // database's own (read_csv, COPY, ATTACH and the like all fail).
  explicit Database(const std::string& path, bool external_access = true);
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

// Runs `sql` into `result`; throws with DuckDB's message when it fails.
void Query(duckdb_connection conn, const std::string& sql, Result& result);

// Runs a statement and drops its result.
void Exec(duckdb_connection conn, const std::string& sql);

// The first column of the first row as text ("" for NULL); throws when the
// query fails or returns no row.
std::string QueryText(duckdb_connection conn, const std::string& sql);

}  // namespace ks::files::duck
