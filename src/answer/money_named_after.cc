// Money said bare beside several figures of takings, with the word right after it that only one
// of them is named by: "which movie made the most money worldwide" over a US gross, a worldwide
// gross and DVD sales means the worldwide gross.
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// A word shorter than this ("us", "in") is too common to single out a column.
constexpr size_t kShortestQualifier = 3;

bool NameHoldsWord(const VColumn& column, std::string_view word) {
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

const VColumn* MoneyNamedAfter(const Road& road, const VTable& table, size_t at, size_t& word_end) {
  const size_t start = road.lowered.find_first_not_of(' ', at);
  if (start == std::string::npos || start == at) return nullptr;
  size_t end = start;
  while (end < road.lowered.size() &&
         absl::ascii_isalpha(static_cast<unsigned char>(road.lowered[end]))) {
    ++end;
  }
  if (end - start < kShortestQualifier || !road.Free(start, end)) return nullptr;
  if (end < road.lowered.size() && road.lowered[end] != ' ' && road.lowered[end] != '?' &&
      road.lowered[end] != '.' && road.lowered[end] != '!' && road.lowered[end] != ',') {
    return nullptr;
  }
  const std::string_view word = std::string_view(road.lowered).substr(start, end - start);
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || !NameHoldsWord(column, word)) continue;
    // The word must name one figure of takings and nothing else of the table.
    if (found != nullptr || column.kind != "number" || column.role == "id" ||
        !MoneyCameIn(column)) {
      return nullptr;
    }
    found = &column;
  }
  if (found != nullptr) word_end = end;
  return found;
}

}  // namespace ks::answer::internal
