// The checks of a DATE column: which way round day and month are written,
// and dates that lie in the future or before 1950.
#include <optional>

#include "base/number_text.h"
#include "files/core/number_forms.h"
#include "files/quality/check_helpers.h"
#include "files/quality/checks.h"
#include "files/readers/date.h"
#include "packs/packs.h"

namespace ks::files::quality {
namespace {

// A witness column settles the order when one reading agrees with it on at
// least twice as many rows as the other, and three more.
constexpr int64_t kWinFactor = 2;
constexpr int64_t kWinMargin = 3;

// The cell of the first marked row, or "" when none is marked.
std::string FirstMarkedCell(const Mask& mask, const core::Rows& rows, std::string_view column) {
  // Both bounds are tested, so a mask longer or shorter than the rows is never read past its end.
  for (size_t row = 0; row < mask.size() && row < rows.Len(); ++row) {
    if (mask[row]) return std::string(rows.Get(row, column));
  }
  return "";
}

// Shared by the future and the old checks, which both recommend "keep"; the option ids here have
// to go on matching that word.
Json KeepOrQuarantine() {
  return Json::array({OptionRec("keep", "Load them as they are", "no change"),
                      OptionRec("quarantine", "Set these rows aside", "rows set aside")});
}

// A column holding dates that only make sense day first and others that only
// make sense month first: the minority is marked.
void TwoOrdersIssue(const ColumnCheck& check, const DateOrder& order, const RegionDates& region,
                    Issues& out) {
  const std::string& name = check.guess.original_name;
  // On a tie this is false, so the month-first values count as the minority and day first is
  // recommended. With 3 values only day first and 40 only month first it is true: the 3 are marked
  // and month first is recommended.
  const bool day_first_minority = order.day_first_only < order.month_first_only;
  const Mask& mask = day_first_minority ? order.day_first_mask : order.month_first_mask;
  const auto [day_label, month_label] = OrderLabels(region);
  IssueContent content;
  content.title = name + ": dates are written in two orders";
  content.detail = Thousands(order.day_first_only) +
                   " values only make sense day-first (e.g. 13/01) and " +
                   Thousands(order.month_first_only) +
                   " only month-first (e.g. 01/13). Every value that could be read either way — "
                   "03/04 — is therefore uncertain.";
  content.column = name;
  // Counts the minority values alone, not the ambiguous ones the detail warns about.
  content.rows = Marked(mask);
  content.total_rows = check.total_rows;
  content.examples = MaskRowExamples(mask, check.internals.rows.get(), name);
  content.options = Json::array(
      {OptionRec("day_first", day_label + "; set aside the rest", "rows set aside"),
       OptionRec("month_first", month_label + "; set aside the rest", "rows set aside"),
       OptionRec("keep", "Read each value whichever way fits (not recommended)", "no change")});
  // Recommends the majority's order. The marked rows are therefore exactly the ones that cannot be
  // read in the recommended order.
  content.recommended = day_first_minority ? "month_first" : "day_first";
  // Copied, because the reference points into the column's stored DateOrder, which has to stay
  // intact.
  content.mask = mask;
  // AllAmbiguousIssue uses this same id and kind. They cannot clash for one column, since
  // OrderIssue takes at most one of its branches.
  out.push_back(
      NewIssue(name + ".date_order", "date_order", "consistency", "high", std::move(content)));
}

// Month-first-only values and ambiguous ones, none only day first: the
// ambiguous ones are read month first too.
void MonthFirstIssue(const ColumnCheck& check, const DateOrder& order, Issues& out) {
  const std::string& name = check.guess.original_name;
  // The example quoted in the text is a value that proves month first, whereas the example rows
  // further down show the ambiguous values whose reading follows from it.
  const std::string quoted = FirstMarkedCell(order.month_first_mask, *check.internals.rows, name);
  IssueContent content;
  content.title = name + ": dates are written month first";
  content.detail = Thousands(order.month_first_only) +
                   " values only make sense month first (e.g. " + quoted +
                   ") and none only day first, so the " + Thousands(order.either) +
                   " that could be read either way are read month first too.";
  content.column = name;
  // The ambiguous values are the ones this issue is about, so they are counted here; the
  // month-first-only count appears in the detail alone. No mask is set.
  content.rows = order.either;
  content.total_rows = check.total_rows;
  content.examples = MaskRowExamples(order.either_mask, check.internals.rows.get(), name);
  content.options = Json::array(
      {OptionRec("month_first", "Read every date month first", "dates read month first"),
       OptionRec("keep", "Read each date whichever way fits (not recommended)", "no change")});
  content.recommended = "month_first";
  out.push_back(NewIssue(name + ".month_first", "date_month_first", "consistency", "info",
                         std::move(content)));
}

// Every date reads both ways: the file's other dates or the region decide.
void AllAmbiguousIssue(const ColumnCheck& check, const DateOrder& order, const RegionDates& region,
                       Issues& out) {
  const std::string& name = check.guess.original_name;
  const core::Rows& rows = *check.internals.rows;
  // Taken in row order, so that cells[row] and either_mask[row] speak of the same row when the
  // readings are made.
  const std::vector<std::string_view> cells = rows.Column(name);
  // The action is either "day_first" or "month_first", which are also the ids of the first two
  // options below. Renaming an id in one place would leave the recommendation pointing at no
  // option.
  auto [action, reason] =
      OrderFromOtherColumns(name, cells, order.either_mask, check.internals, check.columns, region);
  const auto [day_label, month_label] = OrderLabels(region);
  IssueContent content;
  content.title = name + ": every date could be read two ways";
  content.detail = "No value in " + name + " has a day over 12, so " + Thousands(order.either) +
                   " dates (e.g. " + FirstMarkedCell(order.either_mask, rows, name) +
                   ") could be read day first or month first. " + reason;
  content.column = name;
  content.rows = order.either;
  content.total_rows = check.total_rows;
  content.examples = MaskRowExamples(order.either_mask, &rows, name);
  content.options = Json::array(
      {OptionRec("day_first", day_label, "dates read day first"),
       OptionRec("month_first", month_label, "dates read month first"),
       OptionRec("keep", "Read each value whichever way fits (not recommended)", "no change")});
  content.recommended = action;
  IssueRec rec =
      NewIssue(name + ".date_order", "date_order", "consistency", "high", std::move(content));
  // The sentence that ends the detail is also stored as a field of its own. It goes straight onto
  // the finished record, after NewIssue has built it.
  rec.j["order_evidence"] = reason;
  out.push_back(std::move(rec));
}

// Raises at most one issue about the order. A column without an entry raises none, and neither
// does one with day-first-only values and no month-first-only ones: 13/01 beside 03/04 passes
// silently. Month-first-only values with nothing ambiguous beside them also pass, as no reading is
// left to settle.
void OrderIssue(const ColumnCheck& check, const RegionDates& region, Issues& out) {
  auto it = check.internals.date_order.find(check.guess.original_name);
  if (it == check.internals.date_order.end()) return;
  const DateOrder& order = it->second;
  if (order.day_first_only > 0 && order.month_first_only > 0) {
    TwoOrdersIssue(check, order, region, out);
  } else if (order.day_first_only == 0 && order.month_first_only > 0 && order.either > 0) {
    MonthFirstIssue(check, order, out);
  } else if (order.day_first_only == 0 && order.month_first_only == 0 && order.either > 0) {
    AllAmbiguousIssue(check, order, region, out);
  }
}

// The count and the examples come from the profile, while the mask comes from the internals. The
// count alone decides whether there is an issue.
void FutureIssue(const ColumnCheck& check, Issues& out) {
  const int64_t count = Count(check.profile, "future");
  if (count == 0) return;
  const std::string& name = check.guess.original_name;
  // Stands in when no mask was stored for the column, so Impact still gets a valid pointer, to an
  // empty mask. Being static, it is built once and outlives the reference bound to it below.
  static const Mask kNone;
  const Mask* found = MaskOf(check.internals.future, name);
  const Mask& mask = found != nullptr ? *found : kNone;
  IssueContent content;
  content.title = name + ": " + CountWords(count, "date", "are") + " in the future";
  content.detail = "Later than today — usually a typing error or a wrong year.";
  content.column = name;
  content.rows = count;
  content.total_rows = check.total_rows;
  content.impact = Impact(&mask, check.internals, check.measures);
  content.examples = ListOf(check.profile, "future_examples");
  content.options = KeepOrQuarantine();
  content.recommended = "keep";
  content.mask = mask;
  out.push_back(
      NewIssue(name + ".future", "future_dates", "validity", "medium", std::move(content)));
}

// Works like FutureIssue but at low severity and without an impact figure.
void OldIssue(const ColumnCheck& check, Issues& out) {
  const int64_t count = Count(check.profile, "before_1950");
  if (count == 0) return;
  const std::string& name = check.guess.original_name;
  IssueContent content;
  content.title = name + ": " + CountWords(count, "date", "are") + " before 1950";
  content.detail = "Often a placeholder such as 01/01/1900 standing in for 'no date'.";
  content.column = name;
  content.rows = count;
  content.total_rows = check.total_rows;
  content.examples = ListOf(check.profile, "before_1950_examples");
  content.options = KeepOrQuarantine();
  content.recommended = "keep";
  // Without a stored mask, content.mask keeps its default and the issue is still raised with its
  // count.
  if (const Mask* mask = MaskOf(check.internals.ancient, name)) content.mask = *mask;
  out.push_back(NewIssue(name + ".old", "old_dates", "validity", "low", std::move(content)));
}

// Compares year and month and ignores the day, since two dates of one record often share a month
// but not a day. For 03/04/2024, a witness of 20 April 2024 agrees with the day-first reading (3
// April) and not with the month-first one (4 March). A reading that does not exist never agrees.
bool SameMonth(const std::optional<core::Date>& reading, const core::Date& other) {
  return reading && reading->y == other.y && reading->m == other.m;
}

}  // namespace

// The three values are placed by position, so their order has to follow the fields of RegionDates,
// which the functions below read as order, name and way.
RegionDates ActiveRegionDates() {
  const packs::Region* region = packs::Active();
  return {region->date_order, region->date_order_name, region->date_order_way};
}

// Entry point for one column; types other than DATE add nothing. Issues are appended in a fixed
// sequence: order, then future, then old.
void DateIssues(const ColumnCheck& check, Issues& out, const RegionDates& region) {
  if (check.type != "DATE") return;
  OrderIssue(check, region, out);
  FutureIssue(check, out);
  OldIssue(check, out);
}

// Chooses how to read a wholly ambiguous column and returns the option id with a sentence
// explaining it. Each other date column is scored by how many ambiguous rows share its year and
// month under either reading; the one with the most agreement becomes the witness. If its lead is
// too small, or no column agrees at all, the region's order decides, so there is always an answer.
std::pair<std::string, std::string> OrderFromOtherColumns(
    std::string_view name, const std::vector<std::string_view>& cells, const Mask& either_mask,
    const Internals& internals, const std::vector<core::ColumnGuess>& columns,
    const RegionDates& region) {
  // Both readings of every ambiguous cell, taken once for all witnesses.
  std::vector<readers::DateReadings> readings(either_mask.size());
  // Rows that are not ambiguous, or lie beyond the cells, keep an empty DateReadings. The scoring
  // loop skips the former by the mask, and the latter agree with nothing.
  for (size_t row = 0; row < either_mask.size() && row < cells.size(); ++row) {
    if (either_mask[row]) readings[row] = readers::Readings(cells[row]);
  }
  // Points at a name inside columns, not at a copy, so it stays valid after the loop as long as
  // the caller's vector does.
  const std::string* witness = nullptr;
  int64_t best_sum = 0, month_first = 0, day_first = 0;
  for (const core::ColumnGuess& guess : columns) {
    // The column cannot be evidence for its own order.
    if (guess.original_name == name) continue;
    auto it = internals.dates.find(guess.original_name);
    if (it == internals.dates.end()) continue;
    const DateValues& other = it->second;
    int64_t months_agree_month_first = 0, months_agree_day_first = 0;
    for (size_t row = 0; row < either_mask.size(); ++row) {
      // The length test must come before other.ok[row], because the other column's values may
      // cover fewer rows than the mask. Rows where the other column has no usable date count for
      // neither reading.
      if (!either_mask[row] || row >= other.ok.size() || !other.ok[row]) continue;
      // Adds 1 or 0. A value like 05/05 reads the same both ways, so it raises both counts or
      // neither and never favours one side.
      months_agree_month_first += SameMonth(readings[row].month_first, other.v[row]);
      months_agree_day_first += SameMonth(readings[row].day_first, other.v[row]);
    }
    const int64_t sum = months_agree_month_first + months_agree_day_first;
    // The strict comparison keeps the earlier column on a tie and leaves witness null when nothing
    // agrees. The total is compared, not the lead: a column agreeing 10 and 9 times (19) is chosen
    // over one agreeing 12 and 0 times (12), and the other columns are then not consulted.
    if (sum > best_sum) {
      witness = &guess.original_name;
      best_sum = sum;
      month_first = months_agree_month_first;
      day_first = months_agree_day_first;
    }
  }
  if (witness != nullptr) {
    // Against 4 rows for day first, month first needs 2 * 4 + 3 = 11: 12 rows settle it and 10 do
    // not. With none against, 3 rows are enough.
    if (month_first >= kWinFactor * day_first + kWinMargin) {
      return {"month_first", "Read month first, the month agrees with " + *witness + " on " +
                                 Thousands(month_first) + " rows (day first: " +
                                 Thousands(day_first) + "), so month first is recommended."};
    }
    // The same test with the sides swapped. Both cannot hold for the same counts, so the order of
    // the two tests does not matter.
    if (day_first >= kWinFactor * month_first + kWinMargin) {
      return {"day_first", "Read day first, the month agrees with " + *witness + " on " +
                               Thousands(day_first) + " rows (month first: " +
                               Thousands(month_first) + "), so day first is recommended."};
    }
  }
  // Only "mdy" gives month first; every other order value falls through to day first.
  if (region.order == "mdy") {
    return {"month_first", "Nothing else in the file says which, so month first (" + region.way +
                               ") is recommended."};
  }
  return {"day_first",
          "Nothing else in the file says which, so day first (" + region.way + ") is recommended."};
}

// The pair is always the day label first and the month label second, and callers unpack it in that
// order. The region's name is attached to whichever order the region uses, so exactly one label
// carries it.
std::pair<std::string, std::string> OrderLabels(const RegionDates& region) {
  if (region.order == "mdy") {
    return {"Read as day/month", "Read as month/day (" + region.name + ")"};
  }
  return {"Read as day/month (" + region.name + ")", "Read as month/day"};
}

}  // namespace ks::files::quality
