// File: store/dictionary_pending.h
//
// Pending edits of published rules and measures. A published rule or measure stays in force,
// unchanged, while an edit of it waits beside it for an administrator's publication; the edit
// is kept as JSON in the settings row "dictionary.pending_rule.<id>" or
// "dictionary.pending_measure.<id>" (ids are never reused, so a row left behind by a deleted
// source matches nothing). Every function works on a connection the caller holds, inside its
// transaction where it writes.
//
// Example:
//   store.Write([&](Conn& conn) { SavePendingMeasureOn(conn, store.Now(), user_id, edited); });
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/rules_measures.h"
#include "store/sqlite.h"

namespace ks::store {

// The published rule or measure with its pending edit laid over it (status "draft"); none when
// nothing is pending.
std::optional<Rule> PendingRuleOn(Conn& conn, const Rule& published);
std::optional<Measure> PendingMeasureOn(Conn& conn, const Measure& published);

// Stores `edited` as the pending edit of the published item of its id, replacing an earlier one.
// REQUIRES: the measure's texts cleaned as SaveMeasureRow cleans them; its synonyms as JSON text.
void SavePendingRuleOn(Conn& conn, std::string_view now, int64_t user_id, const Rule& edited);
void SavePendingMeasureOn(Conn& conn, std::string_view now, int64_t user_id, const Measure& edited,
                          std::string_view synonyms_json);

// Forgets any pending edit of the rule or measure.
void DropPendingRuleOn(Conn& conn, int64_t rule_id);
void DropPendingMeasureOn(Conn& conn, int64_t measure_id);

// Writes the pending edits of the source's published rules (with `source_id` 0, of the rules
// for every source) or measures over them, stamped published at `now`; returns how many. A
// measure edit whose name another measure of the source has taken meanwhile stays pending.
int64_t PublishPendingRulesOn(Conn& conn, std::string_view now, int64_t source_id,
                              std::optional<int64_t> published_by);
int64_t PublishPendingMeasuresOn(Conn& conn, std::string_view now, int64_t source_id);

// SQL conditions, on a row of `rules` or `measures`, true when the row has a pending edit.
extern const char kRuleHasPendingEdit[];
extern const char kMeasureHasPendingEdit[];

}  // namespace ks::store
