// Several values of one column read as one condition ("in Mumbai and Delhi", "rated R or PG")
// must be said as a list. Two values of a column with other words between them ("how many
// deaths were officer-involved shootings") say something else: the first names what is
// counted, the second the rows, and a reading that keeps the rows to either would count both.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `word` is one of the words of a column's name.
bool NameWordOf(std::string_view column_words, std::string_view word) {
  for (size_t at = 0; at <= column_words.size();) {
    size_t end = column_words.find(' ', at);
    if (end == std::string_view::npos) end = column_words.size();
    if (column_words.substr(at, end - at) == word) return true;
    at = end + 1;
  }
  return false;
}

// True when the words between two listed values only join them: "and", "or", commas, "vs",
// "than", a plural ending of the first value, or the column's own name said after each value
// ("Andrew County and Atchison County" under County).
bool OnlyJoins(std::string_view gap, std::string_view column_words) {
  static const absl::flat_hash_set<std::string_view> kJoiners = {
      "and",  "or",     "nor",  "both", "either",   "the",     "a",    "an", "vs",
      "v",    "versus", "than", "to",   "from",     "between", "with", "s",  "es",
      "plus", "as",     "well", "also", "compared", "against", "in",   "at", "of"};
  // The column's name closes the value before it and comes before the word joining the two:
  // said alone between them ("Biscoe (island Dream)") it joins nothing.
  bool named = false;
  bool joined = false;
  size_t at = 0;
  while (at < gap.size()) {
    if (!absl::ascii_isalpha(gap[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < gap.size() && absl::ascii_isalpha(gap[end])) ++end;
    const std::string_view word = gap.substr(at, end - at);
    if (kJoiners.contains(word)) {
      joined = true;
    } else if (!joined && NameWordOf(column_words, word)) {
      named = true;
    } else {
      return false;
    }
    at = end;
  }
  return !named || joined;
}

}  // namespace

bool ValuesOfOneColumnApart(const Road& road) {
  // Two named rows set against each other on a figure stand apart on purpose ("did A score more
  // than B").
  if (road.two_rows_read) return false;
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.from != "user" || (filter.op != "in" && filter.op != "not_in")) continue;
    std::vector<std::pair<size_t, size_t>> spans;
    const std::string column_words = Words(filter.column);
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const std::string lowered = LowerKeepOffsets(value.get<std::string>());
      const size_t at = road.lowered.find(lowered);
      // A value said another way than it is held cannot be placed: no doubt is raised on it.
      if (lowered.empty() || at == std::string::npos ||
          (at > 0 && absl::ascii_isalnum(road.lowered[at - 1]))) {
        return false;
      }
      // The word the value ends in, whole: "deaths" for Death, "Ohio" for OH.
      size_t end = at + lowered.size();
      while (end < road.lowered.size() && absl::ascii_isalpha(road.lowered[end])) ++end;
      spans.emplace_back(at, end);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t index = 1; index < spans.size(); ++index) {
      if (spans[index].first < spans[index - 1].second) continue;
      const std::string_view gap =
          std::string_view(road.lowered)
              .substr(spans[index - 1].second, spans[index].first - spans[index - 1].second);
      if (!OnlyJoins(gap, column_words)) return true;
    }
  }
  return false;
}

}  // namespace ks::answer::internal
