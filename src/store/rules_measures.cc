/*
 * Reads and writes the rules and measures tables with one SQL statement per operation. The
 * functions ending in On work on a connection the caller already holds, so several of them can
 * share one transaction; PutRule and PutMeasure only wrap their On forms in a write of their own.
 * Ids of 0 in the structs stand for NULL in the nullable columns, and the updates and deletes that
 * return bool tell from the row count whether their WHERE clause still matched.
 */
#include "store/rules_measures.h"

#include <absl/strings/ascii.h>

#include <nlohmann/json.hpp>

#include "store/word_lists.h"

namespace ks::store {
namespace {}  // namespace

std::vector<Rule> Rules(Store& store, int64_t source_id) {
  return store.Read([&](Conn& conn) {
    std::vector<Rule> out;
    // A NULL source_id marks a rule of every source. It needs its own IS NULL test because NULL
    // never equals the bound id, and COALESCE hands it back as 0.
    Stmt stmt = conn.Prepare(
        "SELECT id, COALESCE(source_id, 0), sentence, machine, status, usage_count FROM rules "
        "WHERE status = 'published' AND (source_id = ? OR source_id IS NULL) ORDER BY id");
    stmt.Bind(1, source_id);
    while (stmt.Step()) {
      out.push_back({.id = stmt.Int(0),
                     .source_id = stmt.Int(1),
                     .sentence = stmt.Text(2),
                     .machine = stmt.Text(3),
                     .status = stmt.Text(4),
                     .usage_count = stmt.Int(5)});
    }
    return out;
  });
}

std::vector<Measure> Measures(Store& store, int64_t source_id, bool published_only) {
  return store.Read([&](Conn& conn) {
    std::vector<Measure> out;
    // Both statements list the same columns in the same order, because the loop below reads either
    // one by position; a column added to one must be added to the other and to the loop.
    Stmt stmt = conn.Prepare(
        published_only
            ? "SELECT id, source_id, name, expression, table_ref, description, format, currency, "
              "synonyms, status FROM measures WHERE source_id = ? AND status = 'published' "
              "ORDER BY name"
            : "SELECT id, source_id, name, expression, table_ref, description, format, currency, "
              "synonyms, status FROM measures WHERE source_id = ? ORDER BY name");
    stmt.Bind(1, source_id);
    while (stmt.Step()) {
      out.push_back({.id = stmt.Int(0),
                     .source_id = stmt.Int(1),
                     .name = stmt.Text(2),
                     .expression = stmt.Text(3),
                     .table_ref = stmt.Text(4),
                     .description = stmt.Text(5),
                     .format = stmt.Text(6),
                     .currency = stmt.Text(7),
                     .synonyms = DecodeWords(stmt.Text(8)),
                     .status = stmt.Text(9)});
    }
    return out;
  });
}

int64_t PutRule(Store& store, int64_t user_id, const Rule& rule) {
  return store.Write([&](Conn& conn) { return PutRuleOn(conn, store.Now(), user_id, rule); });
}

int64_t PutRuleOn(Conn& conn, std::string_view now, int64_t user_id, const Rule& rule) {
  // A rule without a status is filed as "draft", so it stays out of Rules until it is published.
  const std::string status = rule.status.empty() ? "draft" : rule.status;
  // Only a rule inserted as "published" gets published_by and published_at; for other statuses
  // both stay NULL, while created_by and created_at are filled either way.
  const bool published = status == "published";
  conn.Run(
      "INSERT INTO rules (source_id, sentence, machine, status, created_by, created_at, "
      "published_by, published_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      NullIfZero(rule.source_id), rule.sentence,
      rule.machine.empty() ? std::string("{}") : rule.machine, status, NullIfZero(user_id), now,
      published ? NullIfZero(user_id) : std::nullopt,
      published ? std::optional<std::string_view>(now) : std::nullopt, now);
  return conn.LastInsertId();
}

bool SetMeasureSynonymsOn(Conn& conn, std::string_view now, int64_t source_id, int64_t measure_id,
                          const std::vector<std::string>& synonyms) {
  // The source is part of the condition, so a measure id that belongs to another source changes
  // nothing and gives false.
  return conn.Run("UPDATE measures SET synonyms = ?, updated_at = ? WHERE id = ? AND source_id = ?",
                  EncodeWords(synonyms), now, measure_id, source_id) > 0;
}

void SetRuleReviewOn(Conn& conn, int64_t rule_id, int64_t review_id, int64_t user_id) {
  // Overwrites published_by, with NULL when user_id is 0, and leaves published_at and updated_at
  // alone. The status is not tested and a rule id that matches no row goes unreported.
  conn.Run("UPDATE rules SET from_review_id = ?, published_by = ? WHERE id = ?",
           NullIfZero(review_id), NullIfZero(user_id), rule_id);
}

int64_t PutMeasure(Store& store, int64_t user_id, const Measure& measure) {
  return store.Write([&](Conn& conn) { return PutMeasureOn(conn, store.Now(), user_id, measure); });
}

int64_t PutMeasureOn(Conn& conn, std::string_view now, int64_t user_id, const Measure& measure) {
  // The same default as for rules: an empty status becomes "draft", and published_at is set only
  // for "published". An empty format is stored as "number".
  std::string status = measure.status.empty() ? "draft" : measure.status;
  conn.Run(
      "INSERT INTO measures (source_id, name, expression, table_ref, description, format, "
      "currency, synonyms, status, created_by, created_at, published_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      measure.source_id, measure.name, measure.expression, measure.table_ref, measure.description,
      measure.format.empty() ? std::string("number") : measure.format, measure.currency,
      EncodeWords(measure.synonyms), status, NullIfZero(user_id), now,
      status == "published" ? std::optional<std::string_view>(now) : std::nullopt, now);
  return conn.LastInsertId();
}

bool DeleteMeasureOn(Conn& conn, int64_t source_id, int64_t measure_id, std::string_view name,
                     std::string_view expression) {
  // Matching name and expression as well as the id keeps a measure that was edited after the
  // caller read it: the delete then finds no row and returns false.
  return conn.Run(
             "DELETE FROM measures WHERE id = ? AND source_id = ? AND name = ? AND expression = ?",
             measure_id, source_id, name, expression) > 0;
}

bool SwitchMeasureOn(Conn& conn, std::string_view now, int64_t source_id, int64_t measure_id,
                     std::string_view expression, std::string_view from, std::string_view to) {
  // The old status in the condition makes this a compare-and-set. Of two calls moving one measure
  // from "draft" to "published", the first changes the row and the second finds no draft and
  // returns false.
  return conn.Run(
             "UPDATE measures SET status = ?, updated_at = ? "
             "WHERE id = ? AND source_id = ? AND expression = ? AND status = ?",
             to, now, measure_id, source_id, expression, from) > 0;
}

}  // namespace ks::store
