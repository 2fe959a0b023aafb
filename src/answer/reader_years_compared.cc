// Two whole years set against each other on a figure: "how did sales change from 2019 to
// 2021" (the range names the two years compared, the later one read), "revenue in 2021 vs
// 2019", "turnover in 2021 compared with 2019" (the bare year after the comparison word is the
// year compared with).
#include <absl/strings/numbers.h>
#include <absl/time/civil_time.h>
#include <re2/re2.h>

#include <optional>
#include <string>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// Years a question may compare; outside them four digits are a code or an amount.
constexpr int kFirstYear = 1800;
constexpr int kLastYear = 2200;

std::optional<int> YearOf(re2::StringPiece digits) {
  int year = 0;
  if (!absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &year) ||
      year < kFirstYear || year > kLastYear) {
    return std::nullopt;
  }
  return year;
}

Period YearPeriod(const Road& road, int year) {
  return road.calendar.Make(std::to_string(year), "year", false, absl::CivilDay(year, 1, 1),
                            absl::CivilDay(year + 1, 1, 1));
}

}  // namespace

void ReadYearsCompared(Road& road) {
  Choices& choices = road.out.choices;
  if (choices.compare || !choices.period) return;
  // "from 2019 to 2021", "between 2019 and 2021": a change over a range sets its end years apart.
  static const RE2 kRange(R"(\b(?:from|between)\s+(\d{4})\s+(?:to|and|until)\s+(\d{4})\b)");
  re2::StringPiece first;
  re2::StringPiece last;
  if (choices.period->kind == "range" && road.out.wants_change &&
      RE2::PartialMatch(road.lowered, kRange, &first, &last)) {
    const std::optional<int> from = YearOf(first);
    const std::optional<int> to = YearOf(last);
    if (from && to && *from < *to && choices.period->start == std::to_string(*from) + "-01-01" &&
        choices.period->end == std::to_string(*to + 1) + "-01-01") {
      choices.period = YearPeriod(road, *to);
      choices.compare = YearPeriod(road, *from);
      road.out.hints.push_back(
          StrCat("“", choices.period->phrase, "” is compared with ", choices.compare->phrase));
    }
    return;
  }
  // "in 2021 vs 2019": a bare year after the comparison word; "growth in 2021 over 2019" only
  // where a change is asked.
  static const RE2 kAgainst(R"(\b(?:vs\.?|versus|compared\s+(?:with|to)|against)\s+(\d{4})\b)");
  static const RE2 kOver(R"(\bover\s+(\d{4})\b)");
  const std::optional<int> read = CalendarYearOf(*choices.period);
  re2::StringPiece other;
  if (!read || !(RE2::PartialMatch(road.lowered, kAgainst, &other) ||
                 (road.out.wants_change && RE2::PartialMatch(road.lowered, kOver, &other)))) {
    return;
  }
  const size_t at = road.OffsetOf(other);
  const std::optional<int> year = YearOf(other);
  if (!year || *year == *read || !road.Free(at, at + other.size())) return;
  road.Take(at, at + other.size());
  choices.compare = YearPeriod(road, *year);
  road.out.hints.push_back(StrCat("“", choices.period->label, "” is compared with ", *year));
}

}  // namespace ks::answer::internal
