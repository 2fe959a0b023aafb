/*
 * Keeps one waiting edit per published rule or measure as a JSON object in `settings`, under a key
 * built from the item's id. A save overwrites that row; a read lays the JSON over a copy of the
 * published item; publication copies it into `rules` or `measures` and then deletes the row. The
 * keys are spelled in C++ for single items and in SQL for joins and conditions, so the two
 * spellings have to change together.
 */
#include "store/dictionary_pending.h"

#include <absl/strings/str_cat.h>

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "store/setting_rows.h"

namespace ks::store {

// For rule 7 this looks for the key 'dictionary.pending_rule.7'. The condition names `rules.id`,
// so the query around it has to use the table under that name, not an alias.
const char kRuleHasPendingEdit[] =
    "EXISTS (SELECT 1 FROM settings WHERE settings.key = 'dictionary.pending_rule.' || rules.id)";
const char kMeasureHasPendingEdit[] =
    "EXISTS (SELECT 1 FROM settings "
    "WHERE settings.key = 'dictionary.pending_measure.' || measures.id)";

namespace {

std::string RuleKey(int64_t rule_id) { return absl::StrCat("dictionary.pending_rule.", rule_id); }
std::string MeasureKey(int64_t measure_id) {
  return absl::StrCat("dictionary.pending_measure.", measure_id);
}

// The stored edit; a value that does not decode to an object reads as none.
std::optional<nlohmann::json> EditOn(Conn& conn, const std::string& key) {
  const std::optional<std::string> text =
      conn.QueryText("SELECT value FROM settings WHERE key = ?", key);
  if (!text) return std::nullopt;
  // With exceptions off, malformed text parses to a discarded value, which is not an object, so
  // the next check covers it too. That check also matters to callers: value() throws on anything
  // but an object.
  nlohmann::json edit = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!edit.is_object()) return std::nullopt;
  return edit;
}

std::vector<std::string> WordsOf(const nlohmann::json& edit) {
  std::vector<std::string> words;
  const auto list = edit.find("synonyms");
  if (list == edit.end() || !list->is_array()) return words;
  for (const nlohmann::json& word : *list) {
    if (word.is_string()) words.push_back(word.get<std::string>());
  }
  return words;
}

Measure MeasureOver(const Measure& published, const nlohmann::json& edit) {
  Measure out = published;
  out.name = edit.value("name", published.name);
  out.expression = edit.value("expression", published.expression);
  out.table_ref = edit.value("table_ref", published.table_ref);
  out.description = edit.value("description", published.description);
  out.format = edit.value("format", published.format);
  out.currency = edit.value("currency", published.currency);
  // A missing list keeps the published synonyms, while a present but empty one clears them.
  if (edit.contains("synonyms")) out.synonyms = WordsOf(edit);
  out.status = "draft";
  return out;
}

// The ids and stored edits of published rows that have one; `sql` selects (id, value).
std::vector<std::pair<int64_t, nlohmann::json>> EditsOn(Conn& conn, std::string_view sql,
                                                        int64_t source_id) {
  std::vector<std::pair<int64_t, nlohmann::json>> out;
  Stmt stmt = conn.Prepare(sql);
  // The rules query for source 0 has no placeholder to bind. The measures query has one even then;
  // left unbound it is NULL, equals no source_id, and nothing is published.
  if (source_id != 0) stmt.Bind(1, source_id);
  // All edits are collected before the caller starts, so its updates and deletes do not touch the
  // tables while this query is still stepping over them.
  while (stmt.Step()) {
    nlohmann::json edit = nlohmann::json::parse(stmt.Text(1), nullptr, false);
    if (edit.is_object()) out.emplace_back(stmt.Int(0), std::move(edit));
  }
  return out;
}

}  // namespace

std::optional<Rule> PendingRuleOn(Conn& conn, const Rule& published) {
  const std::optional<nlohmann::json> edit = EditOn(conn, RuleKey(published.id));
  if (!edit) return std::nullopt;
  Rule out = published;
  out.sentence = edit->value("sentence", published.sentence);
  out.machine = edit->value("machine", published.machine);
  out.status = "draft";
  return out;
}

std::optional<Measure> PendingMeasureOn(Conn& conn, const Measure& published) {
  const std::optional<nlohmann::json> edit = EditOn(conn, MeasureKey(published.id));
  if (!edit) return std::nullopt;
  return MeasureOver(published, *edit);
}

