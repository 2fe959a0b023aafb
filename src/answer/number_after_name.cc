/*
 * Reads a number said straight after a matched column name and, separately, turns a stretch of the
 * question into an equality filter. NumberAfterHit leaves the road as it was and reports where the
 * number ends; KeepRowsHolding claims the words and records the filter with its hint.
 */
#include "answer/number_after_name.h"

#include <algorithm>
#include <utility>

#include "base/strings.h"

namespace ks::answer::internal {

std::optional<SaidNumber> NumberAfterHit(const Road& road, const Hit& hit, const re2::RE2& after) {
  static const RE2 kShareAfter(R"(^\s*(?:%|percent\b|per\s+cent\b|\.\d))");
  re2::StringPiece number;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data() + hit.b, road.lowered.size() - hit.b),
                         after, &number)) {
    return std::nullopt;
  }
  const size_t end = road.OffsetOf(number) + number.size();
  const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  // Free covers the span from the hit's end, so filler words between name and number must be
  // unclaimed too. If `after` captures only the 3 of "tree 3.5", the rest starts with ".5" and
  // kShareAfter matches it.
  if (!road.Free(hit.b, end) || RE2::PartialMatch(rest, NotOneValueAfter()) ||
      RE2::PartialMatch(rest, kShareAfter)) {
    return std::nullopt;
  }
  return SaidNumber{.text = std::string_view(number.data(), number.size()), .end = end};
}

bool KeepRowsHolding(Road& road, const VColumn& column, size_t start, size_t end,
                     nlohmann::json value, std::string_view hint_tail) {
  // Tested before anything is taken, so a false answer leaves the road unchanged.
  if (std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                  [&](const Filter& filter) { return filter.column == column.name; })) {
    return false;
  }
  road.Take(start, end);
  road.out.choices.filters.push_back(
      Filter{.column = column.name, .op = "=", .values = {std::move(value)}, .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” ", hint_tail));
  return true;
}

}  // namespace ks::answer::internal
