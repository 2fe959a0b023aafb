// File: files/store/store.h
//
// Store is the one handle on the files database (files.duckdb): the loaded
// dataset tables and the meta tables that describe them. Open creates or
// migrates the meta tables; the generic access operations here run queries
// into Results of JSON-ready values, create tables and append rows through
// DuckDB's appender. The dataset, load-history, quality and side-table
// operations live in their own headers and work on a Store.
//
// The database is opened without external access: no statement on it can
// read or write a file other than the database's own (read_csv, COPY, ATTACH
// all fail), so a query that slips past the read-only gate still cannot reach
// the machine's files. Loads go through the program's readers and the
// appender; exports through a private in-memory database.
//
// Thread safety: a Store is shared by every request and job. Connections come
// from a pool (at most 16 open, 4 kept idle); a Conn is one leased connection
// and belongs to one thread, and it never holds a result or an autocommit
// transaction between calls. The write lock (Lock) serialises writers that
// take new ids as one more than the largest; it is not re-entrant, and it is
// always taken after the files engine's load lock, never before.
//
// Example:
//   std::unique_ptr<Store> store = Store::Open(dir + "/files.duckdb", log);
//   Result r = store->Query(ctx, "SELECT * FROM _meta_datasets WHERE id = ?", {7});
//   store->CheckpointAndClose();
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "files/duck/duck.h"
#include "logging/slog/slog.h"

namespace ks::files::store {

// Statement parameters for "?" placeholders: null, booleans, integers,
// doubles and texts.
using Args = std::vector<nlohmann::json>;

// Looks at each value of a result as it is read, before it is kept; throws to end the read
// there (a byte cap on what a query may return).
using ValueCheck = std::function<void(const nlohmann::json& value)>;

// One result row as a map from column name to value (a later column of the
// same name overwrites an earlier one); NULL columns are present as null.
using RowMap = nlohmann::json;

// A query's outcome: column names, their DuckDB type names, and rows of
// JSON-ready values (see value.h).
struct Result {
  std::vector<std::string> columns;
  std::vector<std::string> types;
  std::vector<std::vector<nlohmann::json>> rows;
};

// A column of a table: its name and SQL type name.
struct Column {
  std::string name;
  std::string type;
  bool operator==(const Column&) const = default;
};

// A failure reported by DuckDB; what() is DuckDB's message unchanged.
class DatabaseError : public KindError {
 public:
  using KindError::KindError;
};

// Whether DuckDB failed because the disk ran out of space (it passes on the
// file system's "No space left on device").
bool IsDiskFull(const DatabaseError& e);

// `name` in double quotes, inner double quotes doubled.
std::string Q(std::string_view name);
// `text` as a single-quoted SQL literal, inner single quotes doubled.
std::string Literal(std::string_view text);

// "BIGINT", "DOUBLE", "BOOLEAN", "VARCHAR" or "DATE" upper-cased when the
// type is one of them (in any letter case), else "VARCHAR".
std::string SqlType(std::string_view type);

// The worker threads DuckDB gets on a machine of `processors` processors.
int ThreadsFor(int processors);

// Maps of the rows, one per row.
std::vector<RowMap> Objects(const Result& result);

class Store;

// One connection leased from the pool; goes back when destroyed (or is
// discarded when marked broken). Belongs to one thread.
class Conn {
 public:
  Conn(Conn&& other) noexcept;
  Conn& operator=(Conn&&) = delete;
  ~Conn();

  duckdb_connection get() const { return conn_->get(); }

  // Runs the query with "?" arguments and keeps at most `limit` rows (all
  // when negative). With `truncated`, reads one row further to tell whether
  // more rows existed than were kept.
  Result Query(const std::string& sql, const Args& args = {}, int64_t limit = -1,
               bool* truncated = nullptr);
  // As Query without arguments, for a text DuckDB may expand into several
  // statements (a PIVOT over values it must look up first defines their
  // types before the query): only such definitions may precede the query.
  // `check`, when given, sees every value as it is read.
  Result QueryExpanded(const std::string& sql, int64_t limit, bool* truncated,
                       const ValueCheck& check = {});
  void Exec(const std::string& sql, const Args& args = {});
  // The first row as a map, or nullopt when there is none.
  std::optional<RowMap> QueryOne(const std::string& sql, const Args& args = {});
  // The first column of the first row as an integer; NULL reads as 0. No row
  // throws NotFound "no rows in result set".
  int64_t Int(const std::string& sql, const Args& args = {});

  // Appends rows (values in the table's column order) through DuckDB's
  // appender; DuckDB converts each value to its column's type. A failing row
  // stops the append with its error; rows before it stay appended.
  void Append(const std::string& table, const std::vector<std::vector<nlohmann::json>>& rows);