void SavePendingRuleOn(Conn& conn, std::string_view now, int64_t user_id, const Rule& edited) {
  const nlohmann::json edit = {{"sentence", edited.sentence}, {"machine", edited.machine}};
  SetSettingOn(conn, RuleKey(edited.id), edit.dump(), absl::StrCat(user_id), now);
}

void SavePendingMeasureOn(Conn& conn, std::string_view now, int64_t user_id, const Measure& edited,
                          std::string_view synonyms_json) {
  nlohmann::json synonyms = nlohmann::json::parse(synonyms_json, nullptr, false);
  // Unreadable text becomes an empty list, so the key is there in each edit saved here and
  // MeasureOver replaces the published synonyms with it.
  if (!synonyms.is_array()) synonyms = nlohmann::json::array();
  const nlohmann::json edit = {{"name", edited.name},
                               {"expression", edited.expression},
                               {"table_ref", edited.table_ref},
                               {"description", edited.description},
                               {"format", edited.format},
                               {"currency", edited.currency},
                               {"synonyms", std::move(synonyms)}};
  SetSettingOn(conn, MeasureKey(edited.id), edit.dump(), absl::StrCat(user_id), now);
}

void DropPendingRuleOn(Conn& conn, int64_t rule_id) {
  conn.Run("DELETE FROM settings WHERE key = ?", RuleKey(rule_id));
}

void DropPendingMeasureOn(Conn& conn, int64_t measure_id) {
  conn.Run("DELETE FROM settings WHERE key = ?", MeasureKey(measure_id));
}

int64_t PublishPendingRulesOn(Conn& conn, std::string_view now, int64_t source_id,
                              std::optional<int64_t> published_by) {
  // Rules for every source have a NULL source_id, which `= ?` would never match, hence the
  // separate IS NULL form.
  const std::string sql = absl::StrCat(
      "SELECT r.id, s.value FROM rules r JOIN settings s "
      "ON s.key = 'dictionary.pending_rule.' || r.id WHERE r.status = 'published' AND ",
      source_id == 0 ? "r.source_id IS NULL" : "r.source_id = ?", " ORDER BY r.id");
  int64_t published = 0;
  for (const auto& [rule_id, edit] : EditsOn(conn, sql, source_id)) {
    conn.Run(
        "UPDATE rules SET sentence = ?, machine = ?, published_by = ?, published_at = ?, "
        "updated_at = ? WHERE id = ?",
        edit.value("sentence", ""), edit.value("machine", "{}"), published_by, now, now, rule_id);
    DropPendingRuleOn(conn, rule_id);
    ++published;
  }
  return published;
}

int64_t PublishPendingMeasuresOn(Conn& conn, std::string_view now, int64_t source_id) {
  constexpr char kSql[] =
      "SELECT m.id, s.value FROM measures m JOIN settings s "
      "ON s.key = 'dictionary.pending_measure.' || m.id "
      "WHERE m.status = 'published' AND m.source_id = ? ORDER BY m.id";
  int64_t published = 0;
  for (const auto& [measure_id, edit] : EditsOn(conn, kSql, source_id)) {
    // Items go in id order and the name check sees the updates already made. If measure 3 gives up
    // "Sales" and measure 5 wants it, both publish; if 3 wants the name that 5 is giving up, 3
    // stays pending this time.
    const std::string name = edit.value("name", "");
    // A name taken meanwhile would break the unique name: the edit waits for a new save.
    if (name.empty() || conn.QueryInt("SELECT 1 FROM measures WHERE source_id = ? AND name = ? "
                                      "AND id <> ?",
                                      source_id, name, measure_id)) {
      continue;
    }
    // Starting from an empty measure is enough, as a saved edit carries all the fields written
    // below; the "draft" status MeasureOver sets is not written.
    const Measure applied = MeasureOver({}, edit);
    conn.Run(
        "UPDATE measures SET name = ?, expression = ?, table_ref = ?, description = ?, "
        "format = ?, currency = ?, synonyms = ?, published_at = ?, updated_at = ? WHERE id = ?",
        applied.name, applied.expression, applied.table_ref, applied.description, applied.format,
        applied.currency, nlohmann::json(applied.synonyms).dump(), now, now, measure_id);
    DropPendingMeasureOn(conn, measure_id);
    ++published;
  }
  return published;
}

}  // namespace ks::store
