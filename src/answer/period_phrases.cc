#include "answer/period_phrases.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>
#include <absl/strings/strip.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "answer/number_words.h"
#include "base/ascii.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// The texts of one match: [0] the whole match trimmed, then each group ("" when it took no
// part).
using Groups = std::vector<std::string>;
using Handler = std::function<bool(const Calendar&, const Groups&, Found&)>;

struct PhrasePattern {
  std::unique_ptr<RE2> re;
  Handler handle;
};

constexpr int kDaysPerWeek = 7;
constexpr int kMonthsPerQuarter = 3;
constexpr int kMonthsPerYear = 12;
constexpr int kLatestYear = 2100;
constexpr int kEarliestNamedYear = 1800;
constexpr int kYearsPerDecade = 10;
constexpr int kYearsPerCentury = 100;
// The centuries read from "the 1000s" to "the 1800s"; "the 1900s" may be a decade.
constexpr int kEarliestCenturySaid = 1000;
constexpr int kLastCenturySaid = 1900;

// Lower case with every run of inner white space made one space ("up  to" -> "up to").
std::string LowerWords(std::string_view text) {
  return absl::StrJoin(
      absl::StrSplit(AsciiLower(text), absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty()), " ");
}

absl::CivilDay MondayOf(absl::CivilDay day) {
  int since_monday = 0;
  switch (absl::GetWeekday(day)) {
    case absl::Weekday::monday:
      since_monday = 0;
      break;
    case absl::Weekday::tuesday:
      since_monday = 1;
      break;
    case absl::Weekday::wednesday:
      since_monday = 2;
      break;
    case absl::Weekday::thursday:
      since_monday = 3;
      break;
    case absl::Weekday::friday:
      since_monday = 4;
      break;
    case absl::Weekday::saturday:
      since_monday = 5;
      break;
    case absl::Weekday::sunday:
      since_monday = 6;
      break;
  }
  return day - since_monday;
}

absl::CivilDay MonthStart(absl::CivilDay day) { return absl::CivilDay(absl::CivilMonth(day)); }
absl::CivilDay AddMonths(absl::CivilDay first_of_month, int months) {
  return absl::CivilDay(absl::CivilMonth(first_of_month) + months);
}

int ToInt(const std::string& digits) {
  int value = 0;
  return absl::SimpleAtoi(digits, &value) ? value : 0;
}

// ---- handlers, in table order ----

bool DateRange(const Calendar& cal, const Groups& g, Found& found) {
  const auto first = ParseDate(g[1], cal.region);
  const auto second = ParseDate(g[2], cal.region);
  if (!first || !second || *second < *first) return false;
  found.period = cal.Make(g[0], "range", false, *first, *second + 1);
  return true;
}

bool MonthRange(const Calendar& cal, const Groups& g, Found& found) {
  const auto first = ParseMonthYear(g[1]);
  const auto second = ParseMonthYear(g[2]);
  if (!first || !second || *second < *first) return false;
  found.period = cal.Make(g[0], "range", false, *first, AddMonths(*second, 1));
  return true;
}

bool MonthToMonthYear(const Calendar& cal, const Groups& g, Found& found) {
  const auto last = ParseMonthYear(g[2]);
  const auto first_month = MonthNumber(g[1]);
  if (!last || !first_month) return false;
  absl::CivilMonth first(last->year(), *first_month);
  if (first > absl::CivilMonth(*last)) first -= kMonthsPerYear;
  found.period = cal.Make(g[0], "range", false, absl::CivilDay(first), AddMonths(*last, 1));
  return true;
}

bool FinancialQuarter(const Calendar& cal, const Groups& g, Found& found) {
  const auto fy = cal.FYStartYear(g[2], g[3]);
  if (!fy) return false;
  const DayRange range = cal.QuarterRange(*fy, ToInt(g[1]));
  found.period = cal.Make(g[0], "quarter", false, range.start, range.end);
  return true;
}

bool FinancialYear(const Calendar& cal, const Groups& g, Found& found) {
  const auto fy = cal.FYStartYear(g[1], g[2]);
  if (!fy) return false;
  const DayRange range = cal.FYRange(*fy);
  found.period = cal.Make(g[0], "fy", false, range.start, range.end);
  return true;
}

