/*
 * Does the date arithmetic behind questions: financial years and quarters, labels for periods,
 * comparison periods, and reading dates as people write them. Ranges are half-open, with `end` the
 * first day after the period, and the label code steps back one day to show the last day included.
 * A financial year is numbered by the calendar year it starts in, whatever its label says. Periods
 * carry their dates as text, so Make writes them with FormatDay, and Label and PeriodDates read
 * them back with ParseDay.
 */
#include "answer/calendar.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/strings/strip.h>
#include <absl/time/clock.h>
#include <absl/time/time.h>
#include <re2/re2.h>

#include <array>
#include <cctype>
#include <cstdint>

#include "base/strings.h"

namespace ks::answer {

// Has no capturing groups, so it does not shift the group numbers of a pattern it is placed in. It
// is a bare alternation and must be wrapped in parentheses there.
const char kMonthPattern[] =
    "jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|"
    "sept?(?:ember)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?";

namespace {

constexpr std::array<std::string_view, 12> kMonthAbbrevs = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The array size must equal the number of entries: a spare slot would hold an empty name with
// number 0, which an empty word would match.
constexpr std::array<std::pair<std::string_view, int>, 24> kMonthNumbers = {{
    {"jan", 1},  {"january", 1},  {"feb", 2},    {"february", 2},  {"mar", 3},  {"march", 3},
    {"apr", 4},  {"april", 4},    {"may", 5},    {"jun", 6},       {"june", 6}, {"jul", 7},
    {"july", 7}, {"aug", 8},      {"august", 8}, {"sep", 9},       {"sept", 9}, {"september", 9},
    {"oct", 10}, {"october", 10}, {"nov", 11},   {"november", 11}, {"dec", 12}, {"december", 12},
}};

constexpr int kMonthsPerYear = 12;
constexpr int kMonthsPerQuarter = 3;
constexpr int kFirstTwoDigitYearOf1900s = 69;
// Financial years written with more digits than this are not read.
constexpr int64_t kLargestYear = 999'999'999;

bool IsFirstOfMonth(absl::CivilDay day) { return day.day() == 1; }

// The day, or nullopt when month and day do not name a real day (nothing rolls over).
std::optional<absl::CivilDay> ExactDay(int year, int month, int day) {
  // CivilDay normalises impossible dates, so 30 February 2023 becomes 2 March; comparing the parts
  // afterwards exposes that.
  const absl::CivilDay result(year, month, day);
  if (result.year() != year || result.month() != month || result.day() != day) return std::nullopt;
  return result;
}

std::string UpperFirst(std::string text) {
  if (!text.empty()) text[0] = absl::ascii_toupper(static_cast<unsigned char>(text[0]));
  return text;
}

}  // namespace

// A start month outside 1 to 12, such as 0, means the region's month applies.
int Calendar::FYStart() const {
  if (fy_start >= 1 && fy_start <= kMonthsPerYear) return fy_start;
  return region.fy_start_month;
}

// Without a fixed `today` the clock is read on each call, so two calls around midnight can differ.
absl::CivilDay Calendar::Today() const {
  if (today) return *today;
  return absl::ToCivilDay(absl::Now(), absl::LocalTimeZone());
}

// Moves "today" back to the data's last day, but only when that day lies before the current
// quarter. With an April start and today 10 August 2024, the quarter began on 1 July: data ending
// 30 June is anchored there, while data ending 1 July leaves the calendar unchanged. So does an
// unknown or future day.
Calendar AnchorToData(const Calendar& calendar, std::optional<absl::CivilDay> latest) {
  const absl::CivilDay today = calendar.Today();
  if (!latest || *latest > today) return calendar;
  const Quarter current = calendar.QuarterOf(today);
  if (*latest >= calendar.QuarterRange(current.fy, current.quarter).start) return calendar;
  Calendar anchored = calendar;
  anchored.today = *latest;
  anchored.data_anchor = *latest;
  return anchored;
}

// Days before the start month belong to the year that began the calendar year before: with an
// April start, 10 February 2024 is in 2023.
int Calendar::FYOf(absl::CivilDay day) const {
  const int start = FYStart();
  return static_cast<int>(day.year()) - (start != 1 && day.month() < start ? 1 : 0);
}

// For 2024 the label is "FY 2024" with a January start, "FY 2025" where the region names years by
// their end, and "FY 2024-25" otherwise. The second part is always two digits, so 2099 gives "FY
// 2099-00".
std::string Calendar::FYLabel(int fy) const {
  if (FYStart() == 1) return absl::StrFormat("FY %d", fy);
  const int64_t next = int64_t{fy} + 1;  // no overflow for the largest year
  if (region.fy_label == "end") return absl::StrFormat("FY %d", next);
  return absl::StrFormat("FY %d-%02d", fy, next % 100);
}

DayRange Calendar::FYRange(int fy) const {
  const absl::CivilMonth start(fy, FYStart());
  return {absl::CivilDay(start), absl::CivilDay(start + kMonthsPerYear)};
}

Quarter Calendar::QuarterOf(absl::CivilDay day) const {
  // Adding twelve before the remainder keeps the month offset from going negative. February with
  // an April start gives (2 - 4 + 12) % 12 = 10, and 10 / 3 + 1 = quarter 4.
  return {FYOf(day), (day.month() - FYStart() + kMonthsPerYear) % kMonthsPerYear / 3 + 1};
}

DayRange Calendar::QuarterRange(int fy, int quarter) const {
  // Month arithmetic carries into the next year: with an April start, quarter 4 of 2024 runs from
  // 1 January 2025 to 1 April 2025. `quarter` counts from 1 and is not checked.
  const absl::CivilMonth start =
      absl::CivilMonth(fy, FYStart()) + kMonthsPerQuarter * (quarter - 1);
  return {absl::CivilDay(start), absl::CivilDay(start + kMonthsPerQuarter)};
}

// Returns the year in which the written financial year starts. With an April start, "2025" alone
// gives 2024, and "2024" with "25" also gives 2024.
std::optional<int> Calendar::FYStartYear(std::string_view first, std::string_view second) const {
  // Years are read into 64 bits so that no written number can overflow the arithmetic.
  int64_t year = 0;
  if (!absl::SimpleAtoi(ToAbsl(first), &year) || year < 0 || year > kLargestYear) {
    return std::nullopt;
  }
  // Two-digit years always fall in the 2000s here, unlike in ParseMonthYear.
  if (year < 100) year += 2000;
  if (second.empty()) {
    // A single year names the year in which the financial year ends.
    return static_cast<int>(FYStart() == 1 ? year : year - 1);
  }
  int64_t next = 0;
  if (!absl::SimpleAtoi(ToAbsl(second), &next) || next < 0 || next > kLargestYear)
    return std::nullopt;
  // A short second year takes the century of the first, and the next century if that would put it
  // earlier: 1999 with "00" becomes 1900, then 2000.
  if (next < 100) {
    next += year / 100 * 100;
    if (next < year) next += 100;
  }
  // Only consecutive years name a financial year, so 2024 with "26" is rejected.
  if (next != year + 1) return std::nullopt;
  return static_cast<int>(year);
}

Period Calendar::Make(std::string_view phrase, std::string_view kind, bool relative,
                      std::optional<absl::CivilDay> start,
                      std::optional<absl::CivilDay> end) const {
  Period period;
  period.phrase = std::string(phrase);
  period.kind = std::string(kind);
  period.relative = relative;
  period.from = "user";
  if (start) period.start = FormatDay(*start);
  if (end) period.end = FormatDay(*end);
  // Label reads the phrase, kind and dates, so it must run after they are set.
  period.label = Label(period);
  return period;
}

// The order of the tests decides which name wins when several fit. Whole financial years come
// first, then years to date, rolling periods, quarters, calendar years and other periods to date;
// the rest show their plain span. A bound that does not parse counts as open.
std::string Calendar::Label(const Period* period) const {
  if (period == nullptr) return "All dates";
  const std::optional<absl::CivilDay> start = ParseDay(period->start);
  const std::optional<absl::CivilDay> end = ParseDay(period->end);
  if (!start && !end) return "All dates";
  if (!start) return "Before " + DayLabel(*end, region);
  if (!end) return "From " + DayLabel(*start, region);

  const int fy = FYOf(*start);
  const DayRange year = FYRange(fy);
  if (year.start == *start && year.end == *end) return FYLabel(fy);
  if (year.start == *start && period->kind == "to_date") {
    return absl::StrFormat("%s so far (%s)", FYLabel(fy), SpanLabel(*start, *end, region));
  }
  // Tested before quarters, so a rolling three months that happens to match one keeps its own
  // phrase.
  if (period->kind.starts_with("rolling")) {
    return absl::StrFormat("%s (%s)", UpperFirst(period->phrase), SpanLabel(*start, *end, region));
  }
  if (IsFirstOfMonth(*start) &&
      *end == absl::CivilDay(absl::CivilMonth(*start) + kMonthsPerQuarter)) {
    const Quarter quarter = QuarterOf(*start);
    // Three whole months are a quarter only if they line up with the financial year. With an April
    // start, February to April falls through, because the quarter holding 1 February began on 1
    // January.
    if (QuarterRange(quarter.fy, quarter.quarter).start == *start) {
      const std::string span = SpanLabel(*start, *end, region);
      if (FYStart() == 1) return absl::StrFormat("Q%d %d (%s)", quarter.quarter, quarter.fy, span);
      return absl::StrFormat("Q%d %s (%s)", quarter.quarter, FYLabel(quarter.fy), span);
    }
  }
  // Reached only when the financial year does not start in January, since otherwise the first test
  // has already returned.
  if (start->month() == 1 && start->day() == 1 && *end == absl::CivilDay(start->year() + 1, 1, 1)) {
    return absl::StrFormat("Calendar year %d", start->year());
  }
  if (period->kind == "to_date") {
    return absl::StrFormat("%s (%s)", UpperFirst(period->phrase), SpanLabel(*start, *end, region));
  }
  return SpanLabel(*start, *end, region);
}

// The result ends where the given period starts, so the two touch without overlapping. Open-ended
// or empty periods have no previous one.
std::optional<Period> Calendar::Previous(const Period& period) const {
  const std::optional<DayRange> dates = PeriodDates(period);
  if (!dates) return std::nullopt;
  absl::CivilDay start;
  // Whole months step back by months, not days: April to June gives January to March, although the
  // two differ in length. Other periods step back by their days, so 10 to 16 March gives 3 to 9
  // March.
  if (IsFirstOfMonth(dates->start) && IsFirstOfMonth(dates->end)) {
    const auto months = absl::CivilMonth(dates->end) - absl::CivilMonth(dates->start);
    start = absl::CivilDay(absl::CivilMonth(dates->start) - months);
  } else {
    start = dates->start - (dates->end - dates->start);
  }
  return Make("previous period", "range", period.relative, start, dates->start);
}

std::optional<Period> Calendar::YearBefore(const Period& period) const {
  const std::optional<DayRange> dates = PeriodDates(period);
  if (!dates) return std::nullopt;
  // CivilDay normalises a day that does not exist (29 February) into the next month.
  auto year_earlier = [](absl::CivilDay day) {
    // The excluded end day is shifted too. A period through 28 February 2024 ends at 29 February,
    // which becomes 1 March 2023, so the result still runs through 28 February.
    return absl::CivilDay(day.year() - 1, day.month(), day.day());
  };
  return Make("same period last year", "range", period.relative, year_earlier(dates->start),
              year_earlier(dates->end));
}

// An unknown marker and a period without two usable dates both give nullopt, so the caller cannot
// tell them apart.
std::optional<Period> Calendar::RelativeTo(std::string_view marker, const Period& period) const {
  if (marker == "previous_period") return Previous(period);
  if (marker == "same_period_last_year") return YearBefore(period);
  return std::nullopt;
}

std::string FormatDay(absl::CivilDay day) {
  return absl::StrFormat("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

// Accepts exactly the form FormatDay writes for four-digit years, with no spaces around it. Empty
// text gives nullopt, which is how an open bound comes back.
std::optional<absl::CivilDay> ParseDay(std::string_view text) {
  static const RE2 kDayPattern(R"((\d{4})-(\d{2})-(\d{2}))");
  int year = 0, month = 0, day = 0;
  if (!RE2::FullMatch(text, kDayPattern, &year, &month, &day)) return std::nullopt;
  return ExactDay(year, month, day);
}

std::optional<DayRange> PeriodDates(const Period& period) {
  const std::optional<absl::CivilDay> start = ParseDay(period.start);
  const std::optional<absl::CivilDay> end = ParseDay(period.end);
  // An end on or before the start is rejected, so callers can rely on at least one day.
  if (!start || !end || *end <= *start) return std::nullopt;
  return DayRange{*start, *end};
}

std::string DayLabel(absl::CivilDay day, const RegionFacts& region) {
  if (region.date_display == "mdy") {
    return absl::StrFormat("%s %d, %d", MonthAbbrev(day.month()), day.day(), day.year());
  }
  return absl::StrFormat("%d %s %d", day.day(), MonthAbbrev(day.month()), day.year());
}

std::string MonthLabel(absl::CivilMonth month) {
  return absl::StrFormat("%s %d", MonthAbbrev(month.month()), month.year());
}

// `end` is excluded, so the label shows the day before it. 1 April to 1 July 2024 reads "Apr–Jun
// 2024", 1 November 2024 to 1 February 2025 reads "Nov 2024–Jan 2025", and a single day reads as
// that day alone.
std::string SpanLabel(absl::CivilDay start, absl::CivilDay end, const RegionFacts& region) {
  const absl::CivilDay last = end - 1;
  if (IsFirstOfMonth(start) && IsFirstOfMonth(end)) {
    if (absl::CivilMonth(last) == absl::CivilMonth(start))
      return MonthLabel(absl::CivilMonth(start));
    if (last.year() == start.year()) {
      return absl::StrFormat("%s–%s %d", MonthAbbrev(start.month()), MonthAbbrev(last.month()),
                             start.year());
    }
    return MonthLabel(absl::CivilMonth(start)) + "–" + MonthLabel(absl::CivilMonth(last));
  }
  if (start == last) return DayLabel(start, region);
  return DayLabel(start, region) + " – " + DayLabel(last, region);
}

std::string_view MonthAbbrev(int month) {
  if (month < 1 || month > kMonthsPerYear) return "";
  return kMonthAbbrevs[month - 1];
}

std::optional<int> MonthNumber(std::string_view word) {
  // Case and one trailing dot are ignored, so "Sept." gives 9; the rest must match a listed name
  // in full.
  const std::string lower = absl::AsciiStrToLower(absl::StripSuffix(ToAbsl(word), "."));
  for (const auto& [name, number] : kMonthNumbers) {
    if (name == lower) return number;
  }
  return std::nullopt;
}

std::optional<int> WeekdayNumber(std::string_view word) {
  static constexpr std::array<std::string_view, 7> kDays = {
      "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
  const std::string lower = absl::AsciiStrToLower(absl::StripSuffix(ToAbsl(word), "."));
  for (size_t index = 0; index < kDays.size(); ++index) {
    // Accepts the full name or exactly its first three letters: "Tue" gives 2, "Tues" gives
    // nothing. The length test keeps "t" or an empty word from matching as a prefix.
    if (lower == kDays[index] || (lower.size() == 3 && kDays[index].starts_with(lower))) {
      return static_cast<int>(index) + 1;
    }
  }
  return std::nullopt;
}

std::optional<absl::CivilDay> ParseDate(std::string_view text, const RegionFacts& region) {
  static const std::string kMonth = kMonthPattern;
  static const RE2 kDayMonthYear(R"((?i)^(\d{1,2})(?:st|nd|rd|th)?(?:[\s-]+|\s+of\s+)()" + kMonth +
                                 R"()\.?[\s,-]+(\d{4})$)");
  // Also matches texts such as "June 5, 2009"; WeekdayNumber does not know "June", so those go on
  // to the patterns below.
  static const RE2 kWeekdayFirst(R"((?i)^([a-z]+),?\s+(.+)$)");
  static const RE2 kMonthDayYear(R"((?i)^()" + kMonth +
                                 R"()\.?\s+(\d{1,2})(?:st|nd|rd|th)?,?\s+(\d{4})$)");
  static const RE2 kIsoDate(R"(^(\d{4})-(\d{2})-(\d{2})$)");
  // Year first with slashes ("2001/01/15") is read year, month, day in every region.
  static const RE2 kYearSlashDate(R"(^(\d{4})/(\d{1,2})/(\d{1,2})$)");
  static const RE2 kSlashDate(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)");

  // The patterns are anchored at both ends, so surrounding spaces would make them fail.
  text = ToStd(absl::StripAsciiWhitespace(ToAbsl(text)));
  // "Friday, 5 June 2009": the weekday must be that day's, else the date is not sure.
  std::string weekday_word;
  std::string rest;
  if (RE2::FullMatch(text, kWeekdayFirst, &weekday_word, &rest)) {
    const std::optional<int> weekday = WeekdayNumber(weekday_word);
    if (weekday && weekday_word.size() > 3) {
      const std::optional<absl::CivilDay> dated = ParseDate(rest, region);
      // GetWeekday counts from Monday as 0 and WeekdayNumber from 1, hence the added one. "Friday,
      // 5 June 2009" passes, while "Monday, 5 June 2009" is refused.
      if (!dated || static_cast<int>(absl::GetWeekday(*dated)) + 1 != *weekday) {
        return std::nullopt;
      }
      return dated;
    }
  }
  int day = 0, month = 0, year = 0;
  std::string month_word;
  // The first pattern that matches decides, even when its date is impossible.
  if (RE2::FullMatch(text, kDayMonthYear, &day, &month_word, &year) ||
      RE2::FullMatch(text, kMonthDayYear, &month_word, &day, &year)) {
    const std::optional<int> number = MonthNumber(month_word);
    // The month pattern allows a few spellings the name table lacks, such as "sepember"; those are
    // not read.
    if (!number) return std::nullopt;
    return ExactDay(year, *number, day);
  }
  if (RE2::FullMatch(text, kIsoDate, &year, &month, &day) ||
      RE2::FullMatch(text, kYearSlashDate, &year, &month, &day)) {
    return ExactDay(year, month, day);
  }
  int first = 0, second = 0;
  if (RE2::FullMatch(text, kSlashDate, &first, &second, &year)) {
    // A part above 12 can only be the day; otherwise the order in force decides, and none
    // (data read both ways) leaves the date unread.
    if (first > kMonthsPerYear && second <= kMonthsPerYear) return ExactDay(year, second, first);
    // 13/4/2024 and 4/13/2024 are both 13 April in every region. For 3/4/2024 the region decides:
    // 4 March under "mdy", 3 April under "dmy". When both parts exceed 12, ExactDay refuses the
    // date.
    if (second > kMonthsPerYear && first <= kMonthsPerYear) return ExactDay(year, first, second);
    if (region.date_order == "mdy") return ExactDay(year, first, second);
    if (region.date_order == "dmy") return ExactDay(year, second, first);
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<absl::CivilDay> ParseMonthYear(std::string_view text) {
  // After "of" the year needs four digits; otherwise two will do and the separator is optional.
  // "May 24" is therefore read as May 2024, not as a day in May.
  static const RE2 kMonthYear(std::string(R"((?i)^()") + kMonthPattern +
                              R"()\.?(?:\s+of\s+(\d{4})|[\s,'’-]*(\d{4}|\d{2}))\b$)");
  std::string month_word;
  std::string year_after_of;
  std::string year_text;
  if (!RE2::FullMatch(ToStd(absl::StripAsciiWhitespace(ToAbsl(text))), kMonthYear, &month_word,
                      &year_after_of, &year_text)) {
    return std::nullopt;
  }
  // Only one of the two year groups can match; the other is left empty.
  if (!year_after_of.empty()) year_text = year_after_of;
  const std::optional<int> month = MonthNumber(month_word);
  int year = 0;
  if (!month || !absl::SimpleAtoi(year_text, &year)) return std::nullopt;
  // Two digits name a year as POSIX reads them: 69 to 99 the 1900s, the rest the 2000s
  // ("Apr '92" is April 1992).
  if (year_text.size() == 2) year += year >= kFirstTwoDigitYearOf1900s ? 1900 : 2000;
  // The first day stands for the whole month.
  return absl::CivilDay(year, *month, 1);
}

}  // namespace ks::answer
