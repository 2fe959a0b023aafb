#include "answer/total_rows.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer {
namespace {

// A word of totals alone or beside one qualifier ("Total", "Total batting", "Season totals"),
// or a word said of the whole in its place.
bool IsTotalWord(std::string_view cell) {
  static const RE2 kTotal(
      R"((?i)^\s*(?:(?:grand\s+)?totals?(?:\s+\w+)?|\w+\s+totals?|overall|sum)\s*$)");
  return RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kTotal);
}

// True when `cell` counts the rows of its own column, as a summary row's label does: a number
// and the plural of the column's name ("40 opponents*" under "Opponent"). A number before some
// other word is a name ("3 Doors Down", "12 Apostles").
bool CountsItsOwnColumn(std::string_view cell, std::string_view column_name) {
  static const RE2 kCountedNoun(R"(^\s*\d[\d,]*\s+([A-Za-z][A-Za-z ]*?)\s*[*+]*\s*$)");
  std::string noun;
  if (column_name.empty() ||
      !RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kCountedNoun, &noun)) {
    return false;
  }
  std::string name = Lower(column_name);
  std::replace(name.begin(), name.end(), '_', ' ');
  const std::string lowered = Lower(noun);
  return lowered != name && internal::Singular(lowered) == name;
}

}  // namespace

bool LabelsTotalRow(std::string_view cell, std::string_view column_name) {
  return IsTotalWord(cell) || CountsItsOwnColumn(cell, column_name);
}

const VColumn* TotalRowColumn(const VTable& table) {
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text") continue;
    for (const std::string& cell : column.samples) {
      if (LabelsTotalRow(cell, column.name)) return &column;
    }
  }
  return nullptr;
}

}  // namespace ks::answer
