// File: answer/plausible.h
//
// Plausibility checks: an answer whose reading or SQL came from the language model can be
// well formed and still not be what was asked. These look at the question, the choices or the
// SQL and the result for four telltale signs ("calculation", "all_or_nothing", "and_or",
// "unknown_value") and return a warning for each sign found. A warning never stops, changes or
// re-runs an answer; a check that cannot decide adds nothing.
//
// Pure functions; the patterns and word sets are built once and only read: safe from any
// thread.
//
// Example:
//   for (AnswerCheck& check : CheckSql(sql, &vocab, question, column_names, rows)) {
//     card.checks.push_back(std::move(check));
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "answer/units.h"
#include "answer/vocab.h"

namespace ks::answer {

// A warning on an answer card. JSON keys "key" and "message".
struct AnswerCheck {
  std::string key;
  std::string message;

  bool operator==(const AnswerCheck&) const = default;
};

// The table of a shaped answer as far as the checks read it.
struct CheckedTable {
  struct Column {
    std::string name;
    std::string label;
  };
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
};

// Warnings for an answer whose choices the model read: "calculation", then "all_or_nothing".
// `shaped` may be null.
std::vector<AnswerCheck> CheckChoices(const Choices& choices, const Vocab& vocab,
                                      std::string_view question, const CheckedTable* shaped);

// Warnings for model-written SQL that ran: "and_or", "all_or_nothing", then "unknown_value"
// per message. `vocab` may be null.
std::vector<AnswerCheck> CheckSql(std::string_view sql, const Vocab* vocab,
                                  std::string_view question,
                                  const std::vector<std::string>& column_names,
                                  const std::vector<std::vector<Cell>>& rows);

// The arithmetic word the question uses ("minus", "divided by", "times"), lower case, or "".
std::string AsksArithmetic(std::string_view question);

// The share figure of a one-row table, rounded to three decimals; nullopt when none.
std::optional<double> ShareValue(const CheckedTable& table);

// One token of the checks' small SQL tokenizer.
struct CheckToken {
  std::string word;  // upper case; a quoted name is "\0" + its lower-case name; "" for a string
  std::string str;   // a string literal's content
  bool lit = false;

  bool operator==(const CheckToken&) const = default;
};
std::vector<CheckToken> SqlTokens(std::string_view sql);

// The first clause that mixes AND and OR at one level without parentheses ("WHERE clause",
// "CASE condition", ...), or "".
std::string MixedAndOr(std::string_view sql);

// The "unknown_value" messages of `sql`: a column compared with = or <> to a text that is not
// one of its known values.
std::vector<std::string> UnknownValues(std::string_view sql, const Vocab* vocab);

// The column named in SQL (quote mark and table prefix dropped) whose full list of values is
// known, or null (also when two tables disagree about its values).
const VColumn* KnownColumn(const Vocab& vocab, std::string_view name);

}  // namespace ks::answer
