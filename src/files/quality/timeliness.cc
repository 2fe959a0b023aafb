// How completely the main date column covers the months from its first date
// to its last. Dates that look like start or effective dates, or that span
// more than five years, get a note instead of a gap count.
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <map>
#include <set>
#include <tuple>

#include "files/core/number_forms.h"
#include "files/quality/check_helpers.h"
#include "files/quality/checks.h"

namespace ks::files::quality {
namespace {

constexpr int kMonthsPerYear = 12;
// Counted inclusively, so January 2020 to December 2024 is exactly 60 and still examined; one
// month more gets a note.
constexpr int64_t kMaxMonthsExamined = 60;
constexpr int kFullScore = 100;

// Uses the time zone of the machine, so near midnight the cut-off for future dates can differ
// between hosts. Callers that need a fixed day pass `today` to TimelinessOf.
core::Date LocalToday() {
  const absl::CivilDay day = absl::ToCivilDay(absl::Now(), absl::LocalTimeZone());
  return {static_cast<int>(day.year()), day.month(), day.day()};
}

auto DateKey(const core::Date& d) { return std::make_tuple(d.y, d.m, d.d); }

// A month as a count of months since year 0, so that spans are differences.
int64_t MonthNumber(int year, int month) {
  return static_cast<int64_t>(year) * kMonthsPerYear + (month - 1);
}

// The inverse of MonthNumber, for numbers that are not negative: March 2024 is 2024 * 12 + 2 =
// 24290, and 24290 gives back 2024 and 2 + 1, "2024-03".
std::string MonthText(int64_t month_number) {
  const int64_t year = month_number / kMonthsPerYear;
  const int64_t month = month_number % kMonthsPerYear + 1;
  return absl::StrFormat("%d-%02d", year, month);
}

// The date column with the most filled cells; the first on a tie.
const std::string* MainDateColumn(const Json& profile,
                                  const std::vector<core::ColumnGuess>& columns) {
  // Points into `columns`, so the result is valid only as long as that vector is unchanged.
  const std::string* main = nullptr;
  double most = 0;
  const ColumnProfiles column_profiles(profile);
  for (const core::ColumnGuess& guess : columns) {
    const Json& column_profile = column_profiles.Of(guess.original_name);
    if (TypeText(column_profile) != "DATE") continue;
    const double filled = Num(Field(column_profile, "filled"));
    // The null test lets a date column with no filled cells be chosen when there is no better one;
    // the strict comparison keeps the first on a tie.
    if (main == nullptr || filled > most) {
      main = &guess.original_name;
      most = filled;
    }
  }
  return main;
}

// Full marks and an empty gap list, so that a column whose gaps were not judged loses nothing for
// them.
Json NotedRecord(const std::string& column, int64_t first, int64_t last, const char* note) {
  return {{"column", column},
          {"score", kFullScore},
          {"first", MonthText(first)},
          {"last", MonthText(last)},
          {"missing_months", Json::array()},
          {"note", note}};
}

}  // namespace

Json TimelinessOf(const Json& profile, const std::vector<core::ColumnGuess>& columns,
                  const Internals& internals, const Json& layout, std::optional<core::Date> today) {
  const std::string* main = MainDateColumn(profile, columns);
  if (main == nullptr) {
    // Without a date column, a layout record stands for periods spread over columns; with neither
    // there is nothing to score and the result is null.
    if (layout.is_null() || layout.empty()) return nullptr;
    return {{"column", nullptr},
            {"score", kFullScore},
            {"note", "Periods are columns; all of them are present."}};
  }
  auto it = internals.dates.find(*main);
  if (it == internals.dates.end()) return nullptr;
  const DateValues& dates = it->second;
  const core::Date day = today ? *today : LocalToday();

  int64_t dated_rows = 0;
  std::map<std::tuple<int, int, int>, int64_t> per_date;
  std::set<int64_t> months;
  for (size_t row = 0; row < dates.ok.size() && row < dates.v.size(); ++row) {
    if (!dates.ok[row]) continue;
    const core::Date& date = dates.v[row];
    if (DateKey(date) > DateKey(day)) continue;  // the future does not count
    ++dated_rows;
    ++per_date[DateKey(date)];
    months.insert(MonthNumber(date.y, date.m));
  }
  // Reached when no row has a usable date or all of them lie after `day`; first and last would not
  // exist.
  if (months.empty()) return nullptr;

  const int64_t first = *months.begin();
  const int64_t last = *months.rbegin();
  const int64_t span = last - first + 1;
  // Tested before the loop below, which therefore runs at most 60 times however far apart two
  // stray dates are.
  if (span > kMaxMonthsExamined) {
    return NotedRecord(*main, first, last, "Over five years of dates; month gaps not checked.");
  }
  Json missing = Json::array();
  for (int64_t month = first; month <= last; ++month) {
    if (!months.contains(month)) missing.push_back(MonthText(month));
  }
  const int64_t present = span - static_cast<int64_t>(missing.size());
  int64_t busiest_date = 0;
  for (const auto& [date, count] : per_date) busiest_date = std::max(busiest_date, count);
  // Applies only when there are gaps. Over 12 months, 5 present is too sparse (10 < 12) but 6 is
  // not; of 100 dated rows, 51 sharing one date is too concentrated (102 > 100) but 50 is not.
  if (!missing.empty() && (present * 2 < span || busiest_date * 2 > dated_rows)) {
    return NotedRecord(*main, first, last,
                       "The dates look like start or effective dates rather than a record of "
                       "events; month gaps not checked.");
  }
  // The score is the share of months present: 9 of 12 gives 75.
  return {{"column", *main},
          {"score",
           core::RoundHalfEven(1, static_cast<double>(present) * 100 / static_cast<double>(span))},
          {"first", MonthText(first)},
          {"last", MonthText(last)},
          {"missing_months", std::move(missing)}};
}

}  // namespace ks::files::quality
