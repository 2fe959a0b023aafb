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

// True when the words between two listed values only join them: "and", "or", commas, "vs",
// "than", a plural ending of the first value.
bool OnlyJoins(std::string_view gap) {
  static const absl::flat_hash_set<std::string_view> kJoiners = {
      "and",  "or",     "nor",  "both", "either",   "the",     "a",    "an", "vs",
      "v",    "versus", "than", "to",   "from",     "between", "with", "s",  "es",
      "plus", "as",     "well", "also", "compared", "against", "in",   "at", "of"};
  size_t at = 0;
  while (at < gap.size()) {
    if (!absl::ascii_isalpha(gap[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < gap.size() && absl::ascii_isalpha(gap[end])) ++end;
    if (!kJoiners.contains(gap.substr(at, end - at))) return false;
    at = end;
  }
  return true;
}

}  // namespace

bool ValuesOfOneColumnApart(const Road& road) {
  // Two named rows set against each other on a figure stand apart on purpose ("did A score more
  // than B").
  if (road.two_rows_read) return false;
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.from != "user" || (filter.op != "in" && filter.op != "not_in")) continue;
    std::vector<std::pair<size_t, size_t>> spans;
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
      if (!OnlyJoins(gap)) return true;
    }
  }
  return false;
}

}  // namespace ks::answer::internal
