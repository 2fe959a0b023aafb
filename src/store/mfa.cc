/*
 * Keeps two-step sign-in in columns of the users row and in one mfa_recovery row per recovery
 * code. StartMfa stores a sealed, pending secret and must run before EnableMfa, whose update needs
 * a secret in place. After that UseMfaStep and UseRecoveryCode spend steps and codes, each putting
 * its check in the WHERE clause and reading success from the number of changed rows. DisableMfa
 * takes the user back to the start.
 */
#include "store/mfa.h"

#include "base/errors.h"
#include "base/strings.h"
#include "vault/vault.h"

namespace ks::store {
namespace {

// `what` is the verb of the message: "open" gives "store: no vault to open secrets".
const vault::Vault& RequireVault(Store& store, std::string_view what) {
  if (store.Vault() == nullptr)
    throw ks::FailedPrecondition(StrCat("store: no vault to ", what, " secrets"));
  return *store.Vault();
}

// Deletes spent and unspent hashes alike, so every earlier code stops working, and an empty list
// leaves the user with none. Call it inside a write transaction, so that a failed insert also
// brings the old hashes back.
void InsertHashes(Conn& conn, int64_t user_id, const std::vector<std::string>& hashes) {
  conn.Run("DELETE FROM mfa_recovery WHERE user_id = ?", user_id);
  // A hash given twice breaks the primary key and fails the whole transaction.
  Stmt insert = conn.Prepare("INSERT INTO mfa_recovery (user_id, code_hash) VALUES (?, ?)");
  for (const std::string& hash : hashes) {
    // SQLite takes no new bindings on a statement that has been stepped until it is reset.
    insert.Reset();
    insert.BindAll(user_id, hash);
    insert.Run();
  }
}

}  // namespace

MFA MfaOf(Store& store, int64_t user_id) {
  struct Row {
    std::string sealed;
    std::string enabled_at;
    int64_t last_step;
    int64_t left;
  };
  // The count is a subquery of the same SELECT, so secret, step and remaining codes belong to one
  // moment. The secret is opened only after the read has ended.
  const std::optional<Row> row = store.Read([&](Conn& conn) -> std::optional<Row> {
    Stmt stmt = conn.Prepare(
        "SELECT mfa_secret, mfa_enabled_at, mfa_last_step, (SELECT COUNT(*) FROM mfa_recovery r "
        "WHERE r.user_id = users.id AND r.used_at IS NULL) FROM users WHERE id = ?");
    stmt.Bind(1, user_id);
    if (!stmt.Step()) return std::nullopt;
    return Row{stmt.Text(0), stmt.Text(1), stmt.Int(2), stmt.Int(3)};
  });
  if (!row) ThrowNotFound();
  MFA mfa;
  // The secret is sealed in the vault's unbound form.
  if (!row->sealed.empty()) mfa.secret = RequireVault(store, "open").Open(row->sealed);
  mfa.enabled_at = ParseStoredTime(row->enabled_at);
  // Only the time decides this: a pending secret is returned too, so a filled `secret` does not
  // mean that two-step sign-in is on.
  mfa.enabled = mfa.enabled_at.has_value();
  mfa.last_step = row->last_step;
  mfa.recovery_left = row->left;
  return mfa;
}

void StartMfa(Store& store, int64_t user_id, std::string_view secret) {
  // Sealing comes first, so a missing vault throws before the row is touched.
  const std::string sealed = RequireVault(store, "seal").Seal(secret);
  store.Write([&](Conn& conn) {
    // A pending secret that was never confirmed may be replaced; one in use may not.
    conn.Run(
        "UPDATE users SET mfa_secret = ?, mfa_enabled_at = NULL, mfa_last_step = 0 "
        "WHERE id = ? AND mfa_enabled_at IS NULL",
        sealed, user_id);
  });
}

void EnableMfa(Store& store, int64_t user_id, int64_t step,
               const std::vector<std::string>& hashes) {
  store.Write([&](Conn& conn) {
    // Storing the confirming step spends its code: after enabling with step 100, UseMfaStep
    // refuses 100 and accepts 101.
    conn.Run(
        "UPDATE users SET mfa_enabled_at = ?, mfa_last_step = ? WHERE id = ? AND "
        "mfa_secret <> ''",
        store.Now(), step, user_id);
    InsertHashes(conn, user_id, hashes);
  });
}

void NewRecovery(Store& store, int64_t user_id, const std::vector<std::string>& hashes) {
  store.Write([&](Conn& conn) { InsertHashes(conn, user_id, hashes); });
}

void DisableMfa(Store& store, int64_t user_id) {
  store.Write([&](Conn& conn) {
    conn.Run(
        "UPDATE users SET mfa_secret = '', mfa_enabled_at = NULL, mfa_last_step = 0 "
        "WHERE id = ?",
        user_id);
    // UseRecoveryCode does not look at mfa_enabled_at, so hashes left here would still be accepted
    // after two-step sign-in is off.
    conn.Run("DELETE FROM mfa_recovery WHERE user_id = ?", user_id);
  });
}

bool UseMfaStep(Store& store, int64_t user_id, int64_t step) {
  return store.Write([&](Conn& conn) {
    // With 100 recorded, step 100 changes no row and gives false; 102 changes one and gives true,
    // after which 101 is refused too. An unknown user also gives false.
    return conn.Run("UPDATE users SET mfa_last_step = ? WHERE id = ? AND mfa_last_step < ?", step,
                    user_id, step);
  }) == 1;
}

bool UseRecoveryCode(Store& store, int64_t user_id, std::string_view code_hash) {
  return store.Write([&](Conn& conn) {
    // The row is marked, not deleted, and (user_id, code_hash) is the primary key, so at most one
    // row can change.
    return conn.Run(
        "UPDATE mfa_recovery SET used_at = ? WHERE user_id = ? AND code_hash = ? "
        "AND used_at IS NULL",
        store.Now(), user_id, code_hash);
  }) == 1;
}

// A hash listed here may be spent before the caller acts on it; UseRecoveryCode checks used_at
// again and has the last word.
std::vector<std::string> UnusedRecoveryHashes(Store& store, int64_t user_id) {
  return store.Read([&](Conn& conn) {
    std::vector<std::string> hashes;
    Stmt stmt =
        conn.Prepare("SELECT code_hash FROM mfa_recovery WHERE user_id = ? AND used_at IS NULL");
    stmt.Bind(1, user_id);
    while (stmt.Step()) hashes.push_back(stmt.Text(0));
    return hashes;
  });
}

std::set<int64_t> TwoStepUsers(Store& store) {
  return store.Read([](Conn& conn) {
    std::set<int64_t> ids;
    // Users with a pending secret are left out, since their time is still NULL.
    Stmt stmt = conn.Prepare("SELECT id FROM users WHERE mfa_enabled_at IS NOT NULL");
    while (stmt.Step()) ids.insert(stmt.Int(0));
    return ids;
  });
}

}  // namespace ks::store
