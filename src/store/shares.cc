/*
 * Stores share links and reads them back through one SELECT, kSelect, to which callers add a
 * condition. ReadShares serves the lists and OneShare the single lookups, and both turn rows into
 * shares with ReadRow. Withdrawing a link sets `revoked_at` and keeps the row, so later reads
 * still return it.
 */
#include "store/shares.h"

#include "base/errors.h"
#include "base/text.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

constexpr size_t kMaxNoteBytes = 500;

// The column order is what ReadRow expects. NULL users become 0, and the LEFT JOIN keeps links
// whose giver is missing.
constexpr const char* kSelect =
    "SELECT s.id, s.kind, s.item_id, COALESCE(s.from_user, 0), "
    "COALESCE(NULLIF(u.display_name, ''), u.username, ''), COALESCE(s.to_user, 0), s.note, "
    "s.created_at, s.expires_at, s.revoked_at FROM shares s LEFT JOIN users u ON u.id = "
    "s.from_user ";

Share ReadRow(const Stmt& stmt) {
  Share s;
  s.id = stmt.Int(0);
  s.kind = stmt.Text(1);
  s.item_id = stmt.Int(2);
  s.from_user = stmt.Int(3);
  s.from_name = stmt.Text(4);
  s.to_user = stmt.Int(5);
  s.note = stmt.Text(6);
  s.created_at = ParseStoredTime(stmt.Text(7)).value_or(absl::Time());
  // Left empty when the column holds no readable time, which means no expiry here and a standing
  // link for `revoked_at`.
  s.expires_at = ParseStoredTime(stmt.Text(8));
  s.revoked_at = ParseStoredTime(stmt.Text(9));
  return s;
}

// `condition` becomes part of the SQL text, so it must be fixed text from this code, with values
// going through the placeholder. It holds exactly one placeholder, or is empty, and then nothing
// is bound.
std::vector<Share> ReadShares(Store& store, std::string_view condition, int64_t user_id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string(kSelect) + std::string(condition) + " ORDER BY s.id DESC");
    if (!condition.empty()) stmt.Bind(1, user_id);
    std::vector<Share> out;
    while (stmt.Step()) out.push_back(ReadRow(stmt));
    return out;
  });
}

// A template because the key is text for a token digest and a number for an id.
template <class Key>
Share OneShare(Store& store, std::string_view condition, const Key& key) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string(kSelect) + std::string(condition));
    stmt.Bind(1, key);
    if (!stmt.Step()) ThrowNotFound();
    return ReadRow(stmt);
  });
}

}  // namespace

nlohmann::ordered_json ToJson(const Share& share) {
  return {{"id", share.id},
          {"kind", share.kind},
          {"item_id", share.item_id},
          {"from_user", share.from_user},
          {"from_name", share.from_name},
          {"to_user", share.to_user},
          {"note", share.note},
          {"created_at", JsonTime(share.created_at)},
          {"expires_at", JsonTime(share.expires_at)},
          {"revoked_at", JsonTime(share.revoked_at)}};
}

void AddShare(Store& store, Share& share, std::string_view token_digest) {
  const std::string now = store.Now();
  std::optional<std::string> expires;
  if (share.expires_at) expires = FormatStoredTime(*share.expires_at);
  // The id is assigned only after Write returns, so a refused insert leaves `share` as it was. An
  // empty `expires` is stored as no expiry.
  share.id = store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO shares (token_hash, kind, item_id, from_user, to_user, note, created_at, "
        "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        token_digest, share.kind, share.item_id, NullIfZero(share.from_user),
        NullIfZero(share.to_user), CutUtf8(share.note, kMaxNoteBytes), now, expires);
    return conn.LastInsertId();
  });
  // Parsed back from the stored text, so it equals what a later read gives.
  share.created_at = ParseStoredTime(now).value_or(absl::Time());
}

Share ShareByToken(Store& store, std::string_view token_digest) {
  return OneShare(store, "WHERE s.token_hash = ?", token_digest);
}

Share ShareByID(Store& store, int64_t id) { return OneShare(store, "WHERE s.id = ?", id); }

std::vector<Share> SharesFrom(Store& store, int64_t user_id) {
  return ReadShares(store, "WHERE s.from_user = ?", user_id);
}

std::vector<Share> SharesTo(Store& store, int64_t user_id) {
  return ReadShares(store, "WHERE s.to_user = ?", user_id);
}

std::vector<Share> AllShares(Store& store) { return ReadShares(store, "", 0); }

// ?3 is the third bound value, used twice: with from_user 7 only links given by user 7 match, with
// 0 the giver is not tested. Requiring `revoked_at IS NULL` keeps the time of the first
// withdrawal.
void RevokeShare(Store& store, int64_t id, int64_t from_user) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run(
        "UPDATE shares SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL "
        "AND (?3 = 0 OR from_user = ?3)",
        store.Now(), id, from_user);
  });
  if (changed == 0) ThrowNotFound();
}

}  // namespace ks::store