bool YearPair(const Calendar& cal, const Groups& g, Found& found) {
  const int first = ToInt(g[2]);
  // A day after the pair ("2011-12-05") makes a date.
  if (!g[4].empty() || ToInt(g[3]) != (first + 1) % 100) return false;
  // "the 2009-10 season", "season 2009-10" names a season of play, whose months are its own
  // (August to May, October to June), not a financial year: the pair is left unread.
  if (!g[1].empty() || !g[5].empty()) {
    found.note = absl::StrCat("“", g[0], "” names a season, not a financial year");
    return true;
  }
  const DayRange range = cal.FYRange(first);
  found.period = cal.Make(g[0], "fy", false, range.start, range.end);
  return true;
}

// A year said as one ("in 1985", "from 1990 to 2000", "in the 1970s"), which may lie long
// before the data of a sales table: a table of winners or censuses goes back further.
bool NamedYear(int year) { return year >= kEarliestNamedYear && year <= kLatestYear; }

// "in 2001-01", "for 1990-01": a month written as in ISO dates. A day after it ("2001-01-05")
// makes a date, and a second part that is the next year ("2011-12") stays a financial year.
bool IsoMonth(const Calendar& cal, const Groups& g, Found& found) {
  const int year = ToInt(g[1]);
  const int month = ToInt(g[2]);
  if (!g[3].empty() || month == (year + 1) % 100 || !NamedYear(year)) return false;
  const absl::CivilDay start(year, month, 1);
  found.period = cal.Make(g[0], "month", false, start, AddMonths(start, 1));
  return true;
}

bool CalendarQuarter(const Calendar& cal, const Groups& g, Found& found) {
  const bool quarter_first = !g[1].empty();
  const int quarter = ToInt(quarter_first ? g[1] : g[4]);
  const int year = ToInt(quarter_first ? g[2] : g[3]);
  const absl::CivilDay start(year, kMonthsPerQuarter * quarter - 2, 1);
  found.period = cal.Make(g[0], "quarter", false, start, AddMonths(start, kMonthsPerQuarter));
  return true;
}

// "the first quarter of 2023", "3rd quarter 2019": the quarter of that calendar year.
bool OrdinalQuarter(const Calendar& cal, const Groups& g, Found& found) {
  static constexpr std::pair<std::string_view, int> kOrdinals[] = {
      {"first", 1}, {"1st", 1}, {"second", 2}, {"2nd", 2},
      {"third", 3}, {"3rd", 3}, {"fourth", 4}, {"4th", 4}};
  const std::string ordinal = AsciiLower(g[1]);
  for (const auto& [word, quarter] : kOrdinals) {
    if (ordinal != word) continue;
    const absl::CivilDay start(ToInt(g[2]), kMonthsPerQuarter * quarter - 2, 1);
    found.period = cal.Make(g[0], "quarter", false, start, AddMonths(start, kMonthsPerQuarter));
    return true;
  }
  return false;
}

bool CalendarYear(const Calendar& cal, const Groups& g, Found& found) {
  const int year = ToInt(g[1].empty() ? g[2] : g[1]);
  found.period =
      cal.Make(g[0], "year", false, absl::CivilDay(year, 1, 1), absl::CivilDay(year + 1, 1, 1));
  return true;
}

// The side of a stretch of time a bound word keeps: "before", "prior to" and "earlier than"
// keep what ends where the stretch begins; "after" and "later than" what begins where it ends;
// "since" (and "from" before a day) what begins with it; "until", "till", "up to" and
// "through" what ends with it, the stretch taken in.
enum class Bound { kNone, kBefore, kAfter, kSince, kUntil };

Bound BoundOf(const std::string& word) {
  if (word == "before" || word == "prior to" || word == "earlier than") return Bound::kBefore;
  if (word == "after" || word == "later than") return Bound::kAfter;
  if (word == "since") return Bound::kSince;
  if (word == "until" || word == "till" || word == "up to" || word == "through") {
    return Bound::kUntil;
  }
  return Bound::kNone;
}

