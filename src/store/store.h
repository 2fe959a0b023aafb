// File: store/store.h
//
// `Store` is the one handle on the application database "app.db", a SQLite
// file in the data folder. Opening it brings an older file up to the current
// schema with the numbered migrations (store/migrations.h); a file written by
// a newer program is refused untouched.
//
// Every operation runs on a pooled connection (at most 4 open): `Read` hands a
// connection for statements that each commit by themselves; `Write` runs its
// function inside one transaction begun with BEGIN IMMEDIATE, so it holds the
// single write lock from its start and never fails half-way on a lock
// upgrade. Writers queue on a 5-second busy timeout; readers never wait for a
// writer (write-ahead logging).
//
// Operations on the application's tables are free functions taking the
// `Store`, written in their own files (users.cc, mfa.cc, ...) on top of `Read`
// and `Write`, for example (mfa.cc):
//
//   void DisableMfa(Store& store, int64_t user_id) {
//     store.Write([&](Conn& conn) {
//       conn.Run("UPDATE users SET mfa_secret = '', mfa_enabled_at = NULL, mfa_last_step = 0 "
//                "WHERE id = ?", user_id);
//       conn.Run("DELETE FROM mfa_recovery WHERE user_id = ?", user_id);
//     });
//   }
//
// Thread-safe: one Store serves every request and background task at once.
// The store keeps no cache; `set_session_idle` is called once after opening,
// before the store is shared.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/errors.h"
#include "logging/slog/slog.h"
#include "store/pool.h"
#include "store/sqlite.h"

namespace ks {
class Clock;
}
namespace ks::vault {
class Vault;
}

namespace ks::store {

struct AuditEntry;

// At most this many connections to app.db are open at a time.
inline constexpr int kMaxOpenConns = 4;

// The refusal of a database written by a newer program; nothing was changed.
class NewerDataError : public FailedPrecondition {
 public:
  using FailedPrecondition::FailedPrecondition;
};

struct OpenOptions {
  // The executable's name in the advice to restore the copy taken before an
  // upgrade; empty means the brand record's executable name.
  std::string executable = {};
  // Source of the current time; nullptr means the system clock.
  const Clock* clock = nullptr;
  // bcrypt cost of new password hashes; tests lower it to stay fast.
  int password_cost = 12;
  // Where opening notes what it changed (rights narrowed to the owner); none by default.
  slog::Logger log = {};
};

class Store {
 public:
  // Opens (creating when missing) the database at `path`: makes its folder
  // owner-only (narrowing an existing folder, file and journal files that
  // others could use, with a warning in options.log), opens the pool, applies the missing
  // migrations, re-binds stored source secrets when a vault is given, and makes the file
  // owner-only. `vault` may be null; when given it must outlive the store. Failures read "upgrading
  // <path>: ..."; a file written by a newer program is refused untouched with a NewerDataError
  // inside that wrapping.
  static std::unique_ptr<Store> Open(const std::filesystem::path& path, const vault::Vault* vault,
                                     const OpenOptions& options = {});

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // Closes the pool. REQUIRES: no operation is running.
  void Close();

  const std::filesystem::path& Path() const { return path_; }
  // The pool itself, for callers that run their own statements on app.db.
  Pool& DB() { return *pool_; }
  // The vault, or nullptr when the store was opened without one.
  const vault::Vault* Vault() const { return vault_; }

  // Sessions idle for longer than this are ended; zero means no idle limit.
  absl::Duration session_idle() const { return session_idle_; }
  void set_session_idle(absl::Duration idle) { session_idle_ = idle; }

  // Runs fn(Conn&) on a pooled connection outside any transaction; each
  // statement commits by itself. Returns what fn returns. Reads that must see
  // one consistent state across several statements belong in Write.
  // REQUIRES: fn does not call back into the store (it would wait for a
  // second connection while holding one).
  template <class Fn>
  auto Read(Fn&& fn) -> std::invoke_result_t<Fn&, Conn&> {
    Pool::Lease conn = pool_->Acquire();
    return fn(*conn);
  }

