// "How many tickets in Q1", "compare Q1 and Q2 revenue": a quarter said without its year over a
// table whose dates all fall in one year is that quarter of that year, read as the period a quarter
// said with its year ("Q1 2023") is. Two such quarters are the period and the one it is set
// against. Where the dates span several years, or their years are unknown, the quarter could be of
// any year and is left unread.
#include <absl/time/civil_time.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr int kMonthsPerQuarter = 3;
// More quarters than a period and the one set against it are a list this reading does not hold.
constexpr size_t kMostQuarters = 2;

// The one year every date of the column falls in; nullopt when they span several or the
// source did not measure them.
std::optional<int> YearOfAllDates(const VColumn& date) {
  if (date.kind != "date" || !date.first_year || date.first_year != date.last_year) {
    return std::nullopt;
  }
  return date.first_year;
}

struct QuarterSaid {
  size_t at = 0;
  size_t end = 0;
  int quarter = 0;
};

// Every quarter said as "Q1" to "Q4" with no year beside it; nullopt when one has a year or a
// financial year beside it (the period phrases read those) or stands on words read already.
// "The first quarter" is left to the period phrases: it is as often a quarter of a game.
std::optional<std::vector<QuarterSaid>> QuartersSaid(const Road& road) {
  static const RE2 kQuarter(R"(\b(q([1-4]))\b)");
  static const RE2 kYearAfter(R"(^\s*(?:of\s+|in\s+)?(?:fy|\d{2,4}\b|'\d{2}))");
  static const RE2 kYearBefore(R"((?:\d{4}|fy\S*)\s*-?\s*$)");
  std::vector<QuarterSaid> said;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece whole;
  int quarter = 0;
  while (RE2::FindAndConsume(&rest, kQuarter, &whole, &quarter)) {
    const size_t at = road.OffsetOf(whole);
    const size_t end = at + whole.size();
    const re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end);
    const re2::StringPiece before(road.lowered.data(), at);
    if (RE2::PartialMatch(after, kYearAfter) || RE2::PartialMatch(before, kYearBefore) ||
        !road.Free(at, end)) {
      return std::nullopt;
    }
    said.push_back({.at = at, .end = end, .quarter = quarter});
  }
  return said;
}

}  // namespace

void ReadQuartersOfDatesOfOneYear(Road& road, const VTable* table) {
  Parsed& out = road.out;
  if (table == nullptr || out.choices.period || out.choices.compare) return;
  // Any other period said is read on its own.
  if (std::any_of(out.periods.begin(), out.periods.end(),
                  [](const Found& found) { return found.period || !found.marker.empty(); })) {
    return;
  }
  const VColumn* date = out.choices.date_column.empty() ? DefaultDate(road.vocab, *table)
                                                        : table->Column(out.choices.date_column);
  if (date == nullptr) return;
  const std::optional<int> year = YearOfAllDates(*date);
  if (!year) return;
  const std::optional<std::vector<QuarterSaid>> said = QuartersSaid(road);
  if (!said || said->empty() || said->size() > kMostQuarters) return;
  for (const QuarterSaid& one : *said) {
    const absl::CivilDay start(*year, kMonthsPerQuarter * one.quarter - 2, 1);
    const std::string_view phrase = road.question.substr(one.at, one.end - one.at);
    Found found{.at = one.at, .end = one.end};
    found.period = road.calendar.Make(phrase, "quarter", false, start,
                                      absl::CivilDay(absl::CivilMonth(start) + kMonthsPerQuarter));
    road.Take(one.at, one.end);
    out.hints.push_back(StrCat("“", phrase, "” is read as Q", one.quarter, " ", *year,
                               ", the one year the dates of ", date->name, " fall in"));
    out.periods.push_back(std::move(found));
  }
  if (out.choices.date_column.empty()) {
    out.choices.date_column = date->name;
    out.choices.date_column_from = "default";
  }
}

}  // namespace ks::answer::internal
