/*
 * Serves the editing side of the dictionary: listing rows with their waiting edits, saving drafts,
 * publishing them and turning rows into JSON. A column draft is a JSON object in the dictionary
 * row itself, built by laying the caller's fields over the current values, and publishing copies
 * it into the published columns. Rules and measures work differently: an unpublished one is
 * changed in place, while a published one stays as it is and its edit is kept through the pending
 * helpers. Each save reads the present state and writes within one transaction, so the choice
 * between the two paths rests on the status it changes.
 */
#include "store/dictionary_pages.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>

#include <algorithm>

#include "base/errors.h"
#include "base/text.h"
#include "base/time.h"
#include "store/column_semantics.h"
#include "store/dictionary_pending.h"

namespace ks::store {
namespace {

// Limits count bytes, not characters: a name of 100 two-byte letters takes 200 bytes and is cut to
// 120 bytes, about 60 letters.
constexpr size_t kMaxSentenceBytes = 500;
constexpr size_t kMaxMeasureNameBytes = 120;

// Parsing without exceptions turns empty or broken text into a discarded value, which is not an
// array, so it reads as no words. Elements that are not strings are skipped.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_array()) return out;
  for (const nlohmann::json& word : json) {
    if (word.is_string()) out.push_back(word.get<std::string>());
  }
  return out;
}

// Trimmed, without empty words or repeats (ignoring case); order kept.
std::string CleanWords(const std::vector<std::string>& words) {
  // The first spelling of a word wins: " Revenue ", "revenue" and "" give ["Revenue"]. Only ASCII
  // letters are folded, so words that differ in the case of an accented letter both stay.
  nlohmann::json out = nlohmann::json::array();
  std::vector<std::string> seen;
  for (const std::string& word : words) {
    std::string trimmed(absl::StripAsciiWhitespace(word));
    std::string key = absl::AsciiStrToLower(trimmed);
    if (trimmed.empty() || std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(std::move(key));
    out.push_back(std::move(trimmed));
  }
  return out.dump();
}

// The fields a new draft of one column starts from: its pending draft, else its published
// values, else those of a column nobody described.
nlohmann::json CurrentFields(Conn& conn, int64_t source_id, std::string_view table_ref,
                             std::string_view column) {
  // These defaults also act as the schema for reading a draft: their keys decide what is carried
  // over and their types what is accepted. A new draft field that should survive a partial save
  // must be added here.
  nlohmann::json current = {
      {"chat_name", ""},       {"meaning", ""},     {"synonyms", nlohmann::json::array()},
      {"shown_in_chat", true}, {"personal", false}, {"role", ""},
      {"is_main", false},      {"format", ""},      {"currency", ""},
      {"guessed", false},      {"semantic", ""}};
  Stmt stmt = conn.Prepare(
      "SELECT COALESCE(draft, '') FROM dictionary WHERE source_id = ? AND table_ref = ? AND "
      "column_name = ?");
  stmt.Bind(1, source_id).Bind(2, table_ref).Bind(3, column);
  // A missing row and a row without a draft both give empty text, which does not parse to an
  // object and so leads on to the published values.
  const std::string draft_text = stmt.Step() ? stmt.Text(0) : std::string();
  const nlohmann::json draft =
      nlohmann::json::parse(draft_text, nullptr, /*allow_exceptions=*/false);
  if (draft.is_object()) {
    for (auto& [key, value] : current.items()) {
      // A draft value of another type is ignored in favour of the default, not the published
      // value: {"role": "date", "is_main": 1} gives role "date" and is_main false.
      if (const auto it = draft.find(key); it != draft.end() && it->type() == value.type()) {
        value = *it;
      }
    }
    return current;
  }
  // The semantic is not part of DictEntry, so it stays empty here. PublishSource skips an empty
  // semantic, so a draft started from published values does not wipe the one stored for the
  // column.
  if (std::optional<DictEntry> entry = DictEntryOn(conn, source_id, table_ref, column)) {
    current["chat_name"] = entry->chat_name;
    current["meaning"] = entry->meaning;
    current["synonyms"] = entry->synonyms;
    current["shown_in_chat"] = entry->shown_in_chat;
    current["personal"] = entry->personal;
    current["role"] = entry->role;
    current["is_main"] = entry->is_main;
    current["format"] = entry->format;
    current["currency"] = entry->currency;
    current["guessed"] = entry->guessed;
  }
  return current;
}

// `fields` laid over `current`: a key the caller gave is trimmed, cut and checked, a key it left
// out keeps its current value. Saving only a meaning thus leaves the role, format and the rest
// as they were; a guessed role stays a guess until the caller names a role.
nlohmann::json DraftOver(const nlohmann::json& current, const nlohmann::json& fields) {
  auto given = [&](const char* key) { return fields.contains(key); };
  // A missing key and a key of the wrong type differ: without "meaning" the current text stays,
  // while "meaning": null empties it.
  auto text = [&](const char* key, size_t max_bytes) {
    if (!given(key)) return current[key].get<std::string>();
    const auto it = fields.find(key);
    if (!it->is_string()) return std::string();
    return std::string(
        CutUtf8(std::string(absl::StripAsciiWhitespace(it->get<std::string>())), max_bytes));
  };
  // Unlike text, a flag of the wrong type counts as not given: "personal": "yes" keeps the current
  // value.
  auto flag = [&](const char* key) {
    const auto it = fields.find(key);
    return it != fields.end() && it->is_boolean() ? it->get<bool>() : current[key].get<bool>();
  };
  nlohmann::json synonyms = current["synonyms"];
  // Naming the key replaces the whole list, so an empty array, or a value that is no array,
  // removes all synonyms. CleanWords returns JSON text, which is parsed again so that the draft
  // holds a real array and not a string.
  if (const auto it = fields.find("synonyms"); it != fields.end()) {
    std::vector<std::string> words;
    if (it->is_array()) {
      for (const nlohmann::json& word : *it) {
        if (word.is_string()) words.push_back(word.get<std::string>());
      }
    }
    synonyms = nlohmann::json::parse(CleanWords(words));
  }
  const std::string role = text("role", 20);
  const std::string format = text("format", 20);
  const std::string semantic = text("semantic", 40);
  // The checks see the merged values, so a role or format kept from the current state must be on
  // the list too. The cut to 20 bytes cannot turn a longer word into a known one, as the known
  // ones are all shorter than that.
  const bool role_known = role.empty() || role == "measure" || role == "grouping" ||
                          role == "date" || role == "id" || role == "filter";
  const bool format_known = format.empty() || format == "money" || format == "number" ||
                            format == "percent" || format == "date";
  if (!role_known || !format_known) throw InvalidArgument("unknown role or format");
  if (!semantic.empty() && !KnownSemantic(semantic)) {
    throw InvalidArgument("unknown semantic " + semantic);
  }
  // The suggested mark is not inherited from an earlier draft: a save that leaves it out sets it
  // to false.
  const auto suggested = fields.find("suggested");
  // Naming a role clears the guess mark even when the role is unchanged. For a guessed "measure",
  // saving {"meaning": "Net sales"} keeps guessed true, while saving {"role": "measure"} makes it
  // false, and once published SetGuessedRoles no longer replaces it.
  return {
      {"chat_name", text("chat_name", 120)},
      {"meaning", text("meaning", 1000)},
      {"synonyms", synonyms},
      {"shown_in_chat", flag("shown_in_chat")},
      {"personal", flag("personal")},
      {"role", role},
      {"is_main", flag("is_main")},
      {"format", format},
      {"currency", absl::AsciiStrToUpper(text("currency", 10))},
      {"suggested", suggested != fields.end() && suggested->is_boolean() && suggested->get<bool>()},
      {"guessed", !given("role") && current["guessed"].get<bool>()},
      {"semantic", semantic},
      {"semantic_guessed", false}};
}

// The selects turn a NULL time into '' with COALESCE, so an unset time arrives here as empty text.
std::optional<absl::Time> TimeAt(Stmt& stmt, int column) {
  return ParseStoredTime(stmt.Text(column));
}

// An absent time becomes JSON null, so its key stays in the output.
nlohmann::ordered_json TimeOrNull(const std::optional<absl::Time>& t) {
  return t ? nlohmann::ordered_json(FormatRFC3339Nano(*t)) : nlohmann::ordered_json(nullptr);
}

// Positions follow kSelectRule, so the two change together. A source_id of 0 stands for a rule of
// every source, stored as NULL. The pending edit is not filled in here; callers look it up
// afterwards.
RuleRow RuleAt(Stmt& stmt) {
  RuleRow row;
  row.rule = {.id = stmt.Int(0),
              .source_id = stmt.Int(1),
              .sentence = stmt.Text(2),
              .machine = stmt.Text(3),
              .status = stmt.Text(4),
              .usage_count = stmt.Int(5)};
  row.last_used_at = TimeAt(stmt, 6);
  row.created_by = stmt.Text(7);
  row.published_at = TimeAt(stmt, 8);
  // The field is not optional, so a time that does not parse falls back to the Unix epoch.
  row.updated_at = TimeAt(stmt, 9).value_or(absl::UnixEpoch());
  row.from_correction = stmt.Int(10) != 0;
  return row;
}

// The left join keeps a rule whose creator no longer has a users row; its name then reads as
// empty.
constexpr char kSelectRule[] =
    "SELECT r.id, COALESCE(r.source_id, 0), r.sentence, r.machine, r.status, r.usage_count, "
    "COALESCE(r.last_used_at, ''), COALESCE(u.username, ''), COALESCE(r.published_at, ''), "
    "r.updated_at, r.from_review_id IS NOT NULL FROM rules r "
    "LEFT JOIN users u ON u.id = r.created_by ";

}  // namespace

std::vector<RuleRow> RuleRows(Store& store, int64_t source_id) {
  return store.Read([&](Conn& conn) {
    std::vector<RuleRow> out;
    // The comparison in ORDER BY gives 0 or 1, so retired rules sort after the others, and the id
    // settles the order within each group.
    Stmt stmt = conn.Prepare(std::string(kSelectRule) +
                             "WHERE r.source_id = ? OR r.source_id IS NULL "
                             "ORDER BY r.status = 'retired', r.id");
    stmt.Bind(1, source_id);
    while (stmt.Step()) out.push_back(RuleAt(stmt));
    // Pending edits are looked up once the select has run to its end, but on the same connection
    // and within the same read.
    for (RuleRow& row : out) row.pending = PendingRuleOn(conn, row.rule);
    return out;
  });
}

std::optional<RuleRow> RuleRowById(Store& store, int64_t rule_id) {
  return store.Read([&](Conn& conn) -> std::optional<RuleRow> {
    Stmt stmt = conn.Prepare(std::string(kSelectRule) + "WHERE r.id = ?");
    stmt.Bind(1, rule_id);
    if (!stmt.Step()) return std::nullopt;
    RuleRow row = RuleAt(stmt);
    row.pending = PendingRuleOn(conn, row.rule);
    return row;
  });
}

std::vector<MeasureRow> MeasureRows(Store& store, int64_t source_id) {
  return store.Read([&](Conn& conn) {
    std::vector<MeasureRow> out;
    // The mapping below reads these columns by position, with published_at last at 10. As with
    // rules, the comparison on status moves retired measures to the end.
    Stmt stmt = conn.Prepare(
        "SELECT id, source_id, name, expression, table_ref, description, format, currency, "
        "synonyms, status, COALESCE(published_at, '') FROM measures WHERE source_id = ? "
        "ORDER BY status = 'retired', name");
    stmt.Bind(1, source_id);
    while (stmt.Step()) {
      out.push_back({.measure = {.id = stmt.Int(0),
                                 .source_id = stmt.Int(1),
                                 .name = stmt.Text(2),
                                 .expression = stmt.Text(3),
                                 .table_ref = stmt.Text(4),
                                 .description = stmt.Text(5),
                                 .format = stmt.Text(6),
                                 .currency = stmt.Text(7),
                                 .synonyms = Words(stmt.Text(8)),
                                 .status = stmt.Text(9)},
                     .published_at = TimeAt(stmt, 10)});
    }
    for (MeasureRow& row : out) row.pending = PendingMeasureOn(conn, row.measure);
    return out;
  });
}

std::vector<DictRow> DictRows(Store& store, int64_t source_id) {
  // The published values come from a first read and the draft columns from a second, matched by
  // row id and keeping the order of Dictionary.
  const std::vector<DictEntry> entries = Dictionary(store, source_id);
  return store.Read([&](Conn& conn) {
    std::vector<DictRow> out;
    Stmt stmt = conn.Prepare(
        "SELECT d.suggested, COALESCE(d.published_at, ''), COALESCE(d.draft, ''), "
        "COALESCE(u.username, ''), COALESCE(d.draft_at, '') FROM dictionary d "
        "LEFT JOIN users u ON u.id = d.draft_by WHERE d.id = ?");
    for (const DictEntry& entry : entries) {
      // One prepared statement serves all entries, so it has to be reset before the next id is
      // bound.
      stmt.Reset();
      stmt.Bind(1, entry.id);
      // A row deleted between the two reads is left out.
      if (!stmt.Step()) continue;
      DictRow row{.entry = entry, .suggested = stmt.Int(0) != 0, .published_at = TimeAt(stmt, 1)};
      const std::string draft = stmt.Text(2);
      row.draft = draft.empty() ? nlohmann::json(nullptr)
                                : nlohmann::json::parse(draft, nullptr, /*allow_exceptions=*/false);
      // A draft that does not parse is shown as none, so callers see either valid JSON or null and
      // not a discarded value.
      if (row.draft.is_discarded()) row.draft = nullptr;
      row.draft_by = stmt.Text(3);
      row.draft_at = TimeAt(stmt, 4);
      out.push_back(std::move(row));
    }
    return out;
  });
}

int64_t SaveRuleRow(Store& store, int64_t user_id, const Rule& rule) {
  const std::string sentence(
      CutUtf8(std::string(absl::StripAsciiWhitespace(rule.sentence)), kMaxSentenceBytes));
  // An empty machine form is stored as an empty JSON object, so the column holds text that parses.
  const std::string machine = rule.machine.empty() ? "{}" : rule.machine;
  // A new rule starts as a draft whatever status the caller put in it. For an existing rule, the
  // source and status in the argument are ignored.
  if (rule.id == 0) {
    return PutRule(
        store, user_id,
        {.source_id = rule.source_id, .sentence = sentence, .machine = machine, .status = "draft"});
  }
  store.Write([&](Conn& conn) {
    const std::optional<std::string> status =
        conn.QueryText("SELECT status FROM rules WHERE id = ?", rule.id);
    if (!status) ThrowNotFound();
    // A published rule stays in force until an administrator publishes the edit.
    if (*status == "published") {
      // Only the pending edit is written, so the stored sentence, machine form and status stay as
      // they are.
      SavePendingRuleOn(conn, store.Now(), user_id,
                        {.id = rule.id, .sentence = sentence, .machine = machine});
      return;
    }
    // Reached by drafts and retired rules alike, so editing a retired rule brings it back as a
    // draft.
    conn.Run(
        "UPDATE rules SET sentence = ?, machine = ?, status = 'draft', updated_at = ? "
        "WHERE id = ?",
        sentence, machine, store.Now(), rule.id);
    // The row now holds the newest text. An older pending edit left behind could replace it at a
    // later publication.
    DropPendingRuleOn(conn, rule.id);
  });
  return rule.id;
}

void SetRuleStatus(Store& store, int64_t rule_id, std::string_view status) {
  store.Write([&](Conn& conn) {
    // Run returns the number of rows changed, so 0 means there is no such rule, and the throw
    // comes before the pending edit is touched.
    if (conn.Run("UPDATE rules SET status = ?, updated_at = ? WHERE id = ?", status, store.Now(),
                 rule_id) == 0) {
      ThrowNotFound();
    }
    DropPendingRuleOn(conn, rule_id);
  });
}

int64_t SaveMeasureRow(Store& store, int64_t user_id, const Measure& measure) {
  Measure clean = measure;
  clean.name = std::string(
      CutUtf8(std::string(absl::StripAsciiWhitespace(measure.name)), kMaxMeasureNameBytes));
  clean.expression = std::string(absl::StripAsciiWhitespace(measure.expression));
  // Checked after trimming, so a name or expression made only of spaces is refused.
  if (clean.name.empty() || clean.expression.empty()) {
    throw InvalidArgument("a measure needs a name and an expression");
  }
  // The set is narrower than for columns: "date" is valid there but becomes "number" here, as does
  // an empty format.
  if (clean.format != "money" && clean.format != "number" && clean.format != "percent") {
    clean.format = "number";
  }
  clean.currency = absl::AsciiStrToUpper(absl::StripAsciiWhitespace(measure.currency));
  // The caller's status is ignored; a measure becomes published only through PublishSource.
  clean.status = "draft";
  if (clean.id == 0) {
    return store.WriteUnique(
        [&](Conn& conn) { return PutMeasureOn(conn, store.Now(), user_id, clean); });
  }
  store.WriteUnique([&](Conn& conn) {
    // The source is part of the lookup, so an id that belongs to another source is reported as not
    // found.
    const std::optional<std::string> status = conn.QueryText(
        "SELECT status FROM measures WHERE id = ? AND source_id = ?", clean.id, clean.source_id);
    if (!status) ThrowNotFound();
    // A published measure stays in force until an administrator publishes the edit; the
    // edit's name is held to the same uniqueness as a stored one.
    if (*status == "published") {
      // The edit is not written to the measures row, so a clash with a stored name has to be
      // looked for here. Excluding the measure's own id lets an edit keep its name.
      if (conn.QueryInt("SELECT 1 FROM measures WHERE source_id = ? AND name = ? AND id <> ?",
                        clean.source_id, clean.name, clean.id)) {
        ThrowAlreadyExists();
      }
      // The synonyms in clean are still as the caller gave them, so the cleaned list is passed
      // separately as JSON text.
      SavePendingMeasureOn(conn, store.Now(), user_id, clean, CleanWords(clean.synonyms));
      return;
    }
    conn.Run(
        "UPDATE measures SET name = ?, expression = ?, table_ref = ?, description = ?, "
        "format = ?, currency = ?, synonyms = ?, status = 'draft', updated_at = ? "
        "WHERE id = ? AND source_id = ?",
        clean.name, clean.expression, clean.table_ref, clean.description, clean.format,
        clean.currency, CleanWords(clean.synonyms), store.Now(), clean.id, clean.source_id);
    // As with rules, the row itself now carries the newest values, so an earlier pending edit must
    // not outlive this save.
    DropPendingMeasureOn(conn, clean.id);
  });
  return clean.id;
}

void DeleteMeasureRow(Store& store, int64_t source_id, int64_t measure_id) {
  store.Write([&](Conn& conn) {
    // The pending edit goes only when a measure was really deleted, so an id of another source
    // leaves that measure's edit alone. An unknown id does nothing and raises no error.
    if (conn.Run("DELETE FROM measures WHERE id = ? AND source_id = ?", measure_id, source_id) >
        0) {
      DropPendingMeasureOn(conn, measure_id);
    }
  });
}

DraftCounts CountDrafts(Store& store, int64_t source_id) {
  DraftCounts counts;
  // A failed count reads as none.
  auto count = [&](const char* sql) {
    try {
      return store.Read([&](Conn& conn) { return conn.QueryInt(sql, source_id).value_or(0); });
    } catch (const std::exception&) {  // see above: counts only, never a failed page
      return int64_t{0};
    }
  };
  counts.columns =
      count("SELECT COUNT(*) FROM dictionary WHERE source_id = ? AND draft IS NOT NULL");
  // Drafts and published rules with a pending edit count, while a retired rule does not. Rules of
  // every source are included, unlike in PublishSource: with two drafts of the source and one
  // global draft this counts 3, and publishing the source reports 2.
  const std::string rules = absl::StrCat(
      "SELECT COUNT(*) FROM rules WHERE (source_id = ? OR source_id IS NULL) AND "
      "(status = 'draft' OR (status = 'published' AND ",
      kRuleHasPendingEdit, "))");
  counts.rules = count(rules.c_str());
  const std::string measures = absl::StrCat(
      "SELECT COUNT(*) FROM measures WHERE source_id = ? AND "
      "(status = 'draft' OR (status = 'published' AND ",
      kMeasureHasPendingEdit, "))");
  counts.measures = count(measures.c_str());
  return counts;
}

void SaveDictDraft(Store& store, int64_t source_id, std::string_view table_ref,
                   std::string_view column, int64_t user_id, const nlohmann::json& fields) {
  store.Write([&](Conn& conn) {
    // Reading the current fields inside the write keeps another save from slipping in between the
    // merge and the store.
    const nlohmann::json draft =
        DraftOver(CurrentFields(conn, source_id, table_ref, column), fields);
    const std::string now = store.Now();
    // Only draft columns and updated_at are set, so published values stay in force. A column
    // without a row gets one here, with its published fields at the table's defaults.
    conn.Run(
        "INSERT INTO dictionary (source_id, table_ref, column_name, draft, draft_by, draft_at, "
        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (source_id, table_ref, column_name) DO UPDATE SET draft = excluded.draft, "
        "draft_by = excluded.draft_by, draft_at = excluded.draft_at, "
        "updated_at = excluded.updated_at",
        source_id, table_ref, column, draft.dump(), NullIfZero(user_id), now, now);
  });
}

DraftCounts PublishSource(Store& store, int64_t source_id, int64_t user_id) {
  // A user id of 0 is stored as NULL, meaning no known publisher.
  const std::optional<int64_t> by = NullIfZero(user_id);
  DraftCounts counts;
  // The drafts are collected before any write starts. Each column is then published in a
  // transaction of its own, so an exception part way leaves the earlier columns published and the
  // later ones still drafts.
  std::vector<std::pair<int64_t, std::string>> drafts;
  store.Read([&](Conn& conn) {
    Stmt stmt =
        conn.Prepare("SELECT id, draft FROM dictionary WHERE source_id = ? AND draft IS NOT NULL");
    stmt.Bind(1, source_id);
    while (stmt.Step()) drafts.emplace_back(stmt.Int(0), stmt.Text(1));
  });
  for (const auto& [row_id, text] : drafts) {
    const nlohmann::json fields = nlohmann::json::parse(text, nullptr, false);
    // A draft that is not a JSON object is neither published nor counted, and it stays in its row.
    if (!fields.is_object()) continue;
    store.Write([&](Conn& conn) {
      const std::string now = store.Now();
      // One statement copies the values and clears the draft, so a row is not seen published with
      // its draft still waiting. The defaults apply to missing keys only; a key holding a type
      // that cannot be converted throws.
      conn.Run(
          "UPDATE dictionary SET chat_name = ?, meaning = ?, synonyms = ?, shown_in_chat = ?, "
          "personal = ?, role = ?, is_main = ?, format = ?, currency = ?, suggested = ?, "
          "guessed = ?, draft = NULL, draft_by = NULL, draft_at = NULL, published_by = ?, "
          "published_at = ?, updated_at = ? WHERE id = ?",
          fields.value("chat_name", ""), fields.value("meaning", ""),
          fields.value("synonyms", nlohmann::json::array()).dump(),
          fields.value("shown_in_chat", true), fields.value("personal", false),
          fields.value("role", ""), fields.value("is_main", false), fields.value("format", ""),
          fields.value("currency", ""), fields.value("suggested", false),
          fields.value("guessed", false), by, now, now, row_id);
      const std::string semantic = fields.value("semantic", "");
      // An empty semantic means the draft says nothing about it, so the stored one stays.
      if (!semantic.empty()) {
        // Only the row id is at hand, so the source, table and column names are taken from the
        // dictionary row. Setting guessed to 0 marks the semantic as a person's choice, also over
        // an earlier guess.
        conn.Run(
            "INSERT INTO column_semantics (source_id, table_ref, column_name, semantic, guessed, "
            "updated_at) SELECT source_id, table_ref, column_name, ?, 0, ? FROM dictionary "
            "WHERE id = ? ON CONFLICT (source_id, table_ref, column_name) DO UPDATE SET "
            "semantic = excluded.semantic, guessed = 0, updated_at = excluded.updated_at",
            semantic, now, row_id);
      }
    });
    ++counts.columns;
  }
  store.Write([&](Conn& conn) {
    const std::string now = store.Now();
    // The count adds both kinds: one pending edit of a published rule and two draft rules give 3.
    // Global rules are left to PublishGlobalRules, since a NULL source_id does not match the
    // equality below.
    counts.rules = PublishPendingRulesOn(conn, now, source_id, by);
    counts.rules += conn.Run(
        "UPDATE rules SET status = 'published', published_by = ?, published_at = ?, "
        "updated_at = ? WHERE source_id = ? AND status = 'draft'",
        by, now, now, source_id);
  });
  // Measures have their own transaction, so a failure here does not undo the columns and rules
  // already published.
  store.Write([&](Conn& conn) {
    const std::string now = store.Now();
    counts.measures = PublishPendingMeasuresOn(conn, now, source_id);
    counts.measures += conn.Run(
        "UPDATE measures SET status = 'published', published_at = ?, updated_at = ? "
        "WHERE source_id = ? AND status = 'draft'",
        now, now, source_id);
  });
  return counts;
}

int64_t PublishGlobalRules(Store& store, int64_t user_id) {
  return store.Write([&](Conn& conn) {
    const std::string now = store.Now();
    // The 0 passed as the source stands for rules of every source, which the update beside it
    // finds as a NULL source_id.
    return PublishPendingRulesOn(conn, now, 0, NullIfZero(user_id)) +
           conn.Run(
               "UPDATE rules SET status = 'published', published_by = ?, published_at = ?, "
               "updated_at = ? WHERE source_id IS NULL AND status = 'draft'",
               NullIfZero(user_id), now, now);
  });
}

int64_t DiscardDictDrafts(Store& store, int64_t source_id) {
  return store.Write([&](Conn& conn) {
    // The row itself stays. One that was created only to hold a draft remains, with its published
    // fields unchanged.
    return conn.Run(
        "UPDATE dictionary SET draft = NULL, draft_by = NULL, draft_at = NULL, updated_at = ? "
        "WHERE source_id = ? AND draft IS NOT NULL",
        store.Now(), source_id);
  });
}

nlohmann::ordered_json ToJson(const RuleRow& row) {
  // The machine form is stored as text and sent as nested JSON; text that does not parse becomes
  // an empty object, so the page still gets the rule.
  nlohmann::ordered_json machine = nlohmann::ordered_json::parse(row.rule.machine, nullptr, false);
  if (machine.is_discarded()) machine = nlohmann::ordered_json::object();
  nlohmann::ordered_json out = {{"id", row.rule.id},
                                {"source_id", row.rule.source_id},
                                {"sentence", row.rule.sentence},
                                {"machine", std::move(machine)},
                                {"status", row.rule.status},
                                {"usage_count", row.rule.usage_count},
                                {"last_used_at", TimeOrNull(row.last_used_at)},
                                {"created_by", row.created_by},
                                {"published_at", TimeOrNull(row.published_at)},
                                {"updated_at", FormatRFC3339Nano(row.updated_at)}};
  // This key appears only when true, while "pending" below is present on each rule and null when
  // there is no edit.
  if (row.from_correction) out["from_correction"] = true;
  out["pending"] = nullptr;
  if (row.pending) {
    nlohmann::ordered_json machine_edit =
        nlohmann::ordered_json::parse(row.pending->machine, nullptr, false);
    if (machine_edit.is_discarded()) machine_edit = nlohmann::ordered_json::object();
    out["pending"] = {{"sentence", row.pending->sentence}, {"machine", std::move(machine_edit)}};
  }
  return out;
}

// The pending part carries just the fields an edit can change; id, source and status are those of
// the measure itself. It is null when nothing is waiting.
nlohmann::ordered_json ToJson(const MeasureRow& row) {
  const Measure& m = row.measure;
  nlohmann::ordered_json pending = nullptr;
  if (const std::optional<Measure>& p = row.pending) {
    pending = {{"name", p->name},           {"expression", p->expression},
               {"table_ref", p->table_ref}, {"description", p->description},
               {"format", p->format},       {"currency", p->currency},
               {"synonyms", p->synonyms}};
  }
  return {{"id", m.id},
          {"source_id", m.source_id},
          {"name", m.name},
          {"expression", m.expression},
          {"table_ref", m.table_ref},
          {"description", m.description},
          {"format", m.format},
          {"currency", m.currency},
          {"synonyms", m.synonyms},
          {"status", m.status},
          {"published_at", TimeOrNull(row.published_at)},
          {"pending", std::move(pending)}};
}

}  // namespace ks::store
