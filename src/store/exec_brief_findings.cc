/*
 * Stores the findings of a brief in `exec_brief_findings`, from adding through refreshing, editing
 * and reordering to deletion. Two writers share a row: UpdateFinding saves what a person changed,
 * SetFindingValue saves what a refresh produced, and the stored text_edited flag decides whether
 * the refresh may also replace the visible text. Apart from ReorderFindingsIn, which joins its
 * caller's transaction, the functions that touch the database open their own read or write on the
 * store.
 */
#include <map>

#include "base/errors.h"
#include "store/exec_briefs.h"
#include "store/saved_answers.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

// ReadRow takes the columns by index, so a column added or moved here has to be matched there.
// COALESCE turns a missing source into 0, the reverse of NullIfZero in AddFinding.
constexpr const char* kSelectOfBrief =
    "SELECT id, brief_id, page, position, COALESCE(source_id, 0), question, choices, sql, chart, "
    "title, text, text_edited, auto_text, edited_from, hidden, notes, origin, insight_key, value, "
    "error, refreshed_at FROM exec_brief_findings WHERE brief_id = ? ORDER BY page, position, id";

Finding ReadRow(const Stmt& stmt) {
  Finding f;
  f.id = stmt.Int(0);
  f.brief_id = stmt.Int(1);
  f.page = stmt.Int(2);
  f.position = stmt.Int(3);
  f.source_id = stmt.Int(4);
  f.question = stmt.Text(5);
  f.choices = stmt.Text(6);
  f.sql = stmt.Text(7);
  f.chart = stmt.Text(8);
  f.title = stmt.Text(9);
  f.text = stmt.Text(10);
  f.text_edited = stmt.Int(11) != 0;
  f.auto_text = stmt.Text(12);
  f.edited_from = stmt.Text(13);
  f.hidden = stmt.Int(14) != 0;
  f.notes = stmt.Text(15);
  f.origin = stmt.Text(16);
  f.insight_key = stmt.Text(17);
  f.value = stmt.Text(18);
  f.error = stmt.Text(19);
  f.refreshed_at = ParseStoredTime(stmt.Text(20));
  return f;
}

}  // namespace

nlohmann::ordered_json ToJson(const Finding& f) {
  nlohmann::ordered_json out = {{"id", f.id},
                                {"brief_id", f.brief_id},
                                {"page", f.page},
                                {"position", f.position},
                                {"source_id", f.source_id},
                                {"question", f.question},
                                {"choices", RawJson(f.choices)}};
  if (!f.sql.empty()) out["sql"] = f.sql;
  out["chart"] = f.chart;
  out["title"] = f.title;
  out["text"] = f.text;
  out["text_edited"] = f.text_edited;
  out["auto_text"] = f.auto_text;
  if (!f.edited_from.empty()) out["edited_from"] = f.edited_from;
  out["hidden"] = f.hidden;
  out["notes"] = f.notes;
  out["origin"] = f.origin;
  if (!f.insight_key.empty()) out["insight_key"] = f.insight_key;
  out["value"] = RawJson(f.value);
  if (!f.error.empty()) out["error"] = f.error;
  if (f.refreshed_at) out["refreshed_at"] = JsonTime(f.refreshed_at);
  return out;
}

void AddFinding(Store& store, Finding& finding) {
  if (finding.page < 1) finding.page = 1;
  // On an empty page MAX gives NULL, and NULL + 1 is still NULL, so the position is 0. Gaps are
  // not refilled: with 0 and 2 left on the page the next position is 3.
  finding.position = store.Read([&](Conn& conn) {
    return conn
        .QueryInt(
            "SELECT MAX(position) + 1 FROM exec_brief_findings WHERE brief_id = ? AND page = ?",
            finding.brief_id, finding.page)
        .value_or(0);
  });
  finding.id = store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO exec_brief_findings (brief_id, page, position, source_id, question, choices, "
        "sql, chart, title, text, text_edited, hidden, notes, origin, insight_key, value) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        finding.brief_id, finding.page, finding.position, NullIfZero(finding.source_id),
        finding.question, JsonOrEmptyObject(finding.choices), finding.sql, finding.chart,
        finding.title, finding.text, finding.text_edited, finding.hidden, finding.notes,
        finding.origin, finding.insight_key, JsonOrEmptyObject(finding.value));
    return conn.LastInsertId();
  });
}

void UpdateFinding(Store& store, const Finding& f) {
  // The figures, auto_text, error and refresh time are not written, so saving an edit made on an
  // older copy does not undo a refresh of them.
  store.Write([&](Conn& conn) {
    conn.Run(
        "UPDATE exec_brief_findings SET page = ?, position = ?, chart = ?, title = ?, text = ?, "
        "text_edited = ?, edited_from = ?, hidden = ?, notes = ? WHERE id = ? AND brief_id = ?",
        f.page, f.position, f.chart, f.title, f.text, f.text_edited, f.edited_from, f.hidden,
        f.notes, f.id, f.brief_id);
  });
}

void SetFindingValue(Store& store, int64_t finding_id, const std::string& value_json,
                     const std::string& auto_text, const std::string& error) {
  store.Write([&](Conn& conn) {
    const std::string now = store.Now();
    if (!error.empty()) {
      conn.Run("UPDATE exec_brief_findings SET error = ?, refreshed_at = ? WHERE id = ?", error,
               now, finding_id);
      return;
    }
    // The CASE reads the flag from the row as it is now, not from a copy a caller loaded earlier.
    // With new words "Sales rose 4%.", auto_text takes them in either case; text takes them only
    // while text_edited is 0.
    conn.Run(
        "UPDATE exec_brief_findings SET value = ?, error = '', refreshed_at = ?, auto_text = ?, "
        "text = CASE WHEN text_edited THEN text ELSE ? END WHERE id = ?",
        JsonOrEmptyObject(value_json), now, auto_text, auto_text, finding_id);
  });
}

void DeleteFinding(Store& store, int64_t brief_id, int64_t finding_id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run("DELETE FROM exec_brief_findings WHERE id = ? AND brief_id = ?", finding_id,
                    brief_id);
  });
  // Matching both ids makes a finding of another brief look the same as one that does not exist.
  if (changed == 0) ThrowNotFound();
}

std::vector<Finding> Findings(Store& store, int64_t brief_id) {
  return store.Read([&](Conn& conn) {
    std::vector<Finding> out;
    Stmt stmt = conn.Prepare(kSelectOfBrief);
    stmt.Bind(1, brief_id);
    while (stmt.Step()) out.push_back(ReadRow(stmt));
    return out;
  });
}

void ReorderFindingsIn(Conn& conn, int64_t brief_id, const std::vector<FindingPlace>& places) {
  std::map<int64_t, int64_t> next_position;  // page -> count so far
  for (const auto& [finding_id, page] : places) {
    // The reference counts on in the map, starting from 0 for a page seen first. Places (11, 1),
    // (12, 2), (13, 1) put 11 at page 1 position 0, 12 at page 2 position 0 and 13 at page 1
    // position 1. A finding not named may end up sharing a position with a moved one; the id then
    // settles the order.
    int64_t& position = next_position[page];
    conn.Run("UPDATE exec_brief_findings SET page = ?, position = ? WHERE id = ? AND brief_id = ?",
             page, position, finding_id, brief_id);
    ++position;
  }
}

void ReorderFindings(Store& store, int64_t brief_id, const std::vector<FindingPlace>& places) {
  store.Write([&](Conn& conn) { ReorderFindingsIn(conn, brief_id, places); });
}

}  // namespace ks::store
