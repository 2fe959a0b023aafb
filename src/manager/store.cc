// The Manager's account store: opening and migrating manager.db, the account and its sessions.
#include "manager/store.h"

#include <absl/strings/str_format.h>
#include <sys/stat.h>

#include <filesystem>

#include "api/client.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/text.h"
#include "manager/password.h"
#include "manager/store_write.h"
#include "store/password.h"
#include "store/pool.h"
#include "store/random.h"
#include "store/store.h"

namespace ks::manager {
namespace {

// Failed sign-ins and locks are kept per (account, address), not on the account row, so that
// failures from one address cannot lock the account for every other.
constexpr std::string_view kMigration1 = R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  hash TEXT NOT NULL,
  must_change INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  password_at TEXT NOT NULL,
  last_login_at TEXT
);
CREATE TABLE sign_in_failures (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  ip TEXT NOT NULL,
  failed INTEGER NOT NULL DEFAULT 0,
  locked_until TEXT,
  PRIMARY KEY (account_id, ip)
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  seen_at TEXT NOT NULL,
  ip TEXT NOT NULL DEFAULT '',
  agent TEXT NOT NULL DEFAULT ''
);
CREATE TABLE audit (
  id INTEGER PRIMARY KEY,
  at TEXT NOT NULL,
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  target TEXT NOT NULL DEFAULT '',
  detail TEXT NOT NULL DEFAULT '{}',
  ip TEXT NOT NULL DEFAULT ''
);
CREATE INDEX audit_at ON audit(at);
)sql";

constexpr int kKnownMigrations = 1;

absl::Time ReadTime(const std::string& text) {
  return store::ParseStoredTime(text).value_or(absl::UnixEpoch());
}

std::string ReadSecret(const std::string& path) {
  return std::string(TrimSpace(ReadFile(path, 4096)));
}

}  // namespace

std::string JsonTime(absl::Time t) {
  return absl::FormatTime("%Y-%m-%dT%H:%M:%E*SZ", t, absl::UTCTimeZone());
}

nlohmann::ordered_json Account::ToJson() const {
  return {{"id", id},
          {"username", username},
          {"must_change_password", must_change_password},
          {"last_login_at", JsonTime(last_login_at)},
          {"password_changed_at", JsonTime(password_changed_at)}};
}

Store::Store(std::unique_ptr<store::Pool> pool, const Clock& clock)
    : pool_(std::move(pool)), clock_(clock) {}

Store::~Store() { pool_->Close(); }

std::unique_ptr<Store> Store::Open(const std::string& path, const Clock& clock) {
  try {
    EnsureDir(std::filesystem::path(path).parent_path());
    std::unique_ptr<Store> s(
        new Store(std::make_unique<store::Pool>(store::FileUri(path), 2), clock));
    s->Migrate();
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return s;
  } catch (const std::exception&) {  // rethrown, naming the file
    Wrap(path);
  }
}

void Store::Migrate() {
  store::Pool::Lease conn = pool_->Acquire();
  conn->Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  const int64_t have = conn->QueryInt("SELECT MAX(version) FROM schema_version").value_or(0);
  if (have > kKnownMigrations) {
    Errorf<FailedPrecondition>("manager.db is version %d, newer than this program (%d)", have,
                               kKnownMigrations);
  }
  if (have >= 1) return;
  conn->Exec("BEGIN IMMEDIATE");
  try {
    conn->Exec(kMigration1);
  } catch (const std::exception&) {  // rethrown, naming the migration; the lease rolls back
    Wrap("migration 1");
  }
  conn->Run("INSERT INTO schema_version (version) VALUES (1)");
  conn->Exec("COMMIT");
}

std::string Store::Stamp() const { return store::FormatStoredTime(clock_.Now()); }