  // The pool discards this connection instead of handing it out again.
  void MarkBroken() { broken_ = true; }

  // Throws Closed "the files database is closed" once the store has begun
  // closing: a statement or append started from then on is refused.
  void CheckOpen() const;

 private:
  friend class Store;
  Conn(Store* store, std::unique_ptr<duck::Connection> conn)
      : store_(store), conn_(std::move(conn)) {}

  Store* store_;
  std::unique_ptr<duck::Connection> conn_;
  bool broken_ = false;
};

// DuckDB's appender on one table of a leased connection: values go in column
// order, row by row; DuckDB converts each to its column's type. Close flushes
// the rows (so does destruction, quietly); inside a transaction they become
// visible only with its commit. Once the store is closing, EndRow throws
// Closed.
// Each Append* throws DatabaseError with DuckDB's message when a value fails.
class Appender {
 public:
  Appender(Conn& conn, const std::string& table);
  ~Appender();
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;

  void Null();
  void Int64(int64_t value);
  void Double(double value);
  void Bool(bool value);
  void Text(std::string_view value);
  void Date(int year, int month, int day);
  // Any JSON value: null, boolean, number or text (other kinds as JSON text).
  void Value(const nlohmann::json& value);
  void EndRow();
  void Close();

 private:
  [[noreturn]] void Fail();
  void Check(duckdb_state state) {
    if (state != DuckDBSuccess) Fail();
  }
  const Conn& conn_;
  duckdb_appender appender_ = nullptr;
};

// Up to duckdb_vector_size() rows written straight into DuckDB's column
// vectors, apart from any appender: a chunk may be filled on any thread and
// handed to ChunkAppender::AppendChunk later. Each row sets every column
// once, by position, then EndRow; Full() tells when no row is left.
class RowChunk {
 public:
  // REQUIRES: each type a SqlType name.
  explicit RowChunk(const std::vector<std::string>& types);
  ~RowChunk();
  RowChunk(RowChunk&& other) noexcept;
  RowChunk& operator=(RowChunk&&) = delete;
  RowChunk(const RowChunk&) = delete;
  RowChunk& operator=(const RowChunk&) = delete;

  void Null(size_t column);
  void Int64(size_t column, int64_t value) { Data<int64_t>(column)[row_] = value; }
  void Double(size_t column, double value) { Data<double>(column)[row_] = value; }
  void Bool(size_t column, bool value) { Data<bool>(column)[row_] = value; }
  void Date(size_t column, int year, int month, int day);
  void Text(size_t column, std::string_view value);
  void EndRow() { row_++; }
  bool Full() const { return row_ == capacity_; }
  size_t Rows() const { return row_; }

 private:
  friend class ChunkAppender;
  template <class T>
  T* Data(size_t column) {
    return static_cast<T*>(duckdb_vector_get_data(vectors_[column]));
  }

  duckdb_data_chunk chunk_ = nullptr;
  std::vector<duckdb_vector> vectors_;
  idx_t row_ = 0;
  idx_t capacity_ = 0;
};

// Rows written straight into DuckDB's column vectors and appended a chunk at a
// time: the fast way to fill a table whose columns are all of the SqlType
// names (BIGINT, DOUBLE, BOOLEAN, DATE, VARCHAR). Each row sets every column
// once, by position, then EndRow. Close appends what is left. Once the store
// is closing, appending a chunk throws Closed.
class ChunkAppender {
 public:
  // REQUIRES: `types` are the table's column types, in order, each a SqlType name.
  ChunkAppender(Conn& conn, const std::string& table, const std::vector<std::string>& types);
  ~ChunkAppender();
  ChunkAppender(const ChunkAppender&) = delete;
  ChunkAppender& operator=(const ChunkAppender&) = delete;

  void Null(size_t column);
  void Int64(size_t column, int64_t value) { Data<int64_t>(column)[row_] = value; }
  void Double(size_t column, double value) { Data<double>(column)[row_] = value; }
  void Bool(size_t column, bool value) { Data<bool>(column)[row_] = value; }
  void Date(size_t column, int year, int month, int day);
  void Text(size_t column, std::string_view value);
  void EndRow();
  // Appends a chunk filled apart, after the rows set so far; the chunk's
  // types must be the table's. Throws DatabaseError when DuckDB refuses it.
  void AppendChunk(RowChunk& chunk);
  void Close();

 private:
  template <class T>
  T* Data(size_t column) {
    return static_cast<T*>(duckdb_vector_get_data(vectors_[column]));
  }
  void Flush();
  void AppendRaw(duckdb_data_chunk chunk);

