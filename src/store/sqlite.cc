#include "store/sqlite.h"

#include <absl/container/flat_hash_map.h>
#include <sqlite3.h>

#include <exception>
#include <new>
#include <string>
#include <utility>

namespace ks::store {
namespace {

bool TextSaysUnique(const std::exception& e) {
  return std::string_view(e.what()).find("UNIQUE") != std::string_view::npos;
}

}  // namespace

bool IsUnique(const std::exception& e) {
  // The wrapped texts carry the cause's text, so one look covers the chain.
  return TextSaysUnique(e);
}

std::string FileUri(std::string_view path) {
  // An absolute path gets an empty authority, so a path that begins with "//"
  // is not read as naming a host.
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (char c : path) {
    switch (c) {
      case '%':
        uri += "%25";
        break;
      case '?':
        uri += "%3f";
        break;
      case '#':
        uri += "%23";
        break;
      default:
        uri += c;
    }
  }
  return uri;
}

// Finished statements kept for reuse; a connection and its statements share it, so that a
// statement outliving its connection finds it closed and finalizes itself. Used by one thread
// at a time, as its connection is.
class StmtCache {
 public:
  // A kept statement for `sql`, taken out of the cache; null when there is none.
  sqlite3_stmt* Take(std::string_view sql) {
    auto it = idle_.find(absl::string_view(sql.data(), sql.size()));
    if (it == idle_.end()) return nullptr;
    sqlite3_stmt* stmt = it->second;
    idle_.erase(it);
    return stmt;
  }

  // Keeps a finished statement; finalizes it when closed, full, or one is kept already.
  void Give(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (closed_ || idle_.size() >= kMaxKept || !idle_.try_emplace(sqlite3_sql(stmt), stmt).second) {
      sqlite3_finalize(stmt);
    }
  }

  // Finalizes every kept statement and keeps none from now on.
  void Close() {
    closed_ = true;
    for (auto& [sql, stmt] : idle_) sqlite3_finalize(stmt);
    idle_.clear();
  }

 private:
  // Enough for every fixed statement of the store; texts built at run time past it are
  // finalized as before.
  static constexpr size_t kMaxKept = 256;

  absl::flat_hash_map<std::string, sqlite3_stmt*> idle_;
  bool closed_ = false;
};

// ---- Stmt ----

Stmt::Stmt(Stmt&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      cache_(std::move(other.cache_)) {}

Stmt& Stmt::operator=(Stmt&& other) noexcept {
  if (this != &other) {
    Release();
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

Stmt::~Stmt() { Release(); }

void Stmt::Release() {
  if (stmt_ == nullptr) return;
  if (cache_) {
    cache_->Give(std::exchange(stmt_, nullptr));
  } else {
    sqlite3_finalize(std::exchange(stmt_, nullptr));
  }
}

void Stmt::Fail() const {
  throw SqliteError(sqlite3_errcode(db_) & 0xff, sqlite3_extended_errcode(db_),
                    sqlite3_errmsg(db_));
}

Stmt& Stmt::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail();
  return *this;
}

Stmt& Stmt::Bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) Fail();
  return *this;
}

Stmt& Stmt::Bind(int index, std::string_view value) {
  // A non-null pointer keeps an empty text from binding as NULL.
  const char* data = value.data() != nullptr ? value.data() : "";
  if (sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    Fail();
  }
  return *this;
}

Stmt& Stmt::Bind(int index, Null) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail();
  return *this;
}

Stmt& Stmt::BindBlob(int index, std::string_view bytes) {
  const char* data = bytes.data() != nullptr ? bytes.data() : "";
  if (sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
    Fail();
  }
  return *this;
}

bool Stmt::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail();
}

void Stmt::Run() {
  while (Step()) {
  }
}

void Stmt::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Stmt::ColumnCount() const { return sqlite3_column_count(stmt_); }

bool Stmt::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int64_t Stmt::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

double Stmt::Double(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Stmt::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string Stmt::Blob(int column) const {
  const void* blob = sqlite3_column_blob(stmt_, column);
  if (blob == nullptr) return {};
  return std::string(static_cast<const char*>(blob),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

// ---- Conn ----

Conn Conn::Open(const std::string& uri, Mode mode) {
  // SQLite's allocation statistics take one process-wide mutex on every allocation, which
  // serialises all connections; nothing reads them. This must run before SQLite initialises
  // (a later call is refused and changes nothing).
  static const bool kNoMemoryStatistics = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)kNoMemoryStatistics;
  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  flags |=
      mode == Mode::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &db, flags, nullptr);
  Conn conn(db);  // closes the handle even when opening failed
  if (rc != SQLITE_OK) {
    if (db == nullptr) throw SqliteError(rc, rc, sqlite3_errstr(rc));
    conn.Fail(rc);
  }
  sqlite3_extended_result_codes(db, 1);
  return conn;
}

Conn::Conn(sqlite3* db) : db_(db), cache_(std::make_shared<StmtCache>()) {}

Conn::Conn(Conn&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      cache_(std::move(other.cache_)),
      changed_(std::move(other.changed_)) {}

Conn& Conn::operator=(Conn&& other) noexcept {
  if (this != &other) {
    if (cache_) cache_->Close();
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
    changed_ = std::move(other.changed_);
  }
  return *this;
}

Conn::~Conn() {
  // Statements still out finalize themselves when done; close_v2 waits for them.
  if (cache_) cache_->Close();
  sqlite3_close_v2(db_);
}

void Conn::NoteChangedTables() {
  if (!changed_) changed_ = std::make_unique<ChangedTables>();
  sqlite3_update_hook(
      db_,
      [](void* note, int, const char*, const char* table, sqlite3_int64) {
        auto* changed = static_cast<ChangedTables*>(note);
        try {
          changed->tables.emplace(table);
        } catch (const std::bad_alloc&) {
          // A C callback must not throw; a table that cannot be kept counts as any table.
          changed->unknown = true;
        }
      },
      changed_.get());
}

Conn::ChangedTables Conn::TakeChangedTables() {
  if (!changed_) return {};
  return std::exchange(*changed_, {});
}

void Conn::Fail(int rc) const {
  throw SqliteError(rc & 0xff, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
}

void Conn::Exec(std::string_view sql) {
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string what = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw SqliteError(rc & 0xff, sqlite3_extended_errcode(db_), what);
  }
}

Stmt Conn::Prepare(std::string_view sql) {
  if (sqlite3_stmt* kept = cache_ ? cache_->Take(sql) : nullptr) return Stmt(db_, kept, cache_);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    Fail(rc);
  }
  // Only a text that is one whole statement is kept under its text.
  const bool whole = tail == sql.data() + sql.size() && stmt != nullptr &&
                     std::string_view(sqlite3_sql(stmt)) == sql;
  return Stmt(db_, stmt, whole ? cache_ : nullptr);
}

int64_t Conn::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int64_t Conn::Changes() const { return sqlite3_changes64(db_); }

bool Conn::AutoCommit() const { return sqlite3_get_autocommit(db_) != 0; }

void Conn::SetBusyTimeout(int millis) { sqlite3_busy_timeout(db_, millis); }

}  // namespace ks::store