// The open range a bound word makes of the stretch [start, end).
bool BoundRange(const Calendar& cal, const std::string& phrase, Bound bound, absl::CivilDay start,
                absl::CivilDay end, Found& found) {
  switch (bound) {
    case Bound::kBefore:
      found.period = cal.Make(phrase, "range", false, std::nullopt, start);
      return true;
    case Bound::kAfter:
      found.period = cal.Make(phrase, "range", false, end, std::nullopt);
      return true;
    case Bound::kSince:
      found.period = cal.Make(phrase, "range", false, start, std::nullopt);
      return true;
    case Bound::kUntil:
      found.period = cal.Make(phrase, "range", false, std::nullopt, end);
      return true;
    case Bound::kNone:
      break;
  }
  return false;
}

bool DateWithWord(const Calendar& cal, const Groups& g, Found& found) {
  const auto day = ParseDate(g[2], cal.region);
  if (!day) return false;
  const std::string word = LowerWords(g[1]);
  if (word == "on") {
    found.period = cal.Make(g[0], "day", false, *day, *day + 1);
  } else if (word == "from") {
    found.period = cal.Make(g[0], "range", false, *day, std::nullopt);
  } else if (const Bound bound = BoundOf(word); bound != Bound::kNone) {
    return BoundRange(cal, g[0], bound, *day, *day + 1, found);
  } else {  // "by", "as of", "as at", "at": a point in time
    found.as_of = true;
    found.period = cal.Make(g[0], "day", false, *day, *day + 1);
  }
  return true;
}

bool SingleDate(const Calendar& cal, const Groups& g, Found& found) {
  const auto day = ParseDate(g[1], cal.region);
  if (!day) return false;
  found.period = cal.Make(g[0], "day", false, *day, *day + 1);
  return true;
}

// "on christmas day 2013", "new year's eve of 1999": a feast kept on the same date every year
// is that day of the year said. Feasts that move (Easter) or differ by country are left alone,
// and "christmas" alone may be the season.
bool FixedFeastDay(const Calendar& cal, const Groups& g, Found& found) {
  static constexpr std::pair<std::string_view, std::pair<int, int>> kFeasts[] = {
      {"christmas eve", {12, 24}}, {"christmas", {12, 25}},    {"boxing", {12, 26}},
      {"new year eve", {12, 31}},  {"new year", {1, 1}},       {"valentine", {2, 14}},
      {"halloween", {10, 31}},     {"fourth of july", {7, 4}}, {"4th of july", {7, 4}}};
  std::string feast = LowerWords(g[1]);
  // "new year's day" and "valentine's day" are named by their feast.
  feast = absl::StrReplaceAll(
      feast, {{"'s", ""}, {"’s", ""}, {"years ", "year "}, {"valentines ", "valentine "}});
  if (feast.ends_with(" day")) feast.resize(feast.size() - 4);
  if (feast.ends_with(" eve") && feast != "christmas eve" && feast != "new year eve") return false;
  const int year = ToInt(g[2]);
  if (!NamedYear(year)) return false;
  for (const auto& [name, month_day] : kFeasts) {
    if (feast != name) continue;
    const absl::CivilDay day(year, month_day.first, month_day.second);
    found.period = cal.Make(g[0], "day", false, day, day + 1);
    return true;
  }
  return false;
}

// "before september 2004" ends where September 2004 begins; "after september 2004" begins with
// October; "since" begins with the month and "until" takes it in.
bool MonthWithWord(const Calendar& cal, const Groups& g, Found& found) {
  const auto month = ParseMonthYear(g[2]);
  if (!month) return false;
  return BoundRange(cal, g[0], BoundOf(LowerWords(g[1])), *month, AddMonths(*month, 1), found);
}

// "after the september 2004 race", "before the 12 may 2011 final": the bound word binds a thing
// of that date, not the date, and "by september 2004" leaves open whether the month is kept.
// The phrase is found so that no later pattern reads the month or day alone, and is left unread.
bool UnreadBound(const Calendar&, const Groups& g, Found& found) {
  found.note = absl::StrCat("“", g[0], "” may bound a thing of that date rather than the dates");
  return true;
}

bool SingleMonth(const Calendar& cal, const Groups& g, Found& found) {
  const auto month = ParseMonthYear(g[0]);
  if (!month) return false;
  found.period = cal.Make(g[0], "month", false, *month, AddMonths(*month, 1));
  return true;
}