  const Conn& conn_;
  duckdb_appender appender_ = nullptr;
  duckdb_data_chunk chunk_ = nullptr;
  std::vector<duckdb_vector> vectors_;
  idx_t row_ = 0;
  const idx_t capacity_;
};

// Interrupts the statement running on a connection once the context is
// cancelled or its deadline passes; stops watching when destroyed.
class InterruptOnDone {
 public:
  InterruptOnDone(Conn& conn, const Context& ctx);
  ~InterruptOnDone();
  InterruptOnDone(const InterruptOnDone&) = delete;
  InterruptOnDone& operator=(const InterruptOnDone&) = delete;

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  bool finished_ = false;  // guarded by mu_
  std::thread watcher_;
};

// BEGIN on construction; ROLLBACK on destruction unless Commit ran.
class Transaction {
 public:
  explicit Transaction(Conn& conn, std::string_view begin = "BEGIN TRANSACTION");
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Conn& conn_;
  bool done_ = false;
};

class Store {
 public:
  // Opens or creates the file (and its folder, mode 0700) and prepares the
  // meta tables. Failures: "open <path>: <cause>" when DuckDB cannot open or
  // limit the file, "prepare <path>: <cause>" when the schema work fails.
  static std::unique_ptr<Store> Open(const std::string& path, slog::Logger log = {});

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::string& path() const { return path_; }
  const slog::Logger& log() const { return log_; }

  // Refuses new connections and statements, interrupts the statements still
  // running on leased connections and waits until every lease is back, then
  // closes the pooled connections, takes a CHECKPOINT (a failure is logged:
  // the WAL is replayed on the next start) and closes the database. What was
  // committed is kept; what was in flight is rolled back. A second call does
  // nothing.
  void CheckpointAndClose();
  void Checkpoint();

  // The write lock, held until the returned lock is destroyed.
  [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(mu_); }

  // A connection of the pool; waits while 16 are out. Throws Closed once the
  // store has begun closing, also to a caller that was waiting.
  Conn Connect();

  // Generic access; each leases a connection for the call. The context is
  // checked before the call.
  Result Query(const Context& ctx, const std::string& sql, const Args& args = {});
  Result QueryLimit(const Context& ctx, int64_t limit, const std::string& sql,
                    const Args& args = {});
  std::vector<RowMap> QueryJ(const Context& ctx, const std::string& sql, const Args& args = {});
  std::optional<RowMap> QueryOne(const Context& ctx, const std::string& sql, const Args& args = {});
  void Exec(const Context& ctx, const std::string& sql, const Args& args = {});
  int64_t Int(const Context& ctx, const std::string& sql, const Args& args = {});

  // CREATE TABLE with each column's SqlType; fails when the table exists.
  void CreateTable(const Context& ctx, const std::string& table,
                   const std::vector<Column>& columns);
  void Append(const Context& ctx, const std::string& table,
              const std::vector<std::vector<nlohmann::json>>& rows);
  // Under the write lock: creates the table or adds missing columns (BIGINT
  // for names in `integers`, else VARCHAR), then appends each row's values
  // into the columns of their names; other columns get NULL.
  void AppendByName(const Context& ctx, const std::string& table,
                    const std::vector<std::string>& names, const std::vector<std::string>& integers,
                    const std::vector<std::vector<nlohmann::json>>& rows);

  // Exact name, letter case included, in any schema; views count. Any
  // failure reads as false.
  bool TableExists(const Context& ctx, const std::string& table);
  std::vector<Column> TableColumns(const Context& ctx, const std::string& table);

 private:
  friend class Conn;
  Store(std::string path, slog::Logger log);
  void Release(std::unique_ptr<duck::Connection> conn, bool broken);

  const std::string path_;
  const slog::Logger log_;
  std::unique_ptr<duck::Database> db_;

  std::mutex mu_;  // the write lock

  std::mutex pool_mu_;
  std::condition_variable pool_cv_;
  std::vector<std::unique_ptr<duck::Connection>> idle_;  // guarded by pool_mu_
  std::vector<duckdb_connection> leased_;                // guarded by pool_mu_
  int open_ = 0;                                         // guarded by pool_mu_
  // Set once, under pool_mu_, when closing begins; read without it by
  // connections checking before each statement.
  std::atomic<bool> closing_ = false;
};

// Column helpers shared by the store's operations.
void CreateTable(Conn& conn, const std::string& table, const std::vector<Column>& columns);
bool TableExists(Conn& conn, const std::string& table);
std::vector<Column> TableColumns(Conn& conn, const std::string& table);
// Store::AppendByName on a connection inside the caller's hold of the write
// lock (and transaction, when it has one).
void AppendByName(Conn& conn, const std::string& table, const std::vector<std::string>& names,
                  const std::vector<std::string>& integers,
                  const std::vector<std::vector<nlohmann::json>>& rows);

}  // namespace ks::files::store
