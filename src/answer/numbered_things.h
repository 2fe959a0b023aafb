// File: answer/numbered_things.h
//
// Columns that number the things a table is about: a tree, plot or sample known by its number
// ("tree 3", "plot number 12"), held as whole-number text or as figures counting up from 0 or 1
// with no gap. A question names one of them by the column's name and the number after it; a
// column named index or number names them by the table's noun ("crab number 10" of a table of
// crabs). Worked out once per table (TableTerms::numbered_things); matched per question
// (internal::NumberedThingTerms).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "answer/words.h"

namespace ks::answer {

class VTable;

struct NumberedColumn {
  uint32_t column = 0;
  // The words said before the number: the column's name, or the table's noun in the singular.
  std::string name;
  // A number column's numbers run from `least` to `most`; a text column's are its samples.
  bool text = false;
  int64_t least = 0;
  int64_t most = 0;
};

// The numbering columns of `table`, each with one name.
std::vector<NumberedColumn> NumberedColumnsOf(const VTable& table);

namespace internal {
struct Road;
// The cells of numbering columns the question says by name and number: "tree 3", "plot no. 12".
// Where two columns are said by the same words, neither is.
std::vector<Term> NumberedThingTerms(const Road& road);
}  // namespace internal

}  // namespace ks::answer