AccountStore::FirstAccount Store::EnsureAdmin(const std::string& password_file) {
  const bool any = pool_->Acquire()->QueryInt("SELECT COUNT(*) FROM accounts").value_or(0) > 0;
  if (any) return {};
  FirstAccount first{true, OneTimePassword()};
  const std::string hash = store::HashPassword(first.password);
  const std::string now = Stamp();
  WriteImmediate(*pool_, [&](store::Conn& c) {
    c.Run(
        "INSERT INTO accounts (username, hash, must_change, created_at, password_at) VALUES "
        "(?, ?, 1, ?, ?)",
        kAccountName, hash, now, now);
  });
  WriteSecretFile(password_file, first.password);
  try {
    Audit("system", "account.create", kAccountName, nullptr, "");
  } catch (const std::exception&) {  // the account stands; the trail lacks its row
  }
  return first;
}

std::string Store::ResetPassword(const std::string& password_file, std::string_view by) {
  if (FirstAccount first = EnsureAdmin(password_file); first.created) {
    return ReadSecret(password_file);
  }
  const std::string password = OneTimePassword();
  const std::string hash = store::HashPassword(password);
  const std::string now = Stamp();
  WriteImmediate(*pool_, [&](store::Conn& c) {
    c.Run("UPDATE accounts SET hash = ?, must_change = 1, password_at = ? WHERE username = ?", hash,
          now, kAccountName);
    c.Run("DELETE FROM sign_in_failures");
  });
  try {
    pool_->Acquire()->Run("DELETE FROM sessions");
  } catch (const std::exception&) {  // rethrown with what was being done
    Wrap("ending the sessions");
  }
  WriteSecretFile(password_file, password);
  try {
    Audit(by, "account.password_reset", kAccountName, nullptr, "console");
  } catch (const std::exception&) {  // the reset stands; the trail lacks its row
  }
  return password;
}

Account Store::Authenticate(std::string_view username, std::string_view password,
                            std::string_view ip) {
  struct Row {
    Account account;
    std::string hash;
    int64_t failed = 0;
    absl::Time locked_until = absl::InfinitePast();
  };
  std::optional<Row> row;
  {
    store::Pool::Lease conn = pool_->Acquire();
    store::Stmt st = conn->Prepare(
        "SELECT a.id, a.username, a.hash, a.must_change, a.last_login_at, a.password_at, "
        "COALESCE(f.failed, 0), f.locked_until FROM accounts a LEFT JOIN sign_in_failures f "
        "ON f.account_id = a.id AND f.ip = ? WHERE a.username = ?");
    st.BindAll(ip, TrimSpace(username));
    if (st.Step()) {
      row = Row{{st.Int(0), st.Text(1), st.Int(3) != 0, ReadTime(st.Text(4)), ReadTime(st.Text(5))},
                st.Text(2),
                st.Int(6),
                st.IsNull(7) ? absl::InfinitePast() : ReadTime(st.Text(7))};
    }
  }
  if (!row) {
    store::CheckPassword(password, store::DecoyHash());
    throw WrongCredentials();
  }
  const absl::Time now = clock_.Now();
  // A lock keeps out the address it was earned from; the computer itself, and whoever holds
  // the one-time password of a reset, still get in.
  const bool let_through = api::LoopbackHost(ip) || row->account.must_change_password;
  if (row->locked_until > now && !let_through) {
    store::CheckPassword(password, store::DecoyHash());
    throw AccountLocked();
  }
  const int64_t id = row->account.id;
  if (store::CheckPassword(password, row->hash)) {
    try {
      WriteImmediate(*pool_, [&](store::Conn& c) {
        c.Run("UPDATE accounts SET last_login_at = ? WHERE id = ?", store::FormatStoredTime(now),
              id);
        c.Run("DELETE FROM sign_in_failures WHERE account_id = ? AND ip = ?", id, ip);
      });
    } catch (const std::exception&) {  // the sign-in stands without its record
    }
    row->account.last_login_at = now;
    return row->account;
  }
  if (row->locked_until > now) throw AccountLocked();  // let through, but not with this password
  const int64_t failed = row->failed + 1;
  const bool lock = failed >= kLockAfterFailures;
  try {
    WriteImmediate(*pool_, [&](store::Conn& c) {
      c.Run(
          "INSERT INTO sign_in_failures (account_id, ip, failed, locked_until) VALUES (?, ?, ?, "
          "?) ON CONFLICT (account_id, ip) DO UPDATE SET failed = excluded.failed, "
          "locked_until = excluded.locked_until",
          id, ip, lock ? 0 : failed,
          lock ? std::optional<std::string>(store::FormatStoredTime(now + kLockTime))
               : std::nullopt);
    });
  } catch (const std::exception&) {  // the refusal stands without its count
  }
  if (lock) throw AccountLocked();
  throw WrongCredentials();
}

