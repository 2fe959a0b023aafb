/*
 * Keeps API keys in the api_keys table, sealed by the caller's Sealer, next to a masked preview
 * for display. Creating and rotating seal the key before they touch the store, and reading back
 * decrypts it only while the row is active. The sealed text sits in the key_hash column, which is
 * therefore reversible and not a digest. Revoking clears is_active and keeps the row.
 */
#include "files/store/api_keys.h"

#include "files/store/datasets.h"
#include "files/store/times.h"

namespace ks::files::store {
namespace {

constexpr size_t kPreviewTail = 4;
constexpr size_t kShortKey = 8;

}  // namespace

std::string KeyPreview(std::string_view key) {
  // The first bytes of a key often name its provider and kind, and with the
  // last four would leave little to guess; show only the tail.
  if (key.size() > kShortKey) return "..." + std::string(key.substr(key.size() - kPreviewTail));
  // Four shown bytes would be half of such a key or more, so only its length shows: 8 bytes give
  // "********", while "abcdefghi" gives "...fghi".
  return std::string(key.size(), '*');
}

int64_t CreateApiKey(Store& store, const Context& ctx, Sealer& sealer, const std::string& provider,
                     const std::string& key, int64_t user_id) {
  ctx.Check();
  std::string sealed = sealer.Encrypt(key);
  // Held until the insert is done, so that two calls cannot compute the same next id.
  auto write = store.Lock();
  Conn conn = store.Connect();
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM api_keys");
  std::string now = NowIso();
  conn.Exec(
      "INSERT INTO api_keys (id, provider, key_hash, key_preview, created_at, rotated_at, "
      "is_active, user_id) VALUES "
      "(?, ?, ?, ?, ?, ?, TRUE, ?)",
      {id, provider, sealed, KeyPreview(key), now, now,
       user_id == 0 ? nlohmann::json(nullptr) : nlohmann::json(user_id)});
  return id;
}

std::vector<RowMap> ListApiKeys(Store& store, const Context& ctx) {
  // Leaves out key_hash, so a listing carries no sealed key.
  return store.QueryJ(ctx,
                      "SELECT id, provider, key_preview, created_at, last_used, rotated_at, "
                      "is_active, user_id FROM "
                      "api_keys ORDER BY id DESC");
}

std::string DecryptedApiKey(Store& store, const Context& ctx, Sealer& sealer, int64_t id) {
  std::optional<RowMap> row =
      store.QueryOne(ctx, "SELECT key_hash, is_active FROM api_keys WHERE id = ?", {id});
  // An unknown id and a revoked key both give "".
  if (!row || (*row)["is_active"] != true) return "";
  return sealer.Decrypt(Str(*row, "key_hash"));
}

void TouchApiKey(Store& store, const Context& ctx, int64_t id) {
  store.Exec(ctx, "UPDATE api_keys SET last_used = ? WHERE id = ?", {NowIso(), id});
}

void RotateApiKey(Store& store, const Context& ctx, Sealer& sealer, int64_t id,
                  const std::string& key) {
  std::string sealed = sealer.Encrypt(key);
  // Leaves is_active alone: rotating a revoked key does not revive it.
  store.Exec(ctx, "UPDATE api_keys SET key_hash = ?, key_preview = ?, rotated_at = ? WHERE id = ?",
             {sealed, KeyPreview(key), NowIso(), id});
}

bool RevokeApiKey(Store& store, const Context& ctx, int64_t id) {
  // False means there is no such row; revoking twice returns true both times.
  if (!store.QueryOne(ctx, "SELECT 1 AS one FROM api_keys WHERE id = ?", {id})) return false;
  store.Exec(ctx, "UPDATE api_keys SET is_active = FALSE WHERE id = ?", {id});
  return true;
}

}  // namespace ks::files::store
