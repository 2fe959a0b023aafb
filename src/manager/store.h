// File: manager/store.h
//
// The Manager's account database, manager.db, apart from the application's: the one account
// ("manager"), its sign-in sessions and the Manager's audit trail. At most two connections are
// open; every write takes the write lock when it begins, so concurrent handlers and background
// tasks are serialised by the database and the store holds no lock of its own.
//
// Failed sign-ins are counted per (account, client address): the tenth in a row from one
// address locks the account for that address only for 15 minutes, so failures from elsewhere
// can never keep the owner out. A sign-in from a loopback address, or one made with the current
// one-time password (the reset file's, while a change is due), is let through a lock.
//
// Thread-safe.
//
// Example:
//   std::unique_ptr<Store> store = Store::Open(dir + "/manager.db");
//   Account a = store->Authenticate("manager", password, "10.0.0.5");
//   std::string token = store->NewSession(a.id, "10.0.0.5", user_agent);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/errors.h"
#include "manager/manager.h"

namespace ks::store {
class Pool;
}

namespace ks::manager {

inline constexpr std::string_view kAccountName = "manager";
inline constexpr int kLockAfterFailures = 10;
inline constexpr absl::Duration kLockTime = absl::Minutes(15);
inline constexpr absl::Duration kSessionLife = absl::Hours(8);
inline constexpr absl::Duration kSessionIdle = absl::Minutes(30);
inline constexpr size_t kActorBytes = 200;
inline constexpr size_t kAgentBytes = 300;

struct Account {
  int64_t id = 0;
  std::string username;
  bool must_change_password = false;
  absl::Time last_login_at = absl::UnixEpoch();  // the epoch: never
  absl::Time password_changed_at = absl::UnixEpoch();

  nlohmann::ordered_json ToJson() const;
};

struct AuditEntry {
  int64_t id = 0;
  absl::Time at = absl::UnixEpoch();
  std::string actor;
  std::string action;
  std::string target;
  nlohmann::json detail;  // an object; null when the stored text did not decode
  std::string ip;

  nlohmann::ordered_json ToJson() const;
};

class WrongCredentials : public InvalidArgument {
 public:
  WrongCredentials() : InvalidArgument("wrong user name or password") {}
};
class AccountLocked : public FailedPrecondition {
 public:
  AccountLocked() : FailedPrecondition("the account is locked") {}
};

class Store : public AccountStore {
 public:
  // Opens (creating when missing) the database at `path`, its folder made owner-only and the
  // file set to 0600 after the migrations. Throws naming the path when a migration fails or the
  // file is newer than this program.
  static std::unique_ptr<Store> Open(const std::string& path, const Clock& clock = SystemClock());
  ~Store() override;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  FirstAccount EnsureAdmin(const std::string& password_file) override;
  std::string ResetPassword(const std::string& password_file, std::string_view by) override;

  // Throws WrongCredentials or AccountLocked; database failures pass through.
  Account Authenticate(std::string_view username, std::string_view password, std::string_view ip);
  // Applies the password rules (throws WeakPassword), sets the new hash and ends every session
  // of the account. Does not check `current` against the stored hash: the caller signs in first.
  void SetPassword(int64_t account_id, std::string_view current, std::string_view next);

  // A new session's token (64 hexadecimal digits); only its hash is stored. Purges the
  // sessions that have expired or idled first.
  std::string NewSession(int64_t account_id, std::string_view ip, std::string_view agent);
  // The session's account, its last use moved to now; nullopt when not signed in.
  std::optional<Account> SessionAccount(std::string_view token);
  void EndSession(std::string_view token);

  // Appends one audit row (the actor cut to 200 bytes on a character boundary) and hands it to
  // the audit sink. Throws when the insert fails; nothing is forwarded then.
  AuditEntry Audit(std::string_view actor, std::string_view action, std::string_view target,
                   const nlohmann::json& detail, std::string_view ip);
  // Newest first, at most `limit`: rows whose action begins with `prefix` and where each word
  // of `words` occurs, in any letter case, in the actor, action, target or address.
  std::vector<AuditEntry> AuditRows(std::string_view words, std::string_view prefix, int64_t limit);
  // Calls `each` for the same rows as AuditRows, newest first, reading them in pages so that
  // no more than one page is held at a time; with `below` set, only rows of a smaller id.
  // Returns how many rows were visited.
  int64_t EachAuditRow(std::string_view words, std::string_view prefix, int64_t limit,
                       const std::function<void(const AuditEntry&)>& each, int64_t below = 0);

  // Where each written audit row goes next (syslog); set once before the store is shared.
  void set_audit_sink(std::function<void(const AuditEntry&)> sink) { sink_ = std::move(sink); }

 private:
  Store(std::unique_ptr<store::Pool> pool, const Clock& clock);
  void Migrate();
  std::string Stamp() const;

  std::unique_ptr<store::Pool> pool_;
  const Clock& clock_;
  std::function<void(const AuditEntry&)> sink_;
};

// A time as the console's JSON writes it: RFC 3339 in UTC, up to nine fraction digits.
std::string JsonTime(absl::Time t);

// The escaped LIKE pattern that finds `word` anywhere, with "\" as the escape character.
std::string ContainsPattern(std::string_view word);

}  // namespace ks::manager
