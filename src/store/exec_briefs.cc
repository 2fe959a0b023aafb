/*
 * Stores the cover of each brief and runs its edits. Reads share one SELECT that also counts the
 * brief's findings, and WriteCover is the one place that replaces the cover fields of a stored
 * row. The private helpers work on an open connection, so the public functions can wrap them in a
 * single store transaction; ReorderFindingsAndEdit relies on that to join moves of findings with a
 * cover edit.
 */
#include "store/exec_briefs.h"

#include "base/errors.h"
#include "store/saved_answers.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

// The trailing space matters because ReadBriefs appends its WHERE clause directly. Counting in a
// subquery keeps a brief without findings in the result, with 0. The column order is tied to the
// indexes in ReadRow.
constexpr const char* kSelect =
    "SELECT b.id, b.owner_id, b.title, b.subtitle, b.template, b.prepared_for, b.summary, "
    "b.summary_edited, b.settings, b.created_at, b.updated_at, b.refreshed_at, "
    "(SELECT COUNT(*) FROM exec_brief_findings f WHERE f.brief_id = b.id) "
    "FROM exec_briefs b ";

ExecBrief ReadRow(const Stmt& stmt) {
  ExecBrief b;
  b.id = stmt.Int(0);
  b.owner_id = stmt.Int(1);
  b.title = stmt.Text(2);
  b.subtitle = stmt.Text(3);
  b.template_id = stmt.Text(4);
  b.prepared_for = stmt.Text(5);
  b.summary = stmt.Text(6);
  b.summary_edited = stmt.Int(7) != 0;
  b.settings = stmt.Text(8);
  b.created_at = ParseStoredTime(stmt.Text(9)).value_or(absl::Time());
  b.updated_at = ParseStoredTime(stmt.Text(10)).value_or(absl::Time());
  b.refreshed_at = ParseStoredTime(stmt.Text(11));
  b.findings = stmt.Int(12);
  return b;
}

// `where_and_order` becomes part of the SQL, so it is meant for fixed text with exactly one
// placeholder, which `arg` fills.
std::vector<ExecBrief> ReadBriefs(Conn& conn, const std::string& where_and_order, int64_t arg) {
  std::vector<ExecBrief> out;
  Stmt stmt = conn.Prepare(std::string(kSelect) + where_and_order);
  stmt.Bind(1, arg);
  while (stmt.Step()) out.push_back(ReadRow(stmt));
  return out;
}

ExecBrief ReadOne(Conn& conn, int64_t id) {
  std::vector<ExecBrief> found = ReadBriefs(conn, "WHERE b.id = ?", id);
  if (found.empty()) ThrowNotFound();
  return std::move(found.front());
}

// REQUIRES: inside a Write transaction.
void WriteCover(Conn& conn, const ExecBrief& brief, const std::string& now) {
  // SQLite counts matched rows even when no value differs, so 0 means that the id is not there.
  // Owner, template and refreshed_at are not written.
  const int64_t changed = conn.Run(
      "UPDATE exec_briefs SET title = ?, subtitle = ?, prepared_for = ?, summary = ?, "
      "summary_edited = ?, settings = ?, updated_at = ? WHERE id = ?",
      brief.title, brief.subtitle, brief.prepared_for, brief.summary, brief.summary_edited,
      JsonOrEmptyObject(brief.settings), now, brief.id);
  if (changed == 0) ThrowNotFound();
}

// REQUIRES: inside a Write transaction.
ExecBrief EditInside(Store& store, Conn& conn, int64_t id,
                     const std::function<void(ExecBrief&)>& edit) {
  ExecBrief brief = ReadOne(conn, id);
  edit(brief);
  // `edit` has the whole struct in hand; putting the id back keeps a changed one from sending the
  // update to another brief.
  brief.id = id;
  WriteCover(conn, brief, store.Now());
  // Read again so the caller gets the new updated_at, and no change `edit` made to a field that
  // WriteCover does not store.
  return ReadOne(conn, id);
}

}  // namespace

nlohmann::ordered_json ToJson(const ExecBrief& brief) {
  nlohmann::ordered_json out = {{"id", brief.id},
                                {"owner_id", brief.owner_id},
                                {"title", brief.title},
                                {"subtitle", brief.subtitle},
                                {"template", brief.template_id},
                                {"prepared_for", brief.prepared_for},
                                {"summary", brief.summary},
                                {"summary_edited", brief.summary_edited},
                                {"settings", RawJson(brief.settings)},
                                {"created_at", JsonTime(brief.created_at)},
                                {"updated_at", JsonTime(brief.updated_at)}};
  if (brief.refreshed_at) out["refreshed_at"] = JsonTime(brief.refreshed_at);
  out["findings"] = brief.findings;
  return out;
}

void CreateExecBrief(Store& store, ExecBrief& brief) {
  std::string now;
  const int64_t id = store.Write([&](Conn& conn) {
    now = store.Now();
    conn.Run(
        "INSERT INTO exec_briefs (owner_id, title, subtitle, template, prepared_for, summary, "
        "summary_edited, settings, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        brief.owner_id, brief.title, brief.subtitle, brief.template_id, brief.prepared_for,
        brief.summary, brief.summary_edited, JsonOrEmptyObject(brief.settings), now, now);
    return conn.LastInsertId();
  });
  // Set only after the transaction returns, so a failed insert leaves `brief` untouched. The times
  // are parsed back from the stored text, so the struct holds what a later read would give.
  brief.id = id;
  brief.created_at = ParseStoredTime(now).value_or(absl::Time());
  brief.updated_at = brief.created_at;
}

void UpdateExecBrief(Store& store, const ExecBrief& brief) {
  store.Write([&](Conn& conn) { WriteCover(conn, brief, store.Now()); });
}

ExecBrief EditExecBrief(Store& store, int64_t id, const std::function<void(ExecBrief&)>& edit) {
  return store.Write([&](Conn& conn) { return EditInside(store, conn, id, edit); });
}

void TouchExecBrief(Store& store, int64_t id, bool refreshed) {
  store.Write([&](Conn& conn) {
    const std::string now = store.Now();
    if (refreshed) {
      conn.Run("UPDATE exec_briefs SET updated_at = ?, refreshed_at = ? WHERE id = ?", now, now,
               id);
    } else {
      conn.Run("UPDATE exec_briefs SET updated_at = ? WHERE id = ?", now, id);
    }
  });
}

std::vector<ExecBrief> ExecBriefs(Store& store, int64_t owner_id) {
  return store.Read([&](Conn& conn) {
    return ReadBriefs(conn, "WHERE b.owner_id = ? ORDER BY b.updated_at DESC, b.id DESC", owner_id);
  });
}

ExecBrief ExecBriefByID(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) { return ReadOne(conn, id); });
}

void DeleteExecBrief(Store& store, int64_t id) {
  // Only the brief's own row is named here; removing its findings is left to the database's rules.
  store.Write([&](Conn& conn) { conn.Run("DELETE FROM exec_briefs WHERE id = ?", id); });
}

ExecBrief ReorderFindingsAndEdit(Store& store, int64_t brief_id,
                                 const std::vector<FindingPlace>& places,
                                 const std::function<void(ExecBrief&)>& edit) {
  return store.Write([&](Conn& conn) {
    // The moves alone would pass silently for a missing brief, as they match no row; EditInside
    // then throws NotFound. An exception there also undoes the moves, since both steps share this
    // transaction.
    ReorderFindingsIn(conn, brief_id, places);
    return EditInside(store, conn, brief_id, edit);
  });
}

}  // namespace ks::store
