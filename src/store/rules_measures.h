// File: store/rules_measures.h
//
// The published rules and measures of the data dictionary, as the answer engine reads them. A
// rule belongs to one source or, without one, to every source; its machine form is JSON text
// the store passes through unread. A measure is a named SQL expression of one source.
// Thread-safe.
//
// Example:
//   for (const Measure& measure : Measures(store, source_id, /*published_only=*/true)) ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct Rule {
  int64_t id = 0;
  int64_t source_id = 0;  // 0 for a rule of every source
  std::string sentence;
  std::string machine;  // JSON text
  std::string status;   // "draft", "published" or "retired"
  int64_t usage_count = 0;
};

struct Measure {
  int64_t id = 0;
  int64_t source_id = 0;
  std::string name;
  std::string expression;
  std::string table_ref;
  std::string description;
  std::string format;
  std::string currency;
  std::vector<std::string> synonyms;
  std::string status;
};

// The published rules of the source and the published rules of every source, by id.
std::vector<Rule> Rules(Store& store, int64_t source_id);

// The source's measures by name (byte order); with `published_only` only the published ones.
std::vector<Measure> Measures(Store& store, int64_t source_id, bool published_only);

// Adds a rule or a measure as given (status included); returns its id. Used where a rule or a
// measure is written without the dictionary pages' drafts.
int64_t PutRule(Store& store, int64_t user_id, const Rule& rule);
int64_t PutMeasure(Store& store, int64_t user_id, const Measure& measure);

// The same inside a transaction the caller holds on `conn`; `now` as Store::Now writes it.
int64_t PutRuleOn(Conn& conn, std::string_view now, int64_t user_id, const Rule& rule);
int64_t PutMeasureOn(Conn& conn, std::string_view now, int64_t user_id, const Measure& measure);
// Replaces the synonyms of the source's measure `measure_id`; returns whether it exists.
bool SetMeasureSynonymsOn(Conn& conn, std::string_view now, int64_t source_id, int64_t measure_id,
                          const std::vector<std::string>& synonyms);
// Marks a published rule as coming from review item `review_id`, published by `user_id`.
void SetRuleReviewOn(Conn& conn, int64_t rule_id, int64_t review_id, int64_t user_id);
// Deletes the measure if it still has `name` and `expression`; returns whether it did.
bool DeleteMeasureOn(Conn& conn, int64_t source_id, int64_t measure_id, std::string_view name,
                     std::string_view expression);
// Moves the measure from status `from` to `to` if it still has `expression`; returns whether
// it did.
bool SwitchMeasureOn(Conn& conn, std::string_view now, int64_t source_id, int64_t measure_id,
                     std::string_view expression, std::string_view from, std::string_view to);

}  // namespace ks::store
