// "What is the total weight of the M1899 Constable Carbine", "the total length of the Oregon
// City Bridge": asked of one row, a total is that row's own figure, which the reading shows as
// its cell where the figure is kept as text ("3.614 kg / 8.03 lb"). Read so only where one
// column is shown, a condition names one row (its value stands on one row only), "total" is
// said right before a word of that column's name, and the column holds one figure a cell (most
// of its cells start with a digit, none lists several): "the total of the network's channels"
// lists names, and a total asked of them is a count, which still declines.
#include "answer/reader_total_of_one_row.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the text column holds one figure a cell: most of its cells start with a digit and
// none lists several ("19, 20", "3 and 4"), whose total would be another figure. A number
// column is added up as read.
bool HoldsFigures(const VColumn& column) {
  if (column.kind != "text" || column.samples.empty()) return false;
  static const RE2 kListed(R"(\d\s*(?:,\s+|;\s*|&\s*|\band\s+)\d)");
  if (std::any_of(column.samples.begin(), column.samples.end(),
                  [](const std::string& sample) { return RE2::PartialMatch(sample, kListed); })) {
    return false;
  }
  const auto figures =
      std::count_if(column.samples.begin(), column.samples.end(), [](const std::string& sample) {
        return !sample.empty() && absl::ascii_isdigit(static_cast<unsigned char>(sample.front()));
      });
  return static_cast<size_t>(figures) * 2 > column.samples.size();
}

// True when a condition keeps one row: one value of a column each of whose values stands on one
// row only.
bool KeepsOneRow(const Choices& choices, const VTable& table) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    const VColumn* kept = table.Column(filter.column);
    return filter.op == "=" && filter.values.size() == 1 && kept != nullptr &&
           OneRowPerValue(table, *kept);
  });
}

// True when `word`, or its singular, is a word of the column's name.
bool WordOfName(const VColumn& column, std::string_view word) {
  const std::string singular = Singular(word);
  for (const absl::string_view part : absl::StrSplit(column.words, ' ', absl::SkipEmpty())) {
    const std::string_view name_word(part.data(), part.size());
    if (name_word == word || name_word == singular) return true;
  }
  return false;
}

}  // namespace

void ReadTotalOfOneRowsCell(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "list" || choices.columns.size() != 1 ||
      !choices.measures.empty() || !choices.groupings.empty() || choices.top ||
      !KeepsOneRow(choices, *table)) {
    return;
  }
  const VColumn* shown = table->Column(choices.columns.front());
  if (shown == nullptr || !HoldsFigures(*shown)) return;
  // Group 1: "total"; 2: the word after it.
  static const RE2 kTotalOf(R"(\b(total)\s+([a-z]+))");
  re2::StringPiece total, word;
  if (!RE2::PartialMatch(road.lowered, kTotalOf, &total, &word) ||
      !WordOfName(*shown, std::string_view(word.data(), word.size()))) {
    return;
  }
  road.TakeIfFree(total);
  road.cell_asked = true;
  road.out.hints.push_back(StrCat("the total of one row's ", shown->name, " is its cell, shown"));
}

}  // namespace ks::answer::internal