  // Runs fn(Conn&) inside one transaction begun with BEGIN IMMEDIATE and
  // commits when fn returns. When fn throws, or the commit fails, the
  // transaction is rolled back and the exception travels on unchanged.
  // REQUIRES: fn does not call back into the store.
  template <class Fn>
  auto Write(Fn&& fn) -> std::invoke_result_t<Fn&, Conn&> {
    static_assert(!std::is_reference_v<std::invoke_result_t<Fn&, Conn&>>,
                  "Write returns a value: a reference would outlive the transaction");
    Pool::Lease conn = pool_->Acquire();
    // Run rather than Exec: the connection keeps both statements prepared, as every write
    // begins and commits.
    conn->Run("BEGIN IMMEDIATE");
    // On a throw the lease hands the connection back, which rolls back.
    if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Conn&>>) {
      fn(*conn);
      conn->Run("COMMIT");
    } else {
      auto result = fn(*conn);
      conn->Run("COMMIT");
      return result;
    }
  }

  // As Write, with a uniqueness failure (a name already taken) thrown as
  // AlreadyExists ("already exists").
  template <class Fn>
  auto WriteUnique(Fn&& fn) -> std::invoke_result_t<Fn&, Conn&>;

  // The current time as the store writes it (see FormatStoredTime).
  std::string Now() const;
  // The store's clock.
  const Clock& clock() const { return *clock_; }
  // bcrypt cost of the password hashes this store writes.
  int password_cost() const { return password_cost_; }

  // Where each written audit entry goes next (syslog forwarding); none by
  // default. Set once after opening, before the store is shared.
  void set_audit_sink(std::function<void(const AuditEntry&)> sink) {
    audit_sink_ = std::move(sink);
  }
  const std::function<void(const AuditEntry&)>& audit_sink() const { return audit_sink_; }

  // The applied schema version; 0 when the read fails.
  int SchemaVersion();

  // The stored value of `key`, or `fallback` when there is no row or the read
  // fails. A stored empty value is returned as empty.
  std::string Setting(std::string_view key, std::string_view fallback);
  // Every settings row, key to value. Throws on a failed read.
  std::map<std::string, std::string> Settings();
  // Writes `key`: a new row, or the new value with `updated_by` = by and
  // `updated_at` = now. `by` is a user name, or "system".
  void SetSetting(std::string_view key, std::string_view value, std::string_view by);
  // Deletes the row of `key`; an absent key is no error.
  void DeleteSetting(std::string_view key);

  // Writes a compacted, consistent copy of the database to `target` while the
  // store stays in use. Throws "<target> already exists" when anything is
  // there already.
  void Backup(const std::filesystem::path& target);

 private:
  Store(std::filesystem::path path, const vault::Vault* vault, const OpenOptions& options);
  void Migrate();
  void BindSecrets();

  const std::filesystem::path path_;
  const vault::Vault* const vault_;
  const std::string executable_;
  const Clock* const clock_;
  const int password_cost_;
  std::function<void(const AuditEntry&)> audit_sink_;
  std::unique_ptr<Pool> pool_;
  absl::Duration session_idle_ = absl::ZeroDuration();
};

// The settings reads of Store::Setting and Store::Settings on a connection the caller holds,
// for requests that read settings together with other rows. SettingOn gives nothing for an
// absent key; both throw on a failed read.
std::optional<std::string> SettingOn(Conn& conn, std::string_view key);
std::map<std::string, std::string> SettingsOn(Conn& conn);

// Whether the file at `path` holds an older schema that Open would upgrade
// (version 1 to 13). No file, no schema table, version 0 and a current or
// newer version all answer false. Opens the file read-only, briefly.
bool UpgradePending(const std::filesystem::path& path);

// How many values sealed with the vault key the file at `path` holds: source
// secrets, live API keys, two-step sign-in secrets and the activity archive's
// signing key. 0 when there is no file. Opens the file read-only, briefly.
int64_t SealedSecrets(const std::filesystem::path& path);

// A time as the store keeps it: RFC 3339 in UTC with "Z" and always nine
// fraction digits, so that comparing stored times as text (ranges, expiry)
// orders them exactly as the times themselves.
std::string FormatStoredTime(absl::Time t);
// Reads a stored time: RFC 3339 with an optional fraction. Text that does not
// parse, empty text and NULL columns (read as "") give nothing, which callers
// treat as "no time".
std::optional<absl::Time> ParseStoredTime(std::string_view text);

// The store's sentinels, "not found" and "already exists".
[[noreturn]] void ThrowNotFound();
[[noreturn]] void ThrowAlreadyExists();

template <class Fn>
auto Store::WriteUnique(Fn&& fn) -> std::invoke_result_t<Fn&, Conn&> {
  try {
    return Write(std::forward<Fn>(fn));
  } catch (const std::exception& e) {  // a taken name may arrive wrapped; others travel on
    if (IsUnique(e)) ThrowAlreadyExists();
    throw;
  }
}

}  // namespace ks::store