void Store::SetPassword(int64_t account_id, std::string_view current, std::string_view next) {
  const std::optional<std::string> name =
      pool_->Acquire()->QueryText("SELECT username FROM accounts WHERE id = ?", account_id);
  if (!name) throw NotFound("no such account");
  CheckPasswordRules(*name, current, next);
  const std::string hash = store::HashPassword(next);
  WriteImmediate(*pool_, [&](store::Conn& c) {
    c.Run("UPDATE accounts SET hash = ?, must_change = 0, password_at = ? WHERE id = ?", hash,
          Stamp(), account_id);
    c.Run("DELETE FROM sessions WHERE account_id = ?", account_id);
  });
}

std::string Store::NewSession(int64_t account_id, std::string_view ip, std::string_view agent) {
  std::string token = store::NewToken();
  const absl::Time now = clock_.Now();
  try {
    // Fixed-width stamps, so comparing the texts compares the times.
    pool_->Acquire()->Run("DELETE FROM sessions WHERE expires_at < ? OR seen_at < ?",
                          store::FormatStoredTime(now),
                          store::FormatStoredTime(now - kSessionIdle));
  } catch (const std::exception&) {  // stale rows wait for the next purge
  }
  const std::string at = store::FormatStoredTime(now);
  WriteImmediate(*pool_, [&](store::Conn& c) {
    c.Run(
        "INSERT INTO sessions (token_hash, account_id, created_at, expires_at, seen_at, ip, "
        "agent) VALUES (?, ?, ?, ?, ?, ?, ?)",
        store::HashToken(token), account_id, at, store::FormatStoredTime(now + kSessionLife), at,
        ip, CutUtf8(agent, kAgentBytes));
  });
  return token;
}

std::optional<Account> Store::SessionAccount(std::string_view token) {
  if (token.empty()) return std::nullopt;
  const std::string hash = store::HashToken(token);
  std::optional<Account> account;
  absl::Time expires, seen;
  try {
    store::Pool::Lease conn = pool_->Acquire();
    store::Stmt st = conn->Prepare(
        "SELECT a.id, a.username, a.must_change, a.last_login_at, a.password_at, s.expires_at, "
        "s.seen_at FROM sessions s JOIN accounts a ON a.id = s.account_id WHERE s.token_hash = ?");
    st.Bind(1, hash);
    if (!st.Step()) return std::nullopt;
    account =
        Account{st.Int(0), st.Text(1), st.Int(2) != 0, ReadTime(st.Text(3)), ReadTime(st.Text(4))};
    expires = ReadTime(st.Text(5));
    seen = ReadTime(st.Text(6));
  } catch (const std::exception&) {  // a session that cannot be read signs nobody in
    return std::nullopt;
  }
  const absl::Time now = clock_.Now();
  if (now > expires || now - seen > kSessionIdle) {
    try {
      EndSession(token);
    } catch (const std::exception&) {  // the purge removes it later
    }
    return std::nullopt;
  }
  try {
    pool_->Acquire()->Run("UPDATE sessions SET seen_at = ? WHERE token_hash = ?",
                          store::FormatStoredTime(now), hash);
  } catch (const std::exception&) {  // the session stays valid; its last use is older
  }
  return account;
}

void Store::EndSession(std::string_view token) {
  pool_->Acquire()->Run("DELETE FROM sessions WHERE token_hash = ?", store::HashToken(token));
}

}  // namespace ks::manager
