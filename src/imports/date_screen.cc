// The screen of dates that read two ways.
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <algorithm>

#include "base/number_text.h"
#include "files/readers/date.h"
#include "imports/date_readings.h"
#include "imports/issue_model.h"
#include "imports/screens.h"
#include "packs/packs.h"

namespace ks::imports {
namespace {

// Caps the ambiguous rows in the sample. The clear, day-only and month-only classes give at most
// one row each, so a sample has at most five rows.
constexpr size_t kAmbiguousSamples = 2;

// The same UTC zone serves here and when the range is printed, so a date can't slip to the day
// before or after on the way to the screen.
absl::Time Midnight(const files::core::Date& date) {
  return absl::FromCivil(absl::CivilDay(date.y, date.m, date.d), absl::UTCTimeZone());
}

// Setting aside concerns only the ambiguous values, so the others still need an order, taken from
// the recommendation: ("set_aside", "month_first") gives "mdy". The inner call passes an empty
// recommendation, which ends the recursion after one step even if the recommended action is itself
// "set_aside".
std::string OrderFor(std::string_view action, std::string_view recommended) {
  if (action == "day_first") return "dmy";
  if (action == "month_first") return "mdy";
  if (action == "set_aside") return OrderFor(recommended, "");
  return "";
}

// Builds the check lines for one option by walking the column once and sorting its non-empty
// values into loaded and set aside. The range and the future count cover only values that load
// under this option, so each option gets its own lines.
std::vector<Check> DateChecks(const files::core::Parsed& parsed, std::string_view column,
                              const DateEvidence& evidence, std::string_view action,
                              std::string_view recommended) {
  const std::vector<std::string> values = ColumnValues(parsed, column);
  const absl::Time now = absl::Now();
  std::optional<absl::Time> earliest, latest;
  int64_t future = 0, set_aside = 0;
  const std::string order = OrderFor(action, recommended);
  const bool has_column = parsed.rows.Has(column);
  // Classes and values are both indexed by data row. The second bound keeps the walk inside
  // `values` when that list is the shorter one.
  for (size_t row = 0; row < evidence.classes.size() && row < values.size(); row++) {
    if (evidence.classes[row] == kDateEmpty || !has_column) continue;
    // ReadDate decides whether the value loads under this option, but it returns only display
    // text. The value is therefore parsed again below to get a date that can be compared.
    if (ReadDate(values[row], action, recommended, evidence.classes[row]).date.empty()) {
      set_aside++;
      continue;
    }
    std::optional<files::readers::DateReading> read = files::readers::ParseDate(values[row], order);
    if (!read) {
      set_aside++;
      continue;
    }
    const absl::Time day = Midnight(read->date);
    if (!earliest || day < *earliest) earliest = day;
    if (!latest || day > *latest) latest = day;
    // Compares midnight UTC with the current instant, so today's date in UTC is not counted as
    // future, while tomorrow's is.
    if (day > now) future++;
  }
  std::vector<Check> checks;
  // Both ends are set by the first date that loads, so testing one covers the other. With no
  // loaded date the range line is left out, while the two checks below are added either way.
  if (earliest) {
    const packs::Region& region = *packs::Active();
    checks.push_back(
        {true, absl::StrFormat("All dates fall between %s and %s.",
                               packs::ShortDate(region, *earliest, absl::UTCTimeZone()),
                               packs::ShortDate(region, *latest, absl::UTCTimeZone()))});
  }
  if (future > 0) {
    checks.push_back({false, Phrase(future, "date is", "dates are") + " in the future."});
  } else {
    checks.push_back({true, "No date is in the future."});
  }
  if (set_aside > 0) {
    checks.push_back(
        {false, RowPhrase(set_aside) + " set aside; you can download them after adding."});
  } else {
    checks.push_back({true, "No date is left unreadable."});
  }
  return checks;
}

}  // namespace

// Fills the screen for one date column: the headline, question and bars come from the class
// counts, then every option gets its own samples, checks and effect. It also writes into the issue
// held by the screen, replacing its reason and the effects of its options.
void DateScreen(Screen& screen, const files::core::Parsed& parsed) {
  Issue& issue = screen.issue;
  const DateEvidence evidence = DateBuckets(parsed, issue.column);
  const std::string ambiguous = Thousands(evidence.ambiguous);
  // With 60 clear, 20 day-only, 5 month-only and 10 ambiguous values, 60 is not below 35, so the
  // wording with "Most dates are clear" is used.
  screen.evidence.headline =
      evidence.clear < evidence.day_only + evidence.month_only + evidence.ambiguous
          ? absl::StrFormat("%s dates could be read two ways.", ambiguous)
          : absl::StrFormat("Most dates are clear. %s could be read two ways.", ambiguous);
  screen.evidence.question =
      absl::StrFormat("How should I read the %s “could be either” dates?", ambiguous);
  // `example` is a reference into `evidence`, which must outlive the loop.
  struct ClassBar {
    int64_t rows;
    const std::string& example;
    const char* note;
    const char* tone;
  };
  for (const ClassBar& bar : {
           ClassBar{evidence.clear, evidence.ex_clear, "Only one way to read it.", "good"},
           ClassBar{evidence.day_only, evidence.ex_day, "The day is over 12, so it is day first.",
                    "good"},
           ClassBar{evidence.month_only, evidence.ex_month,
                    "Only month first fits (the middle number is over 12).", "warn"},
           ClassBar{evidence.ambiguous, evidence.ex_amb, "Could be read day first or month first.",
                    "bad"},
       }) {
    if (bar.rows > 0) {
      screen.evidence.bars.push_back({.label = bar.example,
                                      .note = bar.note,
                                      .rows = bar.rows,
                                      .tone = bar.tone,
                                      .mono = true});
    }
  }
  if (evidence.none > 0) {
    screen.evidence.bars.push_back(
        {.label = "Not a date either way.", .rows = evidence.none, .tone = "muted"});
  }

  // Values that fit one order only are the proof behind the recommendation. With 40 day-only, 2
  // month-only and day first recommended, the sentence says 40 of the 42 are day first; with no
  // month-only values it says "all". Without any such value the issue keeps the reason it came
  // with.
  const int64_t one_way = evidence.day_only + evidence.month_only;
  if (one_way > 0) {
    const bool month_first = issue.recommended == "month_first";
    const int64_t favoured = month_first ? evidence.month_only : evidence.day_only;
    const std::string reading = month_first ? "month first" : "day first";
    issue.reason = absl::StrFormat(
        "Of the %s dates that can only be read one way, %s are %s. So %s is the safer guess for "
        "the rest. This is a rule based on your own file, not a guess by AI. It is not certain, "
        "so you can still pick another option.",
        Thousands(one_way), favoured == one_way ? "all" : Thousands(favoured), reading, reading);
  }
  screen.why =
      "A wrong reading puts an order in the wrong month, which changes monthly and quarterly "
      "totals.";

  std::vector<int64_t> rows;
  auto take = [&rows](const std::vector<int64_t>& from, size_t count) {
    for (size_t index = 0; index < from.size() && index < count; index++)
      rows.push_back(from[index]);
  };
  take(evidence.idx_clear, 1);
  take(evidence.idx_day, 1);
  take(evidence.idx_amb, kAmbiguousSamples);
  take(evidence.idx_month, 1);
  // Puts the samples back into file order after they were gathered class by class. A row has
  // exactly one class, so none appears twice.
  std::sort(rows.begin(), rows.end());
  screen.sample_title = absl::StrFormat("How %d sample rows will look", rows.size());

  const std::vector<std::string> values = ColumnValues(parsed, issue.column);
  for (Option& option : issue.options) {
    if (rows.empty()) {
      // The action still gets an entry, with no value in it, when no row could be sampled.
      screen.samples[option.action] = std::nullopt;
    } else {
      std::vector<Sample> samples;
      for (int64_t row : rows) {
        const std::string& value = values[static_cast<size_t>(row)];
        DateReading reading = ReadDate(value, option.action, issue.recommended,
                                       evidence.classes[static_cast<size_t>(row)]);
        samples.push_back(
            {value, reading.date.empty() ? "Set aside" : reading.date, reading.reason});
      }
      screen.samples[option.action] = std::move(samples);
    }
    screen.checks[option.action] =
        DateChecks(parsed, issue.column, evidence, option.action, issue.recommended);
    // Shows the choice on the first ambiguous value: "03/04/2024" becomes "3 Apr 2024" day first
    // and "4 Mar 2024" month first. An option that yields no date and is not "set_aside" keeps the
    // effect it had.
    if (evidence.ambiguous > 0) {
      const std::string become =
          ReadDate(evidence.ex_amb, option.action, issue.recommended, kDateAmbiguous).date;
      if (!become.empty()) {
        option.effect = absl::StrCat(evidence.ex_amb, " → ", become);
      } else if (option.action == "set_aside") {
        option.effect = absl::StrFormat("%s rows held back", ambiguous);
      }
    }
  }
}

}  // namespace ks::imports
