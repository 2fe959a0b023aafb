// File: store/dictionary_pages.h
//
// The data dictionary as its pages edit it: every rule and measure of a source whatever its
// state, the dictionary rows with their drafts, saving rules and measures as drafts, retiring
// rules, deleting measures and counting what waits to be published. Thread-safe.
//
// Example:
//   int64_t id = SaveMeasureRow(store, user_id, {.source_id = 3, .name = "Sales",
//                                                .expression = "SUM(amount)"});
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/dictionary.h"
#include "store/rules_measures.h"
#include "store/store.h"

namespace ks::store {

struct RuleRow {
  Rule rule;
  std::optional<absl::Time> last_used_at;
  std::string created_by;  // user name, empty when the user is gone
  std::optional<absl::Time> published_at;
  absl::Time updated_at;
  bool from_correction = false;
  // An edit of a published rule waiting for publication; the rule stays in force meanwhile.
  std::optional<Rule> pending;
};

struct MeasureRow {
  Measure measure;
  std::optional<absl::Time> published_at;
  // An edit of a published measure waiting for publication; the measure stays in force meanwhile.
  std::optional<Measure> pending;
};

// A dictionary row with its pending draft (the draft's fields as stored JSON, null when none).
struct DictRow {
  DictEntry entry;
  bool suggested = false;
  std::optional<absl::Time> published_at;
  nlohmann::json draft;
  std::string draft_by;  // user name
  std::optional<absl::Time> draft_at;
};

struct DraftCounts {
  int64_t columns = 0;
  int64_t rules = 0;  // of the source and of every source
  int64_t measures = 0;
};

// The rules of the source and of every source, retired ones last, else by id.
std::vector<RuleRow> RuleRows(Store& store, int64_t source_id);
// The source's measures, retired ones last, else by name.
std::vector<MeasureRow> MeasureRows(Store& store, int64_t source_id);
std::vector<DictRow> DictRows(Store& store, int64_t source_id);
// None when there is no such rule.
std::optional<RuleRow> RuleRowById(Store& store, int64_t rule_id);

// A new rule (id 0) is inserted as a draft of its source (0: every source). A published one
// keeps applying as it is and gets the new sentence and machine form as its pending edit; any
// other gets them at once and goes back to draft; its source stays. The sentence is trimmed and
// cut to 500 bytes. Returns the rule's id; NotFound for an unknown id.
int64_t SaveRuleRow(Store& store, int64_t user_id, const Rule& rule);
// Also forgets the rule's pending edit.
void SetRuleStatus(Store& store, int64_t rule_id, std::string_view status);

// Trims the name (cut to 120 bytes) and the expression and requires both ("a measure needs a
// name and an expression"); a format other than "money", "number" and "percent" becomes
// "number", the currency is upper-cased. Id 0 inserts a draft; another id of the source makes
// the values the pending edit of a published measure (which stays in force) and changes any
// other at once, setting it back to draft (NotFound when the source has none of that id).
// AlreadyExists when the name is taken.
int64_t SaveMeasureRow(Store& store, int64_t user_id, const Measure& measure);
void DeleteMeasureRow(Store& store, int64_t source_id, int64_t measure_id);

DraftCounts CountDrafts(Store& store, int64_t source_id);

// Stores `fields` (the page's DictFields JSON, whole or in part) as the draft of one column,
// replacing any earlier draft. Keys left out keep the column's current values (its pending draft,
// else what is published), so a meaning saved alone changes nothing else. Throws InvalidArgument
// "unknown role or format" or "unknown semantic <s>"; texts are trimmed and cut, synonyms
// cleaned, "semantic_guessed" cleared, and "guessed" kept only while no role is given.
void SaveDictDraft(Store& store, int64_t source_id, std::string_view table_ref,
                   std::string_view column, int64_t user_id, const nlohmann::json& fields);
// Publishes the source's column drafts (a guessed role stays marked guessed), then its draft
// rules and pending rule edits, then its draft measures and pending measure edits; returns the
// three counts (rules of this source only).
DraftCounts PublishSource(Store& store, int64_t source_id, int64_t user_id);
// Publishes the draft rules and pending rule edits for every source; returns how many.
int64_t PublishGlobalRules(Store& store, int64_t user_id);
// Removes the source's column drafts; returns how many.
int64_t DiscardDictDrafts(Store& store, int64_t source_id);

// JSON forms with the keys the dictionary page uses.
nlohmann::ordered_json ToJson(const RuleRow& row);
nlohmann::ordered_json ToJson(const MeasureRow& row);

}  // namespace ks::store
