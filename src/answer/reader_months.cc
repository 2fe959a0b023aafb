// A month named without its year ("average temperature in July", "how many hours in December
// had wind above 4") over a table with one date: the rows of that month in every year the data
// spans. Over data of one year that is the month of that year; over several it is the month of
// each, which is what people mean by "in July" of daily weather or hourly normals. Either way
// it is one condition on the month of the date.
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/time/civil_time.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/month_numbers.h"
#include "answer/reader_date_part_of.h"
#include "answer/reader_road.h"
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct MonthSaid {
  size_t start = 0;  // where the preposition before the month begins, else the month
  size_t end = 0;    // where the month's word ends
  int month = 0;
};

bool Letter(char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); }
bool Digit(char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); }

// The words that put a month to a question as the time of what is asked; "may" and "march" are
// read only after one of them, where they cannot be verbs.
constexpr std::string_view kBefore[] = {"in the month of ", "in ", "during ", "for ",
                                        "throughout "};

// The preposition that stands right before `at` ("in "), as the length it takes; 0 when none.
size_t PrepositionBefore(std::string_view text, size_t at) {
  for (const std::string_view before : kBefore) {
    if (at < before.size() || text.substr(at - before.size(), before.size()) != before) continue;
    const size_t start = at - before.size();
    if (start == 0 || !Letter(text[start - 1])) return before.size();
  }
  return 0;
}

// True when a number stands right before or after the month's word ("4 July", "July 4th",
// "July 2010"): it then names a day or a year, which is another reading.
bool NumberBeside(std::string_view text, size_t start, size_t end) {
  size_t after = end;
  while (after < text.size() && (text[after] == ' ' || text[after] == ',')) ++after;
  if (after < text.size() && Digit(text[after])) return true;
  size_t before = start;
  while (before > 0 && text[before - 1] == ' ') --before;
  return before > 0 && Digit(text[before - 1]);
}

// Every free month word of the question put as the time of what is asked: after a
// preposition, or opening the question ("July temperatures"), a full name only there.
std::vector<MonthSaid> MonthsSaid(const Road& road) {
  std::vector<MonthSaid> said;
  const std::string_view text = road.lowered;
  for (const MonthWord& word : MonthWords(text)) {
    const std::string_view name = text.substr(word.start, word.end - word.start);
    const size_t preposition = PrepositionBefore(text, word.start);
    const bool opens =
        text.find_first_not_of(' ') == word.start && name.size() > 3 && name != "march";
    // A month already read as part of a date, a value or a column is not said again.
    if (!road.Free(word.start, word.end) || (preposition == 0 && !opens) ||
        NumberBeside(text, word.start, word.end)) {
      return {};
    }
    said.push_back({word.start - preposition, word.end, word.month});
  }
  return said;
}

}  // namespace

void ReadMonthOfEveryYear(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr) return;
  const VColumn* date = DateOfDatePart(choices, *table);
  if (date == nullptr) return;
  const std::vector<MonthSaid> said = MonthsSaid(road);
  // Two months are a list or a range, which one month of the year does not hold.
  if (said.size() != 1) return;
  const MonthSaid& one = said.front();
  road.Take(one.start, one.end);
  choices.filters.push_back(
      Filter{.column = date->name, .op = "month", .values = {int64_t{one.month}}, .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(one.start, one.end - one.start),
                                  "” keeps the rows of ", date->name,
                                  " in that month of any year"));
}

}  // namespace ks::answer::internal

// Months and days said over a table that keeps them as numbers beside its figures (Month of 1
// to 12, Day of 1 to 31) and has no date: "in July" keeps the rows of month 7, "on June 15" those
// of month 6 and day 15, "in May or August" those of either month.
namespace ks::answer::internal {
namespace {

// A day of the month said right after the month's word ("June 15", "June 15th"), or before it
// ("15 June", "the 15th of June"), as its bytes and number.
struct DayBeside {
  size_t start = 0;
  size_t end = 0;
  int day = 0;
};

// The day said beside the month at [start, end); nullopt when none. A number of more digits
// names a year ("June 1973"), which this reading does not hold: `year_said` is then set.
std::optional<DayBeside> DayOfMonthBeside(const Road& road, size_t start, size_t end,
                                          bool& year_said) {
  static const RE2 kAfter(R"(^\s*(\d+)(?:st|nd|rd|th)?\b)");
  static const RE2 kBefore(R"((?:\bthe\s+)?\b(\d+)(?:st|nd|rd|th)?\s+(?:of\s+)?$)");
  constexpr size_t kMostDayDigits = 2;
  constexpr int kMostDays = 31;
  re2::StringPiece digits;
  const re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end);
  const re2::StringPiece before(road.lowered.data(), start);
  std::optional<DayBeside> found;
  re2::StringPiece whole_before;
  if (RE2::PartialMatch(after, kAfter, &digits)) {
    found = DayBeside{.start = start, .end = road.OffsetOf(digits) + digits.size()};
    // The ordinal's ending belongs to the day.
    while (found->end < road.lowered.size() && Letter(road.lowered[found->end])) ++found->end;
    static const RE2 kYearAfter(R"(^,?\s*\d{3,})");
    if (RE2::PartialMatch(
            re2::StringPiece(road.lowered.data() + found->end, road.lowered.size() - found->end),
            kYearAfter)) {
      year_said = true;
      return std::nullopt;
    }
  } else if (RE2::PartialMatch(before, kBefore, &digits)) {
    size_t from = road.OffsetOf(digits);
    const std::string_view head = std::string_view(road.lowered).substr(0, from);
    if (head.ends_with("the ")) from -= 4;
    found = DayBeside{.start = from, .end = end};
  } else {
    return std::nullopt;
  }
  int day = 0;
  if (digits.size() > kMostDayDigits ||
      !absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &day) || day < 1 ||
      day > kMostDays) {
    year_said = true;
    return std::nullopt;
  }
  found->day = day;
  return found;
}

