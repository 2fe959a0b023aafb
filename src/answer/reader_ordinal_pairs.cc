#include "answer/reader_ordinal_pairs.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "answer/ascii.h"
#include "answer/ordinal_words.h"
#include "answer/reader_standings.h"

namespace ks::answer::internal {
namespace {

// Two ordinals joined by "and" or "or", perhaps each with its place word: "second and third",
// "2nd place or the 3rd".
const RE2& JoinedOrdinals() {
  static const RE2 kPattern(
      R"(\b(first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|)"
      R"(\d{1,3}(?:st|nd|rd|th))(?:\s+(?:place|position|rank|spot))?\s*,?\s+(?:and|or|&)\s+)"
      R"((?:the\s+)?(first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|)"
      R"(twelfth|\d{1,3}(?:st|nd|rd|th))\b)");
  return kPattern;
}

// True for a condition the question set on one place of a column counting places.
bool OnOnePlace(const Filter& filter, const VTable& table, int64_t place) {
  const VColumn* column = table.Column(filter.column);
  return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
         filter.values.front().is_number_integer() &&
         filter.values.front().get<int64_t>() == place && column != nullptr &&
         CountsPlaces(*column);
}

// The index of the one condition on `place`; nullopt when none or several.
std::optional<size_t> ConditionOn(const std::vector<Filter>& filters, const VTable& table,
                                  int64_t place) {
  std::optional<size_t> found;
  for (size_t i = 0; i < filters.size(); ++i) {
    if (!OnOnePlace(filters[i], table, place)) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

// The two conditions the question set on places of one column, each said as an ordinal ("did
// the 2nd rank have more staff than the 3rd rank"), in the order said; nullopt unless there are
// exactly two.
std::optional<std::pair<size_t, size_t>> TwoOrdinalConditions(const Road& road,
                                                              const VTable& table) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  std::vector<std::pair<size_t, size_t>> said;  // where each is written, and its index
  for (size_t i = 0; i < filters.size(); ++i) {
    const Filter& filter = filters[i];
    if (filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_number_integer()) {
      continue;
    }
    const int64_t place = filter.values.front().get<int64_t>();
    const auto at = OrdinalWrittenAt(road.lowered, place);
    if (!OnOnePlace(filter, table, place) || !at) continue;
    said.emplace_back(at->first, i);
  }
  if (said.size() != 2 || said[0].first == said[1].first ||
      !EqualFold(filters[said[0].second].column, filters[said[1].second].column)) {
    return std::nullopt;
  }
  std::sort(said.begin(), said.end());
  return std::pair{said[0].second, said[1].second};
}

// Joins the two conditions `first` and `second` (in the order said) into one on both places.
OrdinalPair JoinConditions(Road& road, size_t first, size_t second,
                           std::pair<size_t, size_t> joined) {
  std::vector<Filter>& filters = road.out.choices.filters;
  OrdinalPair pair{.filters_before = filters, .joined = joined};
  const nlohmann::json first_place = filters[first].values.front();
  Filter& both = filters[second];
  both.op = "in";
  both.values = {first_place, both.values.front()};
  filters.erase(filters.begin() + static_cast<std::ptrdiff_t>(first));
  return pair;
}

}  // namespace

std::optional<OrdinalPair> JoinOrdinalPlaces(Road& road, const VTable* table) {
  if (table == nullptr || road.two_rows_read) return std::nullopt;
  if (const auto both = TwoOrdinalConditions(road, *table)) {
    return JoinConditions(road, both->first, both->second, {0, 0});
  }
  re2::StringPiece first, second;
  if (!RE2::PartialMatch(road.lowered, JoinedOrdinals(), &first, &second)) return std::nullopt;
  const int64_t first_place = OrdinalPlace(std::string_view(first.data(), first.size()));
  const int64_t second_place = OrdinalPlace(std::string_view(second.data(), second.size()));
  if (first_place == 0 || second_place == 0 || first_place == second_place) return std::nullopt;
  // The place after the joining word was read beside its column; the one before is left over.
  const std::optional<size_t> on_second =
      ConditionOn(road.out.choices.filters, *table, second_place);
  const size_t first_at = road.OffsetOf(first);
  const size_t second_at = road.OffsetOf(second);
  if (!on_second || road.Free(second_at, second_at + second.size()) ||
      !road.Free(first_at, first_at + first.size())) {
    return std::nullopt;
  }
  std::vector<Filter>& filters = road.out.choices.filters;
  OrdinalPair joined{.filters_before = filters, .joined = {first_at, first_at + first.size()}};
  Filter& pair = filters[*on_second];
  pair.op = "in";
  pair.values = {first_place, second_place};
  return joined;
}

void SettleOrdinalPair(Road& road, const std::optional<OrdinalPair>& joined) {
  if (!joined) return;
  if (!road.two_rows_read) {
    road.out.choices.filters = joined->filters_before;
    return;
  }
  const auto [start, end] = joined->joined;
  if (start < end && road.Free(start, end)) road.Take(start, end);
}

}  // namespace ks::answer::internal
