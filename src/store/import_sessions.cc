/*
 * Tracks uploads in progress in import_sessions, from creation to removal. A caller takes an id
 * from NewImportId, puts it in the record and passes that to CreateImportSession; later changes go
 * through SaveImportSession, which finds the row by the same id. Nothing here expires by itself:
 * ExpiredImportSessions only names the candidates, and DeleteImportSession removes one row at a
 * time.
 */
#include "store/import_sessions.h"

#include "base/clock.h"
#include "base/strings.h"
#include "store/random.h"

namespace ks::store {
namespace {

constexpr std::string_view kColumns =
    "id, user_id, status, state, created_at, updated_at, expires_at";

absl::Time TimeOf(const Stmt& stmt, int column) {
  // A missing or unreadable time becomes the Unix epoch, so such an expiry reads as long past.
  return ParseStoredTime(stmt.Text(column)).value_or(absl::UnixEpoch());
}

ImportSession ReadSession(const Stmt& stmt) {
  return ImportSession{.id = stmt.Text(0),
                       .user_id = stmt.Int(1),
                       .status = stmt.Text(2),
                       .state = stmt.Text(3),
                       .created_at = TimeOf(stmt, 4),
                       .updated_at = TimeOf(stmt, 5),
                       .expires_at = TimeOf(stmt, 6)};
}

// Gives the text to store and leaves the record alone: after a save with an empty state the row
// holds "{}" while the caller's state is still empty.
std::string StateText(const ImportSession& session) {
  return session.state.empty() ? "{}" : session.state;
}

}  // namespace

std::string NewImportId() { return HexLower(RandomBytes(16)); }

void CreateImportSession(Store& store, ImportSession& session) {
  const absl::Time now = store.clock().Now();
  store.Write([&](Conn& conn) {
    // The id must already be set, as none is made here. The status is the literal 'open', whatever
    // the record says.
    conn.Run(
        "INSERT INTO import_sessions (id, user_id, status, state, created_at, updated_at, "
        "expires_at) VALUES (?, ?, 'open', ?, ?, ?, ?)",
        session.id, session.user_id, StateText(session), FormatStoredTime(now),
        FormatStoredTime(now), FormatStoredTime(session.expires_at));
  });
  // Set after the write, so a failed insert leaves the caller's record as it was.
  session.created_at = now;
  session.updated_at = now;
  session.status = "open";
}

ImportSession GetImportSession(Store& store, const std::string& id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(StrCat("SELECT ", kColumns, " FROM import_sessions WHERE id = ?"));
    stmt.Bind(1, id);
    if (!stmt.Step()) ThrowNotFound();
    return ReadSession(stmt);
  });
}

std::vector<ImportSession> ImportSessions(Store& store, int64_t user_id) {
  return store.Read([&](Conn& conn) {
    // Expiry is not tested, so an open session past its time is still listed until its row is
    // deleted.
    Stmt stmt = conn.Prepare(StrCat("SELECT ", kColumns,
                                    " FROM import_sessions WHERE user_id = ? AND status = 'open' "
                                    "ORDER BY updated_at DESC LIMIT ?"));
    stmt.Bind(1, user_id).Bind(2, kMaxListedImportSessions);
    std::vector<ImportSession> out;
    while (stmt.Step()) out.push_back(ReadSession(stmt));
    return out;
  });
}

void SaveImportSession(Store& store, ImportSession& session) {
  const absl::Time now = store.clock().Now();
  store.Write([&](Conn& conn) {
    // The owner and creation time are not written, so changes to them in the record do not reach
    // the row.
    conn.Run(
        "UPDATE import_sessions SET status = ?, state = ?, updated_at = ?, expires_at = ? "
        "WHERE id = ?",
        session.status, StateText(session), FormatStoredTime(now),
        FormatStoredTime(session.expires_at), session.id);
  });
  session.updated_at = now;
}

void DeleteImportSession(Store& store, const std::string& id) {
  store.Write([&](Conn& conn) { conn.Run("DELETE FROM import_sessions WHERE id = ?", id); });
}

std::vector<std::string> ExpiredImportSessions(Store& store, absl::Time cutoff) {
  return store.Read([&](Conn& conn) {
    // The comparison is strict: a session expiring exactly at the cutoff is not returned.
    Stmt stmt = conn.Prepare("SELECT id FROM import_sessions WHERE expires_at < ?");
    stmt.Bind(1, FormatStoredTime(cutoff));
    std::vector<std::string> out;
    while (stmt.Step()) out.push_back(stmt.Text(0));
    return out;
  });
}

std::set<std::string> AllImportSessionIds(Store& store) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare("SELECT id FROM import_sessions");
    std::set<std::string> out;
    while (stmt.Step()) out.insert(stmt.Text(0));
    return out;
  });
}

}  // namespace ks::store
