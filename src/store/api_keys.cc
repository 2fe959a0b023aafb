/*
 * Keeps one live key per provider and gives its plain text back only for the address it was sealed
 * for. Storing and opening build the same context string, and the vault does not open a sealed
 * value when the two differ. Replacing or revoking marks rows, and the readers take only rows
 * whose revoked_at is NULL. A key sealed without a context stays unusable until BindApiKeys has
 * resealed it, so that pass must run before such a key is opened.
 */
#include "store/api_keys.h"

#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "store/users.h"
#include "vault/vault.h"

namespace ks::store {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

}  // namespace

nlohmann::ordered_json ToJson(const ApiKeyInfo& info) {
  return {{"provider", info.provider},
          {"preview", info.preview},
          {"created_at", JsonTime(info.created_at)}};
}

std::string ApiKeyContext(std::string_view provider, std::string_view base_address) {
  // Spellings of one address must give one context: "host/v1//" and "host/v1" both end as
  // "host/v1".
  std::string address(ks::TrimSpace(base_address));
  while (!address.empty() && address.back() == '/') address.pop_back();
  std::string context = "api_key";
  // The NUL keeps the fields apart, so provider "ab" with address "c" differs from "a" with "bc".
  // It is added as a char because a literal would end at it.
  context += '\0';
  context += provider;
  context += '\0';
  context += address;
  return context;
}

std::string KeyPreview(std::string_view key) {
  if (key.size() <= 8) return std::string(kEllipsis);
  const size_t mark = key.find_first_of("-_");
  // A separator at index 1 to 7 ends the visible head and is shown with it: "ab_12345678" gives
  // head 3 and "ab_…5678". Without one there, the first three bytes are shown.
  const size_t head = (mark != std::string_view::npos && mark >= 1 && mark <= 7) ? mark + 1 : 3;
  return std::string(key.substr(0, head)) + std::string(kEllipsis) +
         std::string(key.substr(key.size() - 4));
}

void SetApiKey(Store& store, std::string_view provider, std::string_view base_address,
               std::string_view key) {
  const std::string trimmed(ks::TrimSpace(key));
  if (trimmed.empty()) throw InvalidArgument("empty key");
  if (store.Vault() == nullptr) throw ks::FailedPrecondition("store: no vault to seal secrets");
  // Sealed before the transaction, so a vault failure leaves the previous key live.
  const std::string sealed = store.Vault()->SealFor(trimmed, ApiKeyContext(provider, base_address));
  const std::string now = store.Now();
  store.Write([&](Conn& conn) {
    // Must run before the INSERT, as it matches every live row of the provider and would revoke
    // the new key too.
    conn.Run(
        "UPDATE api_keys SET revoked_at = ?, rotated_at = ? WHERE provider = ? AND "
        "revoked_at IS NULL",
        now, now, provider);
    // Covers revoked rows of all providers, not just the row retired above.
    conn.Run(
        "UPDATE api_keys SET key_sealed = '' WHERE revoked_at IS NOT NULL AND key_sealed <> ''");
    conn.Run("INSERT INTO api_keys (provider, key_sealed, preview, created_at) VALUES (?, ?, ?, ?)",
             provider, sealed, KeyPreview(trimmed), now);
  });
}

void RevokeApiKey(Store& store, std::string_view provider) {
  store.Write([&](Conn& conn) {
    conn.Run(
        "UPDATE api_keys SET revoked_at = ?, key_sealed = '' WHERE provider = ? AND "
        "revoked_at IS NULL",
        store.Now(), provider);
  });
}

std::map<std::string, ApiKeyInfo> ApiKeys(Store& store) {
  return store.Read([](Conn& conn) {
    std::map<std::string, ApiKeyInfo> keys;
    // In id order a later row overwrites an earlier one in the map, so the newest wins, as in
    // OpenAPIKey.
    Stmt stmt = conn.Prepare(
        "SELECT provider, preview, created_at FROM api_keys WHERE revoked_at IS NULL ORDER BY id");
    while (stmt.Step()) {
      ApiKeyInfo info{stmt.Text(0), stmt.Text(1),
                      ParseStoredTime(stmt.Text(2)).value_or(absl::Time())};
      keys[info.provider] = std::move(info);
    }
    return keys;
  });
}

std::string OpenAPIKey(Store& store, std::string_view provider, std::string_view base_address) {
  if (store.Vault() == nullptr) return "";
  std::string sealed;
  try {
    sealed = store.Read([&](Conn& conn) {
      return conn
          .QueryText(
              "SELECT key_sealed FROM api_keys WHERE provider = ? AND revoked_at IS NULL "
              "ORDER BY id DESC LIMIT 1",
              provider)
          .value_or("");
    });
  } catch (const std::exception&) {
    return "";  // a key that cannot be read is as unusable as a missing one
  }
  if (sealed.empty() || !vault::Bound(sealed)) return "";
  std::string key;
  try {
    key = store.Vault()->OpenFor(sealed, ApiKeyContext(provider, base_address));
  } catch (const vault::DecryptError&) {
    return "";  // sealed for another address, or with another vault key: not usable here
  }
  try {
    store.Write([&](Conn& conn) {
      conn.Run("UPDATE api_keys SET last_used_at = ? WHERE provider = ? AND revoked_at IS NULL",
               store.Now(), provider);
    });
  } catch (const std::exception&) {
    // Using the key matters more than recording the use.
  }
  return key;
}

void BindApiKeys(Store& store, const BaseAddressLookup& lookup) {
  if (store.Vault() == nullptr) return;
  struct Row {
    int64_t id;
    std::string provider;
    std::string sealed;
  };
  const std::vector<Row> rows = store.Read([](Conn& conn) {
    std::vector<Row> out;
    Stmt stmt = conn.Prepare(
        "SELECT id, provider, key_sealed FROM api_keys WHERE revoked_at IS NULL AND key_sealed <> "
        "''");
    while (stmt.Step()) out.push_back({stmt.Int(0), stmt.Text(1), stmt.Text(2)});
    return out;
  });
  for (const Row& row : rows) {
    // Skipping bound rows makes a repeated run harmless. Each key is written in its own
    // transaction, so a failure midway keeps those already bound.
    if (vault::Bound(row.sealed)) continue;
    const std::optional<std::string> address = lookup(row.provider);
    if (!address) continue;
    std::string plain;
    try {
      plain = store.Vault()->Open(row.sealed);
    } catch (const vault::DecryptError&) {
      continue;
    }
    const std::string bound = store.Vault()->SealFor(plain, ApiKeyContext(row.provider, *address));
    store.Write([&](Conn& conn) {
      conn.Run("UPDATE api_keys SET key_sealed = ? WHERE id = ?", bound, row.id);
    });
  }
}

}  // namespace ks::store