// "in 2004", "during 1985", "of 1999": the calendar year. A financial year is read only where
// the question says so ("FY 2004", "fiscal year 2004").
bool YearAfterWord(const Calendar& cal, const Groups& g, Found& found) {
  const int year = ToInt(g[1]);
  if (!NamedYear(year)) return false;
  found.period =
      cal.Make(g[0], "year", false, absl::CivilDay(year, 1, 1), absl::CivilDay(year + 1, 1, 1));
  return true;
}

bool YearRange(const Calendar& cal, const Groups& g, Found& found) {
  const int first = ToInt(g[1]);
  const int last = ToInt(g[2]);
  if (!NamedYear(first) || !NamedYear(last) || last < first) return false;
  found.period =
      cal.Make(g[0], "range", false, absl::CivilDay(first, 1, 1), absl::CivilDay(last + 1, 1, 1));
  return true;
}

// "2002-2011", "from 1998–2004": whole years joined by a dash. Two years in a row ("2024-2025")
// may name a financial year as well, and are left unread.
bool YearDashRange(const Calendar& cal, const Groups& g, Found& found) {
  if (ToInt(g[2]) <= ToInt(g[1]) + 1) return false;
  return YearRange(cal, g, found);
}

// "before 1980" ends where 1980 begins; "after 2001" begins with 2002; "since 2003" and
// "from 2003 on" begin with 2003; "until 1999" and "up to 1999" take 1999 in.
bool YearWithWord(const Calendar& cal, const Groups& g, Found& found) {
  const int year = ToInt(g[2]);
  // "after 1998-99" names a season, not a year.
  if (!NamedYear(year) || !g[3].empty()) return false;
  return BoundRange(cal, g[0], BoundOf(LowerWords(g[1])), absl::CivilDay(year, 1, 1),
                    absl::CivilDay(year + 1, 1, 1), found);
}

// "the 1990s", "1980s": the ten years of a decade. "The 1800s" and "the 1700s" are the hundred
// years of a century, as people say them; "the 1900s" is said of the century and of its first
// decade alike and is left unread, and "the 2000s" is the decade.
// The years of a decade or century said by its first year, as Decade reads them; nullopt for
// "the 1900s" and for years no one names so.
std::optional<int> DecadeYears(int first) {
  if (first % kYearsPerDecade != 0) return std::nullopt;
  if (first % kYearsPerCentury == 0 && first < kLastCenturySaid) {
    if (first < kEarliestCenturySaid) return std::nullopt;
    return kYearsPerCentury;
  }
  if (first == kLastCenturySaid || !NamedYear(first)) return std::nullopt;
  return kYearsPerDecade;
}

bool Decade(const Calendar& cal, const Groups& g, Found& found) {
  const int first = ToInt(g[1]);
  const std::optional<int> years = DecadeYears(first);
  if (!years) return false;
  found.period = cal.Make(g[0], "range", false, absl::CivilDay(first, 1, 1),
                          absl::CivilDay(first + *years, 1, 1));
  return true;
}

// "in or before 1999" takes 1999 in, as "until 1999" does; "in or after 2000" begins with 2000.
bool YearOrBeyond(const Calendar& cal, const Groups& g, Found& found) {
  const bool first_way = !g[1].empty();
  const int year = ToInt(first_way ? g[2] : g[4]);
  if (!NamedYear(year)) return false;
  const Bound bound = BoundOf(LowerWords(first_way ? g[1] : g[3]));
  if (bound != Bound::kBefore && bound != Bound::kAfter) return false;
  return BoundRange(cal, g[0], bound == Bound::kBefore ? Bound::kUntil : Bound::kSince,
                    absl::CivilDay(year, 1, 1), absl::CivilDay(year + 1, 1, 1), found);
}

// "before the 2000s" ends where the decade begins, "after the 1990s" begins where it ends and
// "since the 1990s" with it: the bound word keeps one side of the decade, not the decade.
bool DecadeWithWord(const Calendar& cal, const Groups& g, Found& found) {
  const int first = ToInt(g[2]);
  const std::optional<int> years = DecadeYears(first);
  if (!years) return false;
  return BoundRange(cal, g[0], BoundOf(LowerWords(g[1])), absl::CivilDay(first, 1, 1),
                    absl::CivilDay(first + *years, 1, 1), found);
}

