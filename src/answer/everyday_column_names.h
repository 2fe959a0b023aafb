// File: answer/everyday_column_names.h
//
// Names people give a column in everyday words its header does not hold as written: a stock
// table's Close is "the closing price", a People column "the population", and a header whose
// words run together with its qualifier last ("habitat_yearround_pct") is said with its words
// apart, in the spoken order ("year-round habitat share").
//
// Example:
//   EverydayColumnNames(prices, close, "close", nullptr);  // {"closing price", "close price", ...}
#pragma once

#include <absl/functional/function_ref.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// The everyday names of `column` (its name as words is `words`), each naming it alone in
// `table`. `said` tells whether the question holds a phrase; the names that split a word run
// together are tried only against a question (`said` null: none of them). The names that need
// no question are the table's own terms (TableTerms), worked out once per table.
std::vector<std::string> EverydayColumnNames(const VTable& table, const VColumn& column,
                                             std::string_view words,
                                             const std::function<bool(std::string_view)>* said);

// Hands on each name as it is found.
using NameVisit = absl::FunctionRef<void(std::string_view)>;

// The names above handed to `names` one by one, in the same order, with no list built: every
// column of every question passes here.
void VisitEverydayColumnNames(const VTable& table, const VColumn& column, std::string_view words,
                              const std::function<bool(std::string_view)>* said,
                              const NameVisit& names);

// One way a question may say a figure's two words with one of them said apart: "year-round"
// and "habitat" of habitat_yearround.
struct SplitForm {
  std::string apart;
  std::string other;
};

// The everyday names of a column that depend on its table alone, in the order they are named,
// each kind apart so that those a question must say are added only when it does.
struct EverydayNameParts {
  std::vector<std::string> first;         // named whatever the question
  std::vector<std::string> code_lengths;  // only where "code" or "codes" is said
  std::string hyphened;                   // only where said: its two words hyphened
  std::vector<std::string> kinds;         // named whatever the question
  bool figure = false;                    // a number column, not an id: the rest apply
  bool price_table = false;               // `prices` are named whatever the question
  std::vector<std::string> prices;        // else only where "price" or "prices" is said
  std::vector<std::string> last;          // named whatever the question
  bool payroll = false;  // "payroll" names it, where the question says so or is not asked
  // The forms tried in order, the first the question says giving its names; a percent also
  // named as a share.
  std::vector<SplitForm> split_forms;
  bool split_percent = false;
};

// VisitEverydayColumnNames with the column's parts already at hand, as its table keeps them
// (TableTerms::everyday) when `words` are the column's words; `words_said`, when known, is
// whether the question holds `words` (said(words)).
void VisitEverydayNamesOf(const VTable& table, const VColumn& column,
                          const EverydayNameParts& parts, std::string_view words,
                          std::optional<bool> words_said,
                          const std::function<bool(std::string_view)>* said,
                          const NameVisit& names);

// Works out the parts above for `column` of `table`, whose name as words is `words`.
EverydayNameParts EverydayNamePartsOf(const VTable& table, const VColumn& column,
                                      std::string_view words);

// A table of a traded thing's prices: three of the open, high, low and close columns at least,
// and no column called a price. Only there is each of them a price, the open and the close the
// opening and closing ones, and each row a day of trading.
bool IsPriceTable(const VTable& table);

// The one number column of what each person is paid ("salary", "wages", "salary_usd"); null
// when the table has none or several.
const VColumn* PayColumn(const VTable& table);

// True when another column than `column` of the table is called `name` (as words, or its chat
// name).
bool AnyColumnIs(const VTable& table, const VColumn& column, std::string_view name);

// True when a column of the table holds `word` as a word of its name.
bool AnyColumnHoldsWord(const VTable& table, std::string_view word);

}  // namespace ks::answer
