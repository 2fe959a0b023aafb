#include "answer/total_rows.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/text.h"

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

bool FoundToAddUpTheRest(const VColumn& column, std::string_view cell) {
  const std::string_view trimmed = TrimAsciiSpace(cell);
  return std::any_of(
      column.total_row_labels.begin(), column.total_row_labels.end(),
      [&](const std::string& label) { return EqualFold(TrimAsciiSpace(label), trimmed); });
}

bool LabelsTotalRowOf(const VColumn& column, std::string_view cell) {
  return LabelsTotalRow(cell, column.name) || FoundToAddUpTheRest(column, cell);
}

int FindTotalRowColumn(const VTable& table) {
  const std::vector<VColumn>& columns = table.Columns();
  for (size_t index = 0; index < columns.size(); ++index) {
    const VColumn& column = columns[index];
    if (column.kind != "text") continue;
    if (!column.total_row_labels.empty()) return static_cast<int>(index);
    for (const std::string& cell : column.samples) {
      if (LabelsTotalRow(cell, column.name)) return static_cast<int>(index);
    }
  }
  return -1;
}

const VColumn* TotalRowColumn(const VTable& table) {
  const int index = table.Terms().total_row_column;
  return index < 0 ? nullptr : &table.Columns()[static_cast<size_t>(index)];
}

}  // namespace ks::answer