// The words that may stand between two months of one list ("May or August", "May, June and
// July", "May or in August"), the second month's preposition read with it.
bool ListJoin(std::string_view between) {
  static constexpr std::string_view kJoins[] = {" or ", " and ", ", ", ", and ", ", or ", " nor "};
  return std::find(std::begin(kJoins), std::end(kJoins), between) != std::end(kJoins);
}

struct MonthNumberSaid {
  size_t start = 0;
  size_t end = 0;
  int month = 0;
  std::optional<DayBeside> day;
};

// The months said as the time of what is asked, each with its day; nullopt when a month is
// said in a way this reading does not hold (a year beside it, two months not listed together,
// a range "from May to August").
std::optional<std::vector<MonthNumberSaid>> MonthNumbersSaid(const Road& road) {
  const std::string_view text = road.lowered;
  std::vector<MonthNumberSaid> said;
  for (const MonthWord& word : MonthWords(text)) {
    if (!road.Free(word.start, word.end)) continue;
    const std::string_view name = text.substr(word.start, word.end - word.start);
    size_t preposition = PrepositionBefore(text, word.start);
    const std::string_view head = text.substr(0, word.start);
    const bool on = preposition == 0 && head.ends_with("on ") &&
                    (head.size() == 3 || !Letter(head[head.size() - 4]));
    if (on) preposition = 3;
    const bool listed =
        !said.empty() && ListJoin(text.substr(said.back().end, word.start - said.back().end));
    const bool opens =
        text.find_first_not_of(' ') == word.start && name.size() > 3 && name != "march";
    bool year_said = false;
    std::optional<DayBeside> day = DayOfMonthBeside(road, word.start, word.end, year_said);
    if (year_said) return std::nullopt;
    // "may" and "march" are verbs too, and "on" of a month needs the day to name a time.
    if ((preposition == 0 && !listed && !opens && !day) || (on && !day)) {
      if (name.size() <= 3 || name == "march") continue;
      return std::nullopt;
    }
    MonthNumberSaid one{.start = word.start - preposition, .end = word.end, .month = word.month};
    if (day) {
      one.start = std::min(one.start, day->start);
      one.end = std::max(one.end, day->end);
      one.day = day;
    }
    if (!said.empty() && !listed &&
        !ListJoin(text.substr(said.back().end, one.start - said.back().end))) {
      return std::nullopt;
    }
    said.push_back(one);
  }
  if (said.empty()) return said;
  // "between May and August" is a range, which a list of months does not hold.
  static const RE2 kRange(R"(\b(?:between|from)\s+$)");
  if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), said.front().start), kRange)) {
    return std::nullopt;
  }
  return said;
}

}  // namespace