// "in 2000 and after", "2000 or later", "from 2003 onwards" begin with the year; "1999 and
// before", "1999 or earlier" end with it.
bool YearAndBeyond(const Calendar& cal, const Groups& g, Found& found) {
  // The three ways of saying it each have their own year and side.
  size_t at = 1;
  while (at + 2 < g.size() && g[at].empty()) at += 2;
  const int year = ToInt(g[at]);
  if (!NamedYear(year)) return false;
  const std::string side = LowerWords(g[at + 1]);
  const bool back = side == "before" || side == "earlier" || side == "prior";
  return BoundRange(cal, g[0], back ? Bound::kUntil : Bound::kSince, absl::CivilDay(year, 1, 1),
                    absl::CivilDay(year + 1, 1, 1), found);
}

Handler Marker(std::string marker) {
  return [marker](const Calendar&, const Groups&, Found& found) {
    found.marker = marker;
    return true;
  };
}

bool ThisFinancialYear(const Calendar& cal, const Groups& g, Found& found) {
  const absl::CivilDay today = cal.Today();
  const DayRange year = cal.FYRange(cal.FYOf(today));
  const std::string lower = AsciiLower(g[0]);
  if (g[1].empty() && !absl::StrContains(lower, "date") && !absl::EndsWith(lower, "td")) {
    found.period = cal.Make(g[0], "fy", true, year.start, year.end);
  } else {
    found.period = cal.Make("this FY so far", "to_date", true, year.start, today + 1);
  }
  return true;
}

bool LastFinancialYear(const Calendar& cal, const Groups& g, Found& found) {
  const DayRange year = cal.FYRange(cal.FYOf(cal.Today()) - 1);
  found.period = cal.Make(g[0], "fy", true, year.start, year.end);
  return true;
}

bool Rolling(const Calendar& cal, const Groups& g, Found& found) {
  int count = 0;
  if (!absl::SimpleAtoi(g[1], &count)) {
    count = CardinalWordValue(AsciiLower(g[1])).value_or(0);
  }
  if (count < 1) return false;
  std::string unit = AsciiLower(g[2]);
  if (unit.ends_with('s')) unit.pop_back();
  const absl::CivilDay today = cal.Today();
  absl::CivilDay start, end;
  if (unit == "day") {
    end = today;
    start = today - count;
  } else if (unit == "week") {
    end = MondayOf(today);
    start = end - kDaysPerWeek * count;
  } else if (unit == "month") {
    end = MonthStart(today);
    start = AddMonths(end, -count);
  } else if (unit == "quarter") {
    const Quarter quarter = cal.QuarterOf(today);
    end = cal.QuarterRange(quarter.fy, quarter.quarter).start;
    start = AddMonths(end, -kMonthsPerQuarter * count);
  } else {  // year
    end = cal.FYRange(cal.FYOf(today)).start;
    start = AddMonths(end, -kMonthsPerYear * count);
  }
  found.period = cal.Make(AsciiLower(g[0]), "rolling_" + unit, true, start, end);
  return true;
}

bool ThisOrLastUnit(const Calendar& cal, const Groups& g, Found& found) {
  const std::string phrase = AsciiLower(g[0]);
  bool current = true;
  bool to_date = false;
  std::string unit;
  if (phrase == "mtd" || phrase == "qtd") {
    unit = phrase == "mtd" ? "month" : "quarter";
    to_date = true;
  } else {
    const std::string which = AsciiLower(g[1]);
    current = which == "this" || which == "current";
    to_date = !g[3].empty();
    unit = LowerWords(g[2]);
  }
  const absl::CivilDay today = cal.Today();
  absl::CivilDay start, end;
  std::string kind = unit;
  if (unit == "week") {
    start = MondayOf(today) - (current ? 0 : kDaysPerWeek);
    end = start + kDaysPerWeek;
  } else if (unit == "month") {
    start = AddMonths(MonthStart(today), current ? 0 : -1);
    end = AddMonths(start, 1);
  } else if (unit == "quarter") {
    const Quarter quarter = cal.QuarterOf(today);
    start = AddMonths(cal.QuarterRange(quarter.fy, quarter.quarter).start,
                      current ? 0 : -kMonthsPerQuarter);
    end = AddMonths(start, kMonthsPerQuarter);
  } else if (unit == "calendar year" || cal.FYStart() == 1) {
    kind = "year";
    start = absl::CivilDay(today.year() - (current ? 0 : 1), 1, 1);
    end = AddMonths(start, kMonthsPerYear);
  } else {
    kind = "fy";
    const int fy = cal.FYOf(today) - (current ? 0 : 1);
    const DayRange year = cal.FYRange(fy);
    start = year.start;
    end = year.end;
    found.note =
        absl::StrFormat("“%s” read as the financial year (%s); tap to use the calendar year",
                        phrase, cal.FYLabel(fy));
  }
  if (current && to_date) {
    end = today + 1;
    kind = "to_date";
  }
  found.period = cal.Make(phrase, kind, true, start, end);
  return true;
}

