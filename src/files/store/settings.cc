/*
 * Reads and writes the model configuration, key-value settings, component health and users, and
 * counts recent audit entries. Writers take the store's write lock before they connect and hold it
 * to the end, so looking up a row, choosing the next id and inserting form one step that no other
 * lock holder can interrupt. Readers take no lock. Absent optional values are stored as NULL
 * instead of as empty text or 0.
 */
#include "files/store/settings.h"

#include <absl/strings/ascii.h>
#include <absl/strings/escaping.h>
#include <absl/time/clock.h>
#include <openssl/rand.h>

#include "files/store/times.h"

namespace ks::files::store {
namespace {

using nlohmann::json;

// Encoded as unpadded web-safe base64, 32 bytes become 43 characters.
constexpr int kUnusableHashBytes = 32;

json NullIfEmpty(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }
// An id of 0 means that no user is known.
json NullIfZero(int64_t id) { return id == 0 ? json(nullptr) : json(id); }

// Fills password_hash, which is NOT NULL, for users created without a password. The random part
// makes the value differ from user to user.
std::string UnusablePasswordHash() {
  unsigned char bytes[kUnusableHashBytes];
  // RAND_bytes returns 1 only on success. After any other result the buffer must not be used, so
  // no user is created.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw Unavailable("no random bytes for a new user");
  std::string encoded = absl::WebSafeBase64Escape(
      absl::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  return "unusable:" + encoded;
}

}  // namespace

void SaveLlmConfig(Store& store, const Context& ctx, const std::string& provider,
                   const std::string& base_url, const std::optional<std::string>& model_name,
                   const std::optional<int64_t>& api_key_id) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  // Deletion and insert take effect together at Commit, so a failed insert does not leave the
  // store without a configuration.
  Transaction tx(conn);
  conn.Exec("DELETE FROM _meta_llm_config");
  // The id is fixed at 1, the row that GetLlmConfig asks for, so the table holds a single
  // configuration.
  conn.Exec(
      "INSERT INTO _meta_llm_config (id, provider, base_url, model_name, updated_at, api_key_id) "
      "VALUES (1, ?, ?, ?, "
      "?, ?)",
      {provider, base_url, model_name ? json(*model_name) : json(nullptr), NowIso(),
       api_key_id ? json(*api_key_id) : json(nullptr)});
  tx.Commit();
}

std::optional<RowMap> GetLlmConfig(Store& store, const Context& ctx) {
  return store.QueryOne(ctx,
                        "SELECT provider, base_url, model_name, updated_at, api_key_id FROM "
                        "_meta_llm_config WHERE id=1");
}

// Updates the row when the key exists, otherwise inserts one. Both paths record the time and the
// user of the change.
void SetConfig(Store& store, const Context& ctx, const std::string& key, const std::string& value,
               int64_t user_id) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  std::string now = NowIso();
  if (conn.QueryOne("SELECT id FROM configuration WHERE key = ?", {key})) {
    conn.Exec(
        "UPDATE configuration SET value = ?, updated_at = ?, updated_by_user_id = ? WHERE key = ?",
        {value, now, NullIfZero(user_id), key});
    return;
  }
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM configuration");
  conn.Exec(
      "INSERT INTO configuration (id, key, value, updated_at, updated_by_user_id) VALUES (?, ?, ?, "
      "?, ?)",
      {id, key, value, now, NullIfZero(user_id)});
}

// Empty optional when the key is absent, its value is not text or the database read fails.
// Exceptions other than DatabaseError pass through. A stored empty text counts as set.
std::optional<std::string> ConfigSet(Store& store, const Context& ctx, const std::string& key) {
  try {
    std::optional<RowMap> row =
        store.QueryOne(ctx, "SELECT value FROM configuration WHERE key = ?", {key});
    if (!row || !(*row)["value"].is_string()) return std::nullopt;
    return (*row)["value"].get<std::string>();
  } catch (const DatabaseError&) {  // a setting that cannot be read is unset: callers fall back
    return std::nullopt;
  }
}

// The fallback replaces an unset or unreadable value, not a stored empty one.
std::string GetConfig(Store& store, const Context& ctx, const std::string& key,
                      const std::string& fallback) {
  return ConfigSet(store, ctx, key).value_or(fallback);
}

std::vector<RowMap> ListConfig(Store& store, const Context& ctx) {
  return store.QueryJ(ctx, "SELECT * FROM configuration ORDER BY key");
}

// Only the exact text "shared" turns sharing on. An unset key, a failed read or another spelling
// such as "Shared" leaves chats private.
bool ChatSharingEnabled(Store& store, const Context& ctx) {
  return GetConfig(store, ctx, "chat_visibility", "private") == "shared";
}

// Keeps one row per component with its latest state and no history. An empty error_message clears
// the one stored before.
void RecordHealth(Store& store, const Context& ctx, const std::string& component,
                  const std::string& status, const std::string& error_message) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  std::string now = NowIso();
  if (conn.QueryOne("SELECT id FROM system_health WHERE component = ?", {component})) {
    conn.Exec(
        "UPDATE system_health SET status = ?, last_checked = ?, error_message = ? WHERE component "
        "= ?",
        {status, now, NullIfEmpty(error_message), component});
    return;
  }
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM system_health");
  conn.Exec(
      "INSERT INTO system_health (id, component, status, last_checked, error_message) VALUES (?, "
      "?, ?, ?, ?)",
      {id, component, status, now, NullIfEmpty(error_message)});
}

// Returns the user's id and whether the user was created by this call. For a known user the role,
// is_active and last_login are rewritten, while password_hash and created_at stay.
std::pair<int64_t, bool> UpsertUser(Store& store, const Context& ctx, const std::string& email,
                                    const std::string& role) {
  ctx.Check();
  // Lookup and insert both use this trimmed, lower-cased form. Otherwise two spellings of one
  // address would pass the UNIQUE column as two users.
  std::string clean = absl::AsciiStrToLower(absl::StripAsciiWhitespace(email));
  auto write = store.Lock();
  Conn conn = store.Connect();
  std::string now = NowIso();
  if (std::optional<RowMap> found =
          conn.QueryOne("SELECT id FROM users WHERE email = ?", {clean})) {
    int64_t id = (*found)["id"].get<int64_t>();
    conn.Exec("UPDATE users SET role = ?, is_active = TRUE, last_login = ? WHERE id = ?",
              {role, now, id});
    return {id, false};
  }
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM users");
  conn.Exec(
      "INSERT INTO users (id, email, password_hash, role, created_at, is_active, last_login) "
      "VALUES (?, ?, ?, ?, ?, "
      "TRUE, ?)",
      {id, clean, UnusablePasswordHash(), role, now, now});
  return {id, true};
}

// The timestamp column is text, so this compares strings. That matches time order only while audit
// rows are written in the same layout as IsoTime gives. With hours = 24, entries later than
// exactly one day ago are counted.
int64_t CountRecentActions(Store& store, const Context& ctx, const std::string& actor,
                           const std::string& action, int hours) {
  return store.Int(
      ctx, "SELECT COUNT(*) FROM audit_logs WHERE actor_label = ? AND action = ? AND timestamp > ?",
      {actor, action, IsoTime(absl::Now() - absl::Hours(hours))});
}

}  // namespace ks::files::store
