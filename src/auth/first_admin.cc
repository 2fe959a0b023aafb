/*
 * Creates, finds and resets the first administrator account, keeping all lasting state in the
 * store. Bootstrap creates the account only when the user table is empty and otherwise falls back
 * on FirstAdministrator, which ResetAdmin also uses to pick its target. New passwords come from
 * RandomPassword. Audit entries are written after the change they describe and cannot undo it.
 */
#include "auth/first_admin.h"

#include <openssl/evp.h>

#include "base/errors.h"
#include "base/files.h"
#include "store/audit.h"
#include "store/mfa.h"
#include "store/password.h"
#include "store/random.h"
#include "store/roles.h"
#include "vault/vault.h"

namespace ks::auth {
namespace {

constexpr char kNoAdministrator[] = "no administrator exists; start the server once to create one";

void AuditQuietly(store::Store& store, std::string_view actor, std::string_view action,
                  std::string_view target, const nlohmann::ordered_json& detail,
                  std::string_view ip) {
  try {
    store::Audit(store, actor, action, target, detail, ip);
  } catch (const std::exception&) {
    // An audit entry that cannot be written never fails the action it records.
  }
}

}  // namespace

std::string RandomPassword() {
  // Base64 turns each 3 bytes into 4 characters, so 12 bytes give exactly 16 with no padding.
  const std::string bytes = store::RandomBytes(12);
  unsigned char encoded[17];  // 16 characters and the terminating NUL EVP_EncodeBlock adds
  const int length =
      EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>(bytes.data()), 12);
  std::string text;
  for (int i = 0; i < length; ++i) {
    if (encoded[i] != '=') text.push_back(static_cast<char>(encoded[i]));
  }
  // Replaces the two base64 symbols that are neither letters nor digits; the length stays 16.
  for (char& c : text) {
    if (c == '+') c = 'x';
    if (c == '/') c = 'y';
  }
  return text;
}

store::User FirstAdministrator(store::Store& store) {
  std::optional<store::User> lowest;
  for (store::User& user : store::Users(store)) {
    if (user.role != store::kRoleAdmin) continue;
    std::string lower = user.username;
    // The cast matters because tolower is undefined for negative values, which bytes of a
    // non-ASCII name can be where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "admin") return user;
    // Only a fallback, since a later "admin" still wins: with administrators 3 "root" and 7
    // "Admin", the result is 7.
    if (!lowest || user.id < lowest->id) lowest = std::move(user);
  }
  if (!lowest) throw NotFound(kNoAdministrator);
  return *lowest;
}

FirstAdmin Bootstrap(store::Store& store, bool desktop,
                     const std::filesystem::path& password_file) {
  FirstAdmin result;
  if (store::CountUsers(store) > 0) {
    result.user = FirstAdministrator(store);
    return result;
  }
  // The desktop gets 32 characters and the server 16.
  const std::string password = desktop ? RandomPassword() + RandomPassword() : RandomPassword();
  store::NewUser admin;
  admin.username = "admin";
  admin.display_name = "Administrator";
  admin.password = password;
  admin.role = std::string(store::kRoleAdmin);
  admin.must_change_password = !desktop;
  try {
    result.user = store::CreateUser(store, admin);
  } catch (const AlreadyExists&) {
    // Another process starting on the same data folder made it first.
    result.user = FirstAdministrator(store);
    // The password generated here is dropped, and created stays false, because the other process's
    // account is the one in use.
    return result;
  }
  result.created = true;
  AuditQuietly(store, "system", "user.create", "admin", {{"role", "admin"}, {"first", true}}, "");
  // On the desktop the password fields of the result stay empty.
  if (desktop) return result;
  WriteFileAtomic(password_file, password + "\n", kOwnerReadWrite);
  result.password = password;
  result.password_file = password_file;
  return result;
}

ResetResult ResetAdmin(store::Store& store, std::string_view actor) {
  const store::User admin = FirstAdministrator(store);
  const std::string password = RandomPassword();
  // Hashed before the write begins, so the transaction does not wait for it.
  const std::string hash = store::HashPassword(password, store.password_cost());
  // A two-step state whose secret does not open (altered, or no vault to open it with) is left
  // as it is; any other failure stops the reset.
  bool clear_mfa = false;
  try {
    const store::MFA mfa = store::MfaOf(store, admin.id);
    // A stored secret counts even when two-step sign-in is not enabled.
    clear_mfa = mfa.enabled || !mfa.secret.empty();
  } catch (const vault::DecryptError&) {  // left as it is (see above)
  } catch (const FailedPrecondition&) {   // left as it is (see above)
  }
  store.Write([&](store::Conn& conn) {
    conn.Run(
        "UPDATE users SET password_hash = ?, must_change_password = 1, role = 'admin', "
        "disabled = 0 WHERE id = ?",
        hash, admin.id);
    // Sessions opened with the old password end together with it.
    conn.Run("DELETE FROM sessions WHERE user_id = ?", admin.id);
    if (clear_mfa) {
      conn.Run(
          "UPDATE users SET mfa_secret = '', mfa_enabled_at = NULL, mfa_last_step = 0 "
          "WHERE id = ?",
          admin.id);
      conn.Run("DELETE FROM mfa_recovery WHERE user_id = ?", admin.id);
    }
  });
  if (clear_mfa) AuditQuietly(store, actor, "mfa.reset", admin.username, nullptr, "console");
  AuditQuietly(store, actor, "user.password_reset", admin.username, nullptr, "console");
  // The store receives only the hash, so this result carries the readable password to the caller.
  return {admin.username, password};
}

}  // namespace ks::auth