bool TodayOrYesterday(const Calendar& cal, const Groups& g, Found& found) {
  const std::string phrase = AsciiLower(g[0]);
  const absl::CivilDay day = cal.Today() - (phrase == "yesterday" ? 1 : 0);
  found.period = cal.Make(phrase, "day", true, day, day + 1);
  return true;
}

bool AllDates(const Calendar&, const Groups& g, Found& found) {
  Period period;
  period.phrase = AsciiLower(g[0]);
  period.label = "All dates";
  period.kind = "all";
  period.from = "user";
  found.period = std::move(period);
  return true;
}

// The words BoundOf reads, as a pattern without groups.
constexpr char kBoundWords[] =
    R"((?:before|prior\s+to|earlier\s+than|after|later\s+than|since|until|till|up\s+to|through))";

std::vector<PhrasePattern> BuildPatterns() {
  const std::string month = kMonthPattern;
  // A day written in words may say its weekday first ("Friday, 5 June 2009") and "of" before
  // its month ("the 5th of June 2009").
  const std::string date = absl::StrReplaceAll(
      R"((?:(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday),?\s+)?(?:\d{1,2}(?:st|nd|rd|th)?(?:[\s-]+|\s+of\s+)(?:@MONTH@)\.?[\s,-]+\d{4}|(?:@MONTH@)\.?\s+\d{1,2}(?:st|nd|rd|th)?,?\s+\d{4})|\d{4}-\d{2}-\d{2}|\d{4}/\d{1,2}/\d{1,2}|\d{1,2}/\d{1,2}/\d{4})",
      {{"@MONTH@", month}});
  // Two digits after a month are its year only when marked so ("Jan '19", "Jan-19") or when no
  // day could be meant ("May 45"): "April 30" is a day of April, not April 2030.
  // "September of 2012", "sept. of 2012": the month of that year too.
  const std::string month_year =
      "(?:" + month +
      R"()\.?(?:\s+of\s+\d{4}|[\s,'’-]*\d{4}|\s*['’-]\s*\d{2}|[\s,]+(?:3[2-9]|[4-9]\d))\b)";
  // A closing "inclusive" only confirms that both ends are kept, as they are.
  const std::vector<std::pair<std::string, Handler>> rows = {
      {R"((?:from|between)\s+((?:@DATE@))\s+(?:to|and|till|until|through|-|–)\s+((?:@DATE@))(?:,?\s+\(?(?:both\s+)?inclusive\)?)?)",
       DateRange},
      {R"(((?:@DATE@))\s+(?:to|till|until|through|-|–)\s+((?:@DATE@)))", DateRange},
      {R"((?:from|between)?\s*(@MONTHYEAR@)\s+(?:to|and|till|until|through|-|–)\s+(@MONTHYEAR@))",
       MonthRange},
      {R"((?:from|between)\s+(@MONTH@)\.?\s+(?:to|and|till|through|-|–)\s+(@MONTHYEAR@))",
       MonthToMonthYear},
      {R"(q([1-4])\s*(?:of\s+)?(?:fy|financial\s+year|f\.y\.)\s*'?(\d{4}|\d{2})(?:\s*[-–/]\s*(\d{4}|\d{2}))?)",
       FinancialQuarter},
      {R"((?:fy|financial\s+year|fiscal\s+year|f\.y\.)\s*'?(\d{4}|\d{2})(?:\s*[-–/]\s*(\d{4}|\d{2}))?\b)",
       FinancialYear},
      {R"((?:from|between|in|during)?\s*((?:1[89]|20)\d{2})\s*[-–]\s*((?:1[89]|20)\d{2})\b)",
       YearDashRange},
      {R"(\b((?:1[89]|20)\d{2})-(0[1-9]|1[0-2])(-\d+)?\b)", IsoMonth},
      {R"((seasons?\s+)?(20\d{2})\s*[-–]\s*(\d{2})(-\d+)?\b(\s+seasons?\b)?)", YearPair},
      {R"(q([1-4])\s*(?:of\s+)?(\d{4})|(\d{4})\s*-?\s*q([1-4]))", CalendarQuarter},
      {R"((first|second|third|fourth|1st|2nd|3rd|4th)\s+quarter\s+(?:of\s+|in\s+)?((?:1[89]|20)\d{2})\b)",
       OrdinalQuarter},
      {R"((?:calendar\s+year|cy)\s*(\d{4})|(\d{4})\s+calendar\s+year)", CalendarYear},
      {R"((?:@BOUND@|by)\s+the\s+(?:@DATE@|@MONTHYEAR@)|by\s+@MONTHYEAR@)", UnreadBound},
      {R"((from|@BOUND@|by|as\s+of|as\s+at|at|on)\s+((?:@DATE@)))", DateWithWord},
      {R"((@BOUND@)\s+(@MONTHYEAR@))", MonthWithWord},
      {R"(((?:@DATE@)))", SingleDate},
      {R"((?:on\s+)?(?:the\s+)?(christmas\s+(?:day|eve)|boxing\s+day|new\s+years?(?:['’]s)?\s+(?:day|eve)|valentines?(?:['’]s)?\s+day|halloween|(?:fourth|4th)\s+of\s+july)(?:\s+of|\s+in|,)?\s+(\d{4})\b)",
       FixedFeastDay},
      {R"((?:(?:in|from)\s+)?(?:the\s+year\s+)?(\d{4})\s+(?:and|or)\s+(after|later|beyond|before|earlier|prior)\b|(?:from\s+)?(\d{4})\s+(onwards?|forwards?)\b|from\s+(\d{4})\s+(on)\b)",
       YearAndBeyond},
      {R"((@BOUND@)\s+(?:the\s+)?(\d{3}0)'?s\b)", DecadeWithWord},
      {R"(in\s+or\s+(before|after|prior\s+to|earlier\s+than|later\s+than)\s+(?:the\s+year\s+)?(\d{4})\b|(before|after|prior\s+to)\s+or\s+in\s+(?:the\s+year\s+)?(\d{4})\b)",
       YearOrBeyond},
      // "1996 through 2004" takes both years in without a "from": "through" alone says so.
      {R"((?:(?:in|during)\s+)?(?:the\s+(?:period|years?)\s+)?(\d{4})\s+(?:through|thru)\s+(\d{4})\b)",
       YearRange},
      {R"((?:from|between)\s+(?:the\s+years?\s+)?(\d{4})\s+(?:to|and|till|until|through|-|–)\s+(\d{4})\b(?:,?\s+\(?(?:both\s+)?inclusive\)?)?)",
       YearRange},
      {R"((@BOUND@)\s+(?:the\s+year\s+)?(\d{4})\b(\s*[-–/]\s*\d)?)", YearWithWord},
      {R"((?:the\s+)?(\d{3}0)'?s\b)", Decade},
      {R"(@MONTHYEAR@)", SingleMonth},
      {R"((?:in|during|for|of|year)\s+(\d{4})\b)", YearAfterWord},
      {R"(same\s+(?:period|quarter|month|week|time|fy|financial\s+year)\s+(?:last|a|the\s+previous|previous|of\s+the\s+previous|of\s+last)\s+(?:fy|financial\s+)?year|year[\s-]+on[\s-]+year|year[\s-]+over[\s-]+year|yoy)",
       Marker("same_period_last_year")},
      {R"((?:the\s+)?previous\s+period|(?:month|quarter)[\s-]+(?:on|over)[\s-]+(?:month|quarter)|mom\b|qoq|period\s+before)",
       Marker("previous_period")},
      {R"((?:this|current|the\s+current)\s+(?:fy|financial\s+year|fiscal\s+year)(\s+(?:so\s+far|to\s+date))?|fy\s*to\s*date|fytd|ytd|year\s+to\s+date)",
       ThisFinancialYear},
      {R"((?:last|previous|prior|the\s+last|the\s+previous)\s+(?:fy|financial\s+year|fiscal\s+year))",
       LastFinancialYear},
      {R"((?:last|past|previous|prior|trailing|the\s+last|the\s+past)\s+(\d{1,3}|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\s+(days?|weeks?|months?|quarters?|years?))",
       Rolling},
      {R"((this|current|last|previous|prior|the\s+last|the\s+previous)\s+(quarter|month|week|year|calendar\s+year)(\s+(?:so\s+far|to\s+date))?|qtd|mtd)",
       ThisOrLastUnit},
      {R"(today|yesterday)", TodayOrYesterday},
      // "ever" and "mom" end at a word boundary so that "every month" and "momentum" are
      // not read as all dates or as a comparison.
      {R"(all\s+time|ever\b|all\s+dates|since\s+the\s+start)", AllDates},
  };
  std::vector<PhrasePattern> patterns;
  patterns.reserve(rows.size());
  for (const auto& [body, handler] : rows) {
    const std::string expanded = absl::StrReplaceAll(body, {{"@DATE@", date},
                                                            {"@MONTHYEAR@", month_year},
                                                            {"@MONTH@", month},
                                                            {"@BOUND@", kBoundWords}});
    auto re = std::make_unique<RE2>(R"((?i)\b(?:)" + expanded + ")");
    if (!re->ok()) std::abort();  // the table is fixed text: a bad pattern is a build fault
    patterns.push_back({std::move(re), handler});
  }
  return patterns;
}

