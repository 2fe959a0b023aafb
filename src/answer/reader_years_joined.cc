// Two years said with "and" for one figure: "the difference between her standings in 1967 and
// 1976" sets them apart as "in 1967 and in 1976" does, and "the total attendance in 2011 and
// 2012" adds up the rows of both.
#include "answer/reader_years_joined.h"

#include <absl/strings/numbers.h>
#include <absl/time/civil_time.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_either.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Years a question may set against each other; outside them four digits are a code or an amount.
constexpr int kFirstYear = 1800;
constexpr int kLastYear = 2200;

// True when the question asks a gap between the two or a total of them, the only readings
// the second year is joined for.
bool AsksGapOrTotal(const Road& road) {
  static const RE2 kTotal(R"(\b(?:total|combined|altogether|average|avg|mean)\b)");
  return AsksForGap(road) != GapAsked::kNone || RE2::PartialMatch(road.lowered, kTotal);
}

// Where the period's words are written in the question; nullopt when not found.
std::optional<std::pair<size_t, size_t>> WrittenAt(const Road& road, const Period& period) {
  const std::string phrase = AsciiLower(period.phrase);
  const size_t at = phrase.empty() ? std::string::npos : road.lowered.find(phrase);
  if (at == std::string::npos) return std::nullopt;
  return std::pair{at, at + phrase.size()};
}

// The one year number of a table kept by year without a date; null when it has a date, none
// or several.
const VColumn* OnlyYearNumber(const Road& road, const VTable& table) {
  if (DefaultDate(road.vocab, table) != nullptr) return nullptr;
  return OnlyColumnWhere(
      table, [](const VColumn& column) { return column.kind == "number" && YearNumber(column); });
}

// True for a figure the question asks the one total or average of over both years' rows.
bool OneFigureOfBoth(const Road& road, const Measure& measure, const VTable& table) {
  static const RE2 kTotal(R"(\b(?:total|combined|altogether)\b)");
  static const RE2 kAverage(R"(\b(?:average|avg|mean)\b)");
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty()) return false;
  if (measure.agg == "avg") return RE2::PartialMatch(road.lowered, kAverage);
  if (measure.agg == "count") return RE2::PartialMatch(road.lowered, kTotal);
  return measure.agg == "sum" && TotalAsked(road, measure, table);
}

}  // namespace

void ReadYearJoinedByAnd(Road& road) {
  // The bare year right after "and"; a year said as the start of a span ("2012-13") is not one.
  static const RE2 kAndYear(R"(^\s*,?\s*and\s+(\d{4})\b(?:[^-–/\d]|$))");
  std::vector<Found>& periods = road.out.periods;
  const auto said = std::count_if(periods.begin(), periods.end(),
                                  [](const Found& found) { return found.period.has_value(); });
  if (said != 1 || !AsksGapOrTotal(road)) return;
  const auto first = std::find_if(periods.begin(), periods.end(),
                                  [](const Found& found) { return found.period.has_value(); });
  const std::optional<int> year = CalendarYearOf(*first->period);
  if (!year || first->end > road.lowered.size()) return;
  re2::StringPiece rest(road.lowered.data() + first->end, road.lowered.size() - first->end);
  re2::StringPiece digits;
  if (!RE2::PartialMatch(rest, kAndYear, &digits)) return;
  int other = 0;
  if (!absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &other) ||
      other == *year || other < kFirstYear || other > kLastYear) {
    return;
  }
  const size_t at = road.OffsetOf(digits);
  if (!road.Free(at, at + digits.size())) return;
  Found joined{
      .at = at,
      .end = at + digits.size(),
      .period = road.calendar.Make(std::to_string(other), "year", false,
                                   absl::CivilDay(other, 1, 1), absl::CivilDay(other + 1, 1, 1))};
  periods.insert(first + 1, std::move(joined));
}

void ReadTotalOfTwoYears(Road& road, const VTable* table) {
  static const RE2 kAndOnly(R"(^\s*,?\s*and\s+(?:in\s+|during\s+)?$)");
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.period || !choices.compare || !choices.date_column.empty() ||
      choices.top || !choices.groupings.empty() || choices.measures.size() != 1 ||
      !out.shortcut.empty() || AsksForGap(road) != GapAsked::kNone || SaysChange(road)) {
    return;
  }
  const std::optional<int> first = CalendarYearOf(*choices.period);
  const std::optional<int> second = CalendarYearOf(*choices.compare);
  const auto said = std::count_if(out.periods.begin(), out.periods.end(),
                                  [](const Found& found) { return found.period.has_value(); });
  if (!first || !second || *first == *second || said != 2) return;
  const auto first_at = WrittenAt(road, *choices.period);
  const auto second_at = WrittenAt(road, *choices.compare);
  if (!first_at || !second_at) return;
  const auto [left, right] = std::minmax(*first_at, *second_at);
  if (right.first < left.second ||
      !RE2::FullMatch(std::string_view(road.lowered).substr(left.second, right.first - left.second),
                      kAndOnly)) {
    return;
  }
  const VColumn* years = OnlyYearNumber(road, *table);
  if (years == nullptr || !OneFigureOfBoth(road, choices.measures.front(), *table) ||
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return EqualFold(filter.column, years->name); })) {
    return;
  }
  const auto [early, late] = std::minmax(*first, *second);
  choices.filters.push_back(
      Filter{.column = years->name, .op = "in", .values = {early, late}, .from = "user"});
  out.hints.push_back(
      StrCat("the rows of both ", early, " and ", late, " are read on ", years->name));
  choices.period.reset();
  choices.compare.reset();
  out.wants_change = false;
}

}  // namespace ks::answer::internal
