// File: answer/initial_names.h
//
// Column names made of initials alone, as study tables write their figures: "CW" for carapace
// width, "BD" for body depth, "HR" for heart rate. A question says one word for each initial,
// in order; two initials are any two words, so the words are read as the name only where the
// last is a noun of measurement ("width", "rate") or the table names three columns or more so
// (a table written in initials throughout).
//
// Which columns are named so is worked out once per table (TableTerms::initial_names); the words
// are matched per question (internal::AbbreviatedNameTerms).
//
// Example:
//   SaysInitials("cw", {{"carapace", "carapace"}, {"width", "width"}}, false);  // true
//   SaysInitials("cw", {{"crab", "crab"}, {"weights", "weight"}}, false);       // true
//   SaysInitials("cg", {{"crab", "crab"}, {"group", "group"}}, false);          // false
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/abbreviated_names.h"

namespace ks::answer {

class VTable;

// The columns of a table whose names are initials alone, in column order.
struct InitialNameColumns {
  std::vector<uint32_t> columns;
  std::vector<std::string> initials;  // of each, lower case
  // Three columns or more are named so: the initials need no noun of measurement.
  bool throughout = false;
};

// True when `name` as written is initials alone: two to four letters, in capitals or with no
// vowel ("CW", "BMI", "hr"); "Age" and "area" are words.
bool IsInitialsName(std::string_view name);

// The initial-named columns of `table` (shown columns of text or figures only).
InitialNameColumns InitialNameColumnsOf(const VTable& table);

// True when `words` (adjacent, in question order) begin, one each, with the letters of
// `initials` in order, none is a stop word, a negation or a describing form ("largest", "only"),
// and the last is a noun of measurement unless `throughout`.
bool SaysInitials(std::string_view initials, const std::vector<SaidWord>& words, bool throughout);

}  // namespace ks::answer