const std::vector<PhrasePattern>& PeriodPatterns() {
  static const std::vector<PhrasePattern> kPatterns = BuildPatterns();
  return kPatterns;
}

struct Span {
  size_t begin;
  size_t end;
};

}  // namespace

std::vector<Found> FindPeriods(const Calendar& calendar, std::string_view text) {
  std::vector<Span> taken;
  std::vector<Found> found_all;
  for (const PhrasePattern& pattern : PeriodPatterns()) {
    const int group_count = pattern.re->NumberOfCapturingGroups();
    std::vector<re2::StringPiece> submatches(group_count + 1);
    size_t pos = 0;
    while (pos <= text.size() &&
           pattern.re->Match(text, pos, text.size(), RE2::UNANCHORED, submatches.data(),
                             static_cast<int>(submatches.size()))) {
      const size_t match_begin = submatches[0].data() - text.data();
      const size_t match_end = match_begin + submatches[0].size();
      pos = match_end > match_begin ? match_end : match_end + 1;

      size_t at = match_begin;
      while (at < match_end && text[at] == ' ') ++at;
      const bool overlaps = std::any_of(taken.begin(), taken.end(), [&](const Span& span) {
        return at < span.end && span.begin < match_end;
      });
      if (overlaps) continue;

      Groups groups;
      groups.reserve(submatches.size());
      groups.emplace_back(absl::StripAsciiWhitespace(
          absl::string_view(submatches[0].data(), submatches[0].size())));
      for (size_t i = 1; i < submatches.size(); ++i) {
        groups.emplace_back(submatches[i].data() == nullptr
                                ? ""
                                : std::string(submatches[i].data(), submatches[i].size()));
      }
      Found found;
      found.at = at;
      found.end = match_end;
      if (pattern.handle(calendar, groups, found)) {
        taken.push_back({at, match_end});
        found_all.push_back(std::move(found));
      }
    }
  }
  std::stable_sort(found_all.begin(), found_all.end(),
                   [](const Found& a, const Found& b) { return a.at < b.at; });
  return found_all;
}

std::optional<Period> Resolve(const Calendar& calendar, std::string_view phrase) {
  const std::string_view trimmed = ToStd(absl::StripAsciiWhitespace(ToAbsl(phrase)));
  if (trimmed.empty()) return std::nullopt;
  for (const Found& found : FindPeriods(calendar, trimmed)) {
    if (!found.period || found.as_of) continue;
    Period period = *found.period;
    period.phrase = std::string(trimmed);
    if (period.kind != "all") period.label = calendar.Label(period);
    return period;
  }
  return std::nullopt;
}

}  // namespace ks::answer
