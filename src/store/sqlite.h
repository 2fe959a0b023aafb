// File: store/sqlite.h
//
// Thin RAII layer over the SQLite C API, used by the store's operations.
//
// `Conn` owns one sqlite3 connection; `Stmt` owns one prepared statement. A connection keeps
// the statements it prepared once they are done (reset, bindings cleared) and hands the same
// one out again for the same SQL text, so the statements that every request runs are parsed
// once per connection.
// Failures throw `SqliteError`, whose text is SQLite's own message (such as
// "UNIQUE constraint failed: users.username") and which keeps the result code.
// Neither type is thread-safe: a connection is used by one thread at a time,
// which the pool guarantees (see store/pool.h).
//
// Example:
//   Stmt stmt = conn.Prepare("SELECT value FROM settings WHERE key = ?");
//   stmt.Bind(1, key);
//   if (stmt.Step()) value = stmt.Text(0);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ks::store {

// The finished statements of one connection, by SQL text.
class StmtCache;

// An error reported by SQLite. `code()` is the primary result code
// (SQLITE_BUSY, SQLITE_CONSTRAINT, ...), `extended_code()` the extended one.
class SqliteError : public IoError {
 public:
  SqliteError(int code, int extended_code, const std::string& message)
      : IoError(message), code_(code), extended_code_(extended_code) {}
  int code() const { return code_; }
  int extended_code() const { return extended_code_; }

 private:
  int code_;
  int extended_code_;
};

// True when `e`, or an error it wraps, reports a broken unique constraint
// (SQLite says "UNIQUE"). Callers turn such an error into AlreadyExists.
bool IsUnique(const std::exception& e);

// SQL NULL for Bind.
struct Null {};

// An id column's value: NULL for 0 (no user, no source, ...), else the id.
inline std::optional<int64_t> NullIfZero(int64_t id) {
  return id == 0 ? std::nullopt : std::optional<int64_t>(id);
}

class Stmt {
 public:
  Stmt(Stmt&& other) noexcept;
  Stmt& operator=(Stmt&& other) noexcept;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();

  // Parameters are numbered from 1. Text and blobs are copied by SQLite.
  Stmt& Bind(int index, int64_t value);
  Stmt& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
  Stmt& Bind(int index, bool value) { return Bind(index, static_cast<int64_t>(value ? 1 : 0)); }
  Stmt& Bind(int index, double value);
  Stmt& Bind(int index, std::string_view value);
  Stmt& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
  Stmt& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
  Stmt& Bind(int index, Null);
  Stmt& BindBlob(int index, std::string_view bytes);
  template <class T>
  Stmt& Bind(int index, const std::optional<T>& value) {
    return value ? Bind(index, *value) : Bind(index, Null{});
  }
  // Binds each argument in turn, from parameter 1.
  template <class... Args>
  Stmt& BindAll(const Args&... args) {
    int index = 0;
    (Bind(++index, args), ...);
    return *this;
  }

  // Runs one step. True when a row is ready to be read, false when done.
  bool Step();
  // Runs the statement to its end, discarding rows.
  void Run();
  // Makes the statement ready to run again with new bindings.
  void Reset();

  int ColumnCount() const;
  bool IsNull(int column) const;
  int64_t Int(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;  // NULL reads as ""
  std::string Blob(int column) const;

 private:
  friend class Conn;
  Stmt(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<StmtCache> cache)
      : db_(db), stmt_(stmt), cache_(std::move(cache)) {}
  [[noreturn]] void Fail() const;
  // Hands the statement back to its connection's cache, or finalizes it.
  void Release();

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::shared_ptr<StmtCache> cache_;  // null: finalized when done
};

class Conn {
 public:
  // How a connection is opened.
  enum class Mode { kReadWriteCreate, kReadOnly };

  // Opens `uri` (a "file:" URI). Throws SqliteError.
  static Conn Open(const std::string& uri, Mode mode);

  Conn(Conn&& other) noexcept;
  Conn& operator=(Conn&& other) noexcept;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn();

  // Runs one or more statements without parameters (schema texts, pragmas).
  void Exec(std::string_view sql);
  Stmt Prepare(std::string_view sql);

  // Runs one statement with the given parameters; returns the rows changed.
  template <class... Args>
  int64_t Run(std::string_view sql, const Args&... args) {
    Stmt stmt = Prepare(sql);
    stmt.BindAll(args...);
    stmt.Run();
    return Changes();
  }

  // The first column of the first row as an integer, nothing when no row or
  // when that value is NULL.
  template <class... Args>
  std::optional<int64_t> QueryInt(std::string_view sql, const Args&... args) {
    Stmt stmt = Prepare(sql);
    stmt.BindAll(args...);
    if (!stmt.Step() || stmt.IsNull(0)) return std::nullopt;
    return stmt.Int(0);
  }
  // The first column of the first row as text, nothing when no row or NULL.
  template <class... Args>
  std::optional<std::string> QueryText(std::string_view sql, const Args&... args) {
    Stmt stmt = Prepare(sql);
    stmt.BindAll(args...);
    if (!stmt.Step() || stmt.IsNull(0)) return std::nullopt;
    return stmt.Text(0);
  }

  int64_t LastInsertId() const;
  int64_t Changes() const;
  // True while no transaction is open on this connection.
  bool AutoCommit() const;
  void SetBusyTimeout(int millis);

  sqlite3* handle() const { return db_; }

  // The tables a connection changed rows of. `unknown` when one could not be noted (memory
  // ran out), so that any table may have changed.
  struct ChangedTables {
    std::set<std::string> tables;
    bool unknown = false;
  };
  // From now on, notes each table whose rows this connection inserts, updates or deletes,
  // whether or not the change is committed later. SQLite reports no rows for a DELETE without
  // WHERE that it runs as a truncation (a table with no triggers and no foreign keys).
  void NoteChangedTables();
  // The tables noted since the last call; the note starts afresh.
  ChangedTables TakeChangedTables();

 private:
  explicit Conn(sqlite3* db);
  [[noreturn]] void Fail(int rc) const;

  sqlite3* db_;
  std::shared_ptr<StmtCache> cache_;
  // Where NoteChangedTables writes; held apart so that its address survives a move.
  std::unique_ptr<ChangedTables> changed_;
};

// The "file:" URI for a file path, with the characters that URIs give a
// meaning ('%', '?', '#') escaped so that any path names its own file.
std::string FileUri(std::string_view path);

}  // namespace ks::store