void ReadMonthNumbers(Road& road, const VTable* table) {
  if (table == nullptr || !table->DateColumns().empty()) return;
  const VColumn* months = MonthNumberColumn(*table);
  if (months == nullptr) return;
  const std::optional<std::vector<MonthNumberSaid>> said = MonthNumbersSaid(road);
  if (!said || said->empty()) return;
  const bool days_said = std::any_of(
      said->begin(), said->end(), [](const MonthNumberSaid& one) { return one.day.has_value(); });
  const VColumn* days = nullptr;
  if (days_said) {
    // A day is read only of one month, on the table's one column of days of the month.
    if (said->size() != 1) return;
    for (const VColumn& column : table->Columns()) {
      if (!HoldsDayOfMonthNumbers(column)) continue;
      if (days != nullptr) return;
      days = &column;
    }
    if (days == nullptr) return;
  }
  std::vector<nlohmann::json> values;
  for (const MonthNumberSaid& one : *said) {
    road.Take(one.start, one.end);
    if (std::find(values.begin(), values.end(), one.month) == values.end()) {
      values.emplace_back(int64_t{one.month});
    }
  }
  Choices& choices = road.out.choices;
  const bool one_month = values.size() == 1;
  const bool two_months = values.size() == 2;
  choices.filters.push_back(Filter{.column = months->name,
                                   .op = one_month ? "=" : "in",
                                   .values = std::move(values),
                                   .from = "user"});
  if (days != nullptr) {
    choices.filters.push_back(Filter{.column = days->name,
                                     .op = "=",
                                     .values = {int64_t{said->front().day->day}},
                                     .from = "user"});
  }
  const size_t start = said->front().start;
  const size_t end = said->back().end;
  // "in May or in August" may offer the two months as the answer ("was it windier ...").
  static const RE2 kOr(R"(^\s*,?\s*or\s+$)");
  if (two_months && said->size() == 2 &&
      RE2::FullMatch(re2::StringPiece(road.lowered.data() + said->front().end,
                                      said->back().start - said->front().end),
                     kOr)) {
    road.months_offered = months->name;
  }
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows of those numbers of ", months->name,
                                  days != nullptr ? StrCat(" and ", days->name) : ""));
}

}  // namespace ks::answer::internal

// A day or a month of one year said ("on July 4, 2000", "on Christmas Day 1995", "in March
// 2001") over a table that keeps its dates as whole numbers in columns of their own (a year, a
// month of 1 to 12 and, for a day, a day of the month) and has no date: the period is one
// condition on each part it fixes. A whole year is read on the year alone by the year reading.
namespace ks::answer::internal {
namespace {

// The day a period's edge "YYYY-MM-DD" names; nullopt for an empty or other edge.
std::optional<absl::CivilDay> DayOfEdge(const std::string& edge) {
  absl::CivilDay day;
  if (edge.size() != 10 || !absl::ParseCivilTime(edge, &day)) return std::nullopt;
  return day;
}

}  // namespace

void ReadPeriodOnDateParts(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.period || choices.period->relative || choices.compare ||
      !choices.date_column.empty() || !table->DateColumns().empty() ||
      DefaultDate(road.vocab, *table) != nullptr) {
    return;
  }
  const Period& period = *choices.period;
  const std::optional<absl::CivilDay> first = DayOfEdge(period.start);
  const std::optional<absl::CivilDay> after = DayOfEdge(period.end);
  if (!first || !after) return;
  const bool one_day = *after == *first + 1;
  const bool one_month =
      first->day() == 1 && *after == absl::CivilDay(absl::CivilMonth(*first) + 1);
  if (!one_day && !one_month) return;
  const VColumn* year = YearNumberColumn(*table);
  const VColumn* month = MonthNumberColumn(*table);
  const VColumn* day = one_day ? DayOfMonthNumberColumn(*table) : nullptr;
  // Without every part the period fixes, the rows of other days or years would be kept too.
  if (year == nullptr || month == nullptr || (one_day && day == nullptr)) return;
  const auto equal = [](const VColumn& column, int64_t value) {
    return Filter{.column = column.name, .op = "=", .values = {value}, .from = "user"};
  };
  choices.filters.push_back(equal(*year, first->year()));
  choices.filters.push_back(equal(*month, first->month()));
  if (day != nullptr) choices.filters.push_back(equal(*day, first->day()));
  road.out.hints.push_back(StrCat("“", period.phrase.empty() ? period.label : period.phrase,
                                  "” is read on ", year->name, ", ", month->name,
                                  day != nullptr ? StrCat(" and ", day->name) : ""));
  choices.period.reset();
}

}  // namespace ks::answer::internal

// "The average births per day" over a table whose rows are days kept in parts (a year, a month
// and a day of the month, no date): each row is already one day, so the grain groups nothing
// and the average of the rows is the average per day. Only an average is read so: a total or a
// count "per day" over such rows would still ask for something else.
namespace ks::answer::internal {

void ReadDayGrainOfDayRows(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || road.grain != "day" || !choices.date_column.empty() ||
      !table->DateColumns().empty() || DefaultDate(road.vocab, *table) != nullptr) {
    return;
  }
  if (YearNumberColumn(*table) == nullptr || MonthNumberColumn(*table) == nullptr ||
      DayOfMonthNumberColumn(*table) == nullptr) {
    return;
  }
  if (choices.measures.size() != 1 || choices.measures.front().agg != "avg" ||
      choices.measures.front().column == "*") {
    return;
  }
  road.out.hints.push_back(
      StrCat("“", road.lowered.substr(road.grain_at, road.grain_end - road.grain_at),
             "” is each row of ", table->ref, ", whose rows are days"));
  road.grain.clear();
  road.out.wants_trend = AsksForTrend(road);
}

}  // namespace ks::answer::internal
