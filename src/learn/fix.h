// File: learn/fix.h
//
// A fix of a review item: a verified answer, a dictionary rule, a word, a business measure or a
// saved view, as the browser sends it (possibly edited) to replay, estimate or publish, and as it
// is stored with the item once published. Also the plain sentence of a rule.
//
// Plain values; the functions are pure and callable from any thread.
//
// Example:
//   Fix fix{.kind = "rule", .rule = answer::RuleMachine{.kind = "default_period",
//                                                       .phrase = "last month"}};
//   std::string text = FixToJson(fix).dump();
//   // {"kind":"rule","rule":{"kind":"default_period","phrase":"last month"}}
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "answer/expert_template.h"
#include "answer/vocab.h"

namespace ks::learn {

struct Fix {
  std::string kind;      // "verified", "rule", "word", "measure" or "view"
  std::string question;  // a verified answer's question
  std::optional<answer::Choices> choices;
  std::string sql;
  std::optional<answer::RuleMachine> rule;
  std::string sentence;
  std::string word;
  std::string table;
  std::string column;
  int64_t measure_id = 0;
  // The drafts of a business measure and of a saved view, kept as the browser sent them;
  // publishing them is the job of the draft publisher (see replay.h).
  std::optional<nlohmann::json> measure;
  std::optional<nlohmann::json> view;
  bool also_verified = false;
  std::vector<answer::Placeholder> params;  // an expert query's changeable parts
};

// The fix's JSON, keys in the order of the fields; every key but "kind" is left out when empty,
// zero or none.
nlohmann::ordered_json FixToJson(const Fix& fix);
// Reads a fix leniently: unknown keys are ignored, and choices or a rule that do not read are
// none. Throws nlohmann::json::exception only for a value of the wrong JSON type.
Fix FixFromJson(const nlohmann::json& json);

// A rule's machine form: "kind", "table", "filter" {"column", "op", "values"}, "word",
// "column", "measure", "phrase", each left out when empty.
nlohmann::ordered_json RuleMachineJson(const answer::RuleMachine& rule);

// The plain sentence of a rule, e.g. "In answers from sales, keep only rows where region is not
// West." Kinds it does not know (and a default_filter without a filter) give the kind itself.
std::string RuleSentence(std::string_view kind, std::string_view table,
                         const answer::Filter* filter, std::string_view word,
                         std::string_view column, std::string_view measure,
                         std::string_view phrase);
inline std::string RuleSentence(const answer::RuleMachine& rule) {
  return RuleSentence(rule.kind, rule.table, rule.filter ? &*rule.filter : nullptr, rule.word,
                      rule.column, rule.measure, rule.phrase);
}

}  // namespace ks::learn
