/*
 * Creates, checks, lists and ends sign-in sessions, with rows keyed by the hash of the token.
 * SessionUser reads first and takes the write lock only when the session is dead or its last-seen
 * time is due for a refresh. The idle limit is applied there as a duration, and in the list and
 * the purge as the text from IdleCut. SQL compares times as stored text, so that text must sort in
 * time order.
 */
#include "store/sessions.h"

#include <algorithm>

#include "base/text.h"
#include "store/disk_reserve.h"
#include "store/random.h"

namespace ks::store {
namespace {

// The oldest last-seen text a live session may have; empty (below every stored time) when there
// is no idle limit.
std::string IdleCut(Store& store) {
  if (store.session_idle() <= absl::ZeroDuration()) return "";
  return FormatStoredTime(store.clock().Now() - store.session_idle());
}

}  // namespace

std::string NewSession(Store& store, int64_t user_id, absl::Duration lifetime, std::string_view ip,
                       std::string_view user_agent) {
  std::string token = NewToken();
  // One clock reading serves all three times, so a new session has last_seen_at equal to
  // created_at and expires exactly `lifetime` later.
  const absl::Time now = store.clock().Now();
  // A full disk must not lock everyone out: the session may take the disk reserve.
  WriteWithReserve(store, [&](Conn& conn) {
    conn.Run(
        "INSERT INTO sessions (token_hash, user_id, created_at, expires_at, last_seen_at, ip, "
        "user_agent) VALUES (?, ?, ?, ?, ?, ?, ?)",
        HashToken(token), user_id, FormatStoredTime(now), FormatStoredTime(now + lifetime),
        FormatStoredTime(now), ip, CutUtf8(user_agent, kMaxUserAgentBytes));
  });
  return token;
}

// Passes an empty function, which the overload below tests for before calling.
User SessionUser(Store& store, std::string_view token) { return SessionUser(store, token, {}); }

User SessionUser(Store& store, std::string_view token,
                 const std::function<void(Conn&, const User&)>& also) {
  const std::string hash = HashToken(token);
  struct Row {
    std::string expires_at;
    std::string last_seen_at;
    User user;
  };
  // Every signed-in request passes here: the session and its user come on one connection.
  std::optional<Row> row = store.Read([&](Conn& conn) -> std::optional<Row> {
    // A switched-off user's session gives no row, so it ends in NotFound before the expiry check
    // and its row is not deleted here.
    Stmt stmt = conn.Prepare(
        "SELECT s.user_id, s.expires_at, s.last_seen_at FROM sessions s JOIN users u ON "
        "u.id = s.user_id WHERE s.token_hash = ? AND u.disabled = 0");
    stmt.Bind(1, hash);
    if (!stmt.Step()) return std::nullopt;
    const int64_t user_id = stmt.Int(0);
    Row found{stmt.Text(1), stmt.Text(2), {}};
    std::optional<User> user = FindUserOn(conn, user_id);
    if (!user) return std::nullopt;
    found.user = *std::move(user);
    // Runs before expiry and idleness are judged below, so what `also` gathers counts only if
    // SessionUser returns normally.
    if (also) also(conn, found.user);
    return found;
  });
  if (!row) ThrowNotFound();
  const absl::Time now = store.clock().Now();
  // An expiry that does not parse counts as long past, so the session is dead. An unreadable
  // last-seen time makes it dead only under an idle limit; without one it is simply written anew.
  const absl::Time expires = ParseStoredTime(row->expires_at).value_or(absl::InfinitePast());
  const absl::Time last_seen = ParseStoredTime(row->last_seen_at).value_or(absl::InfinitePast());
  const absl::Duration idle = store.session_idle();
  const bool dead = now > expires || (idle > absl::ZeroDuration() && now - last_seen > idle);
  // Writing the last-seen time on each request would queue all of them on the one write lock.
  // A refresh at most once a refresh step keeps the idle limit within a tenth of itself (and a
  // minute) of exact.
  absl::Duration refresh_step = absl::Minutes(1);
  // With an idle limit of 5 minutes the step is 30 seconds; with 30 minutes a tenth would be 3
  // minutes, so the step stays at 1 minute.
  if (idle > absl::ZeroDuration()) refresh_step = std::min(refresh_step, idle / 10);
  // The usual way out: a live session seen within the step returns without a write.
  if (!dead && now - last_seen < refresh_step) return std::move(row->user);
  try {
    store.Write([&](Conn& conn) {
      if (dead) {
        conn.Run("DELETE FROM sessions WHERE token_hash = ?", hash);
      } else {
        conn.Run("UPDATE sessions SET last_seen_at = ? WHERE token_hash = ?", FormatStoredTime(now),
                 hash);
      }
    });
  } catch (const std::exception&) {
    // The check's answer does not depend on this bookkeeping.
  }
  // Stands after the try block, so a dead session is refused even when deleting its row failed.
  if (dead) ThrowNotFound();
  return std::move(row->user);
}

// A token without a session deletes nothing and is no error, so signing out twice works.
void EndSession(Store& store, std::string_view token) {
  store.Write(
      [&](Conn& conn) { conn.Run("DELETE FROM sessions WHERE token_hash = ?", HashToken(token)); });
}

void EndAllSessions(Store& store) {
  store.Write([](Conn& conn) { conn.Run("DELETE FROM sessions"); });
}

// Both cuts are taken before the write, so the whole purge is judged against times fixed
// beforehand. Without an idle limit only the expiry counts.
int64_t PurgeExpiredSessions(Store& store) {
  const std::string now = store.Now();
  const std::string cut = IdleCut(store);
  return store.Write([&](Conn& conn) {
    if (cut.empty()) return conn.Run("DELETE FROM sessions WHERE expires_at < ?", now);
    return conn.Run("DELETE FROM sessions WHERE expires_at < ? OR last_seen_at < ?", now, cut);
  });
}

nlohmann::ordered_json ToJson(const SessionInfo& session) {
  return {{"id", session.id},
          {"username", session.username},
          {"role", session.role},
          {"created_at", JsonTime(session.created_at)},
          {"last_seen_at", JsonTime(session.last_seen_at)},
          {"expires_at", JsonTime(session.expires_at)},
          {"ip", session.ip},
          {"browser", session.browser},
          {"current", session.current}};
}

// Without an idle limit `cut` is "", and each non-empty last-seen text is above it, so one query
// serves both cases. Rows that are dead but not yet purged are filtered out rather than deleted.
std::vector<SessionInfo> ActiveSessions(Store& store, std::string_view caller_token) {
  const std::string own = HashToken(caller_token);
  const std::string now = store.Now();
  const std::string cut = IdleCut(store);
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "SELECT s.token_hash, u.username, u.role, s.created_at, s.last_seen_at, s.expires_at, "
        "s.ip, s.user_agent FROM sessions s JOIN users u ON u.id = s.user_id "
        "WHERE s.expires_at > ? AND s.last_seen_at > ? ORDER BY s.last_seen_at DESC LIMIT ?");
    stmt.BindAll(now, cut, kMaxListedSessions);
    std::vector<SessionInfo> sessions;
    while (stmt.Step()) {
      SessionInfo info;
      info.id = stmt.Text(0);
      info.username = stmt.Text(1);
      info.role = stmt.Text(2);
      info.created_at = ParseStoredTime(stmt.Text(3)).value_or(absl::Time());
      info.last_seen_at = ParseStoredTime(stmt.Text(4)).value_or(absl::Time());
      info.expires_at = ParseStoredTime(stmt.Text(5)).value_or(absl::Time());
      info.ip = stmt.Text(6);
      info.browser = stmt.Text(7);
      // The id is the stored hash, so it is compared with the hash of the caller's token, not with
      // the token.
      info.current = info.id == own;
      sessions.push_back(std::move(info));
    }
    return sessions;
  });
}

// Takes the hash as SessionInfo::id gives it; hashing it again would match no row.
void EndSessionById(Store& store, std::string_view token_hash) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run("DELETE FROM sessions WHERE token_hash = ?", token_hash);
  });
  if (changed == 0) ThrowNotFound();
}

// The caller's session is spared even when the name is the caller's own. An unknown name returns 0
// rather than throwing.
int64_t EndUserSessions(Store& store, std::string_view username, std::string_view caller_token) {
  return store.Write([&](Conn& conn) {
    return conn.Run(
        "DELETE FROM sessions WHERE token_hash <> ? AND user_id IN "
        "(SELECT id FROM users WHERE username = ?)",
        HashToken(caller_token), ks::TrimSpace(username));
  });
}

// If the caller's token belongs to no session, nothing is spared and the whole table is emptied.
int64_t EndOtherSessions(Store& store, std::string_view caller_token) {
  return store.Write([&](Conn& conn) {
    return conn.Run("DELETE FROM sessions WHERE token_hash <> ?", HashToken(caller_token));
  });
}

}  // namespace ks::store
