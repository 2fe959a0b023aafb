/*
 * Stores the findings worked out for each source and remembers which of them a user has dismissed.
 * ReplaceInsights brings a source's rows in line with a new set, matching old and new by key.
 * Dismissals live in their own table under user, source and key, so they outlast a refresh, and
 * Insights joins the two when it reads. A dismissal holds only while the finding's period and
 * title stay as they were when it was made.
 */
#include "store/insights.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include <set>

#include "base/text.h"
#include "store/saved_answers.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

// Keeps blank text out of the two JSON columns; anything else is stored unchanged and unchecked.
std::string JsonOrEmptyObject(const std::string& raw) {
  return TrimAsciiSpace(raw).empty() ? std::string("{}") : raw;
}

// The i. prefix requires the insights table to be aliased as i in each query using this list.
// ReadRow takes these fourteen columns as 0 to 13, which leaves 14 for the extra column that
// Insights adds.
constexpr const char* kColumns =
    "i.id, i.source_id, i.kind, i.key, i.title, i.body, i.question, i.choices, i.chart, "
    "i.figures, i.score, i.period, i.created_at, i.refreshed_at";

InsightRow ReadRow(const Stmt& stmt) {
  InsightRow row;
  row.id = stmt.Int(0);
  row.source_id = stmt.Int(1);
  row.kind = stmt.Text(2);
  row.key = stmt.Text(3);
  row.title = stmt.Text(4);
  row.body = stmt.Text(5);
  row.question = stmt.Text(6);
  row.choices = stmt.Text(7);
  row.chart = stmt.Text(8);
  row.figures = stmt.Text(9);
  row.score = stmt.Double(10);
  row.period = stmt.Text(11);
  row.created_at = ParseStoredTime(stmt.Text(12));
  row.refreshed_at = ParseStoredTime(stmt.Text(13));
  return row;
}

}  // namespace

nlohmann::ordered_json ToJson(const InsightRow& row) {
  nlohmann::ordered_json out = {{"id", row.id},
                                {"source_id", row.source_id},
                                {"kind", row.kind},
                                {"key", row.key},
                                {"title", row.title},
                                {"body", row.body},
                                {"question", row.question},
                                {"choices", RawJson(row.choices)},
                                {"chart", row.chart},
                                {"figures", RawJson(row.figures)},
                                {"score", row.score},
                                {"period", row.period},
                                {"created_at", JsonTime(row.created_at)},
                                {"refreshed_at", JsonTime(row.refreshed_at)}};
  // The key appears only when true, so its absence means the row is not marked as dismissed.
  if (row.dismissed) out["dismissed"] = true;
  return out;
}

// An empty list of rows removes every insight of the source, since no stored key is then found. If
// two rows share a key, the later one wins.
void ReplaceInsights(Store& store, int64_t source_id, const std::vector<InsightRow>& rows) {
  store.Write([&](Conn& conn) {
    const std::string now = store.Now();
    std::set<std::string> keys_found;
    for (const InsightRow& row : rows) {
      // An existing key is updated in place, so it keeps its id and created_at, and only
      // refreshed_at moves. Parameter ?12 fills both times, which makes them equal on a new row.
      conn.Run(
          "INSERT INTO insights (source_id, kind, key, title, body, question, choices, chart, "
          "figures, score, period, created_at, refreshed_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?12) "
          "ON CONFLICT (source_id, key) DO UPDATE SET kind = excluded.kind, "
          "title = excluded.title, body = excluded.body, question = excluded.question, "
          "choices = excluded.choices, chart = excluded.chart, figures = excluded.figures, "
          "score = excluded.score, period = excluded.period, "
          "refreshed_at = excluded.refreshed_at",
          source_id, row.kind, row.key, row.title, row.body, row.question,
          JsonOrEmptyObject(row.choices), row.chart, JsonOrEmptyObject(row.figures), row.score,
          row.period, now);
      keys_found.insert(row.key);
    }
    // Ids are gathered first and deleted after the loop, so the table is not changed while the
    // SELECT is still stepping through it. With stored keys a, b and c and new rows a and c, only
    // the id of b ends up here.
    std::vector<int64_t> not_found;
    Stmt stored = conn.Prepare("SELECT id, key FROM insights WHERE source_id = ?");
    stored.Bind(1, source_id);
    while (stored.Step()) {
      if (!keys_found.contains(stored.Text(1))) not_found.push_back(stored.Int(0));
    }
    for (int64_t id : not_found) conn.Run("DELETE FROM insights WHERE id = ?", id);
  });
}

std::vector<InsightRow> Insights(Store& store, int64_t user_id,
                                 const std::vector<int64_t>& source_ids, bool include_dismissed) {
  if (source_ids.empty()) return {};
  // Ids are numbers, so they can stand in the statement's text as they are.
  const std::string sql =
      absl::StrCat("SELECT ", kColumns,
                   ", EXISTS (SELECT 1 FROM insight_dismissals d WHERE d.user_id = ?1 AND "
                   "d.source_id = i.source_id AND d.key = i.key AND "
                   "d.seen = i.period || '|' || i.title) FROM insights i WHERE i.source_id IN (",
                   absl::StrJoin(source_ids, ", "), ") ORDER BY i.score DESC, i.id");
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(sql);
    stmt.Bind(1, user_id);
    std::vector<InsightRow> out;
    while (stmt.Step()) {
      InsightRow row = ReadRow(stmt);
      row.dismissed = stmt.Int(14) != 0;
      // Filtered here rather than in the SQL, so one statement serves both settings of
      // include_dismissed.
      if (row.dismissed && !include_dismissed) continue;
      out.push_back(std::move(row));
    }
    return out;
  });
}

// No user is involved, so dismissed is not worked out and keeps the default of InsightRow.
InsightRow Insight(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(absl::StrCat("SELECT ", kColumns, " FROM insights i WHERE i.id = ?"));
    stmt.Bind(1, id);
    if (!stmt.Step()) ThrowNotFound();
    return ReadRow(stmt);
  });
}

// The caller must build seen as period, then '|', then title, exactly as the query in Insights
// does, or the dismissal will hide nothing. It is not used when dismiss is false.
void DismissInsight(Store& store, int64_t user_id, int64_t source_id, std::string_view key,
                    std::string_view seen, bool dismiss) {
  store.Write([&](Conn& conn) {
    if (!dismiss) {
      conn.Run("DELETE FROM insight_dismissals WHERE user_id = ? AND source_id = ? AND key = ?",
               user_id, source_id, key);
      return;
    }
    // Dismissing the same key again replaces seen, so the newest wording is the one that stays
    // hidden.
    conn.Run(
        "INSERT INTO insight_dismissals (user_id, source_id, key, at, seen) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT (user_id, source_id, key) "
        "DO UPDATE SET at = excluded.at, seen = excluded.seen",
        user_id, source_id, key, store.Now(), seen);
  });
}

}  // namespace ks::store
