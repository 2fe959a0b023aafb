/*
 * Checks the issues raised about a date column: mixed or ambiguous day and month order, future
 * dates and very old ones. DateFile holds hand-made cells and evidence, and its Run passes them to
 * DateIssues; the order counts and masks are set by the tests and not worked out from the cells,
 * so the two have to be kept in step. Witness does the same for OrderFromOtherColumns, which looks
 * to another date column to settle an ambiguous order. Where nothing settles it the region
 * decides, and the last test covers how the region's wording follows the active pack.
 */
#include <gtest/gtest.h>

#include "file_checks_fixture.h"
#include "files/quality/checks.h"
#include "packs/packs.h"

namespace ks::files::quality {
namespace {

using testing::DatesOf;
using testing::ExampleRows;
using testing::Guesses;
using testing::Range;
using testing::RowsOf;

// The three values are the order, the style name put in brackets after an option's label, and the
// phrase used in the reason for a recommendation.
const RegionDates kUk{"dmy", "UK style", "the UK way"};
const RegionDates kUs{"mdy", "US style", "the US way"};

// One DATE column "Order Date" (and perhaps others) with its evidence.
struct DateFile {
  // Run checks the first of these columns, so its name must match the key used in the internals'
  // maps.
  std::vector<core::ColumnGuess> columns = Guesses({"Order Date"});
  Json column_profile = {{"type", "DATE"}};
  std::string type = "DATE";
  Json profile = Json::object();
  Internals internals;
  std::vector<std::string> measures;
  core::OMap missing_tokens;

  // Makes one row per cell, each with a single value. Call it before Run, which dereferences
  // internals.rows to get the row count.
  void Cells(const std::vector<std::string>& cells) {
    std::vector<std::vector<std::string>> data;
    for (const std::string& cell : cells) data.push_back({cell});
    internals.rows = std::make_shared<const core::Rows>(RowsOf({"Order Date"}, data));
  }

  // The region defaults to the UK one, so tests that pass none expect day-first fallbacks and "UK
  // style" labels.
  Issues Run(const RegionDates& region = kUk) {
    const ColumnCheck check{
        columns[0], column_profile, type,
        profile,    columns,        internals,
        measures,   missing_tokens, static_cast<int64_t>(internals.rows->Len())};
    Issues out;
    DateIssues(check, out, region);
    return out;
  }
};

// `day_first` rows of 13/01/2024 and then `month_first` rows of 01/13/2024.
DateFile TwoOrders(int64_t day_first, int64_t month_first) {
  DateFile file;
  const size_t n = static_cast<size_t>(day_first + month_first);
  // Neither value is ambiguous, because 13 cannot be a month. That is why the either-mask below is
  // false throughout.
  std::vector<std::string> cells(n, "13/01/2024");
  for (size_t row = static_cast<size_t>(day_first); row < n; ++row) cells[row] = "01/13/2024";
  file.Cells(cells);
  DateOrder& order = file.internals.date_order["Order Date"];
  order.day_first_only = day_first;
  order.month_first_only = month_first;
  // The ranges are half-open and counted from zero: TwoOrders(40, 3) marks rows 0 to 39 as day
  // first and 40 to 42 as month first.
  order.day_first_mask = Range(n, 0, static_cast<size_t>(day_first));
  order.month_first_mask = Range(n, static_cast<size_t>(day_first), n);
  order.either_mask = Mask(n, false);
  return file;
}

// The order with more values is recommended and the rows of the other one are marked. With 40
// against 3 those are rows 41 to 43, counted from one. A 5 to 5 tie goes to day first in the UK
// region, so the month-first rows 6 to 10 are marked.
TEST(DateIssues, TwoOrdersMarkTheMinority) {
  struct Case {
    int64_t day_first, month_first;
    const char* recommended;
    std::vector<int64_t> rows;
  } cases[] = {
      {40, 3, "day_first", {41, 42, 43}},
      {3, 40, "month_first", {1, 2, 3}},
      {5, 5, "day_first", {6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    DateFile file = TwoOrders(c.day_first, c.month_first);
    const Issues issues = file.Run();
    ASSERT_EQ(issues.size(), 1u);
    const Json& j = issues[0].j;
    EXPECT_EQ(j["id"], "Order Date.date_order");
    EXPECT_EQ(j["kind"], "date_order");
    EXPECT_EQ(j["severity"], "high");
    EXPECT_EQ(j["title"], "Order Date: dates are written in two orders");
    EXPECT_EQ(j["fix"]["recommended"], c.recommended);
    EXPECT_EQ(j["rows"], c.rows.size());
    // No case has more than five minority rows, so the examples can list them in full.
    EXPECT_EQ(ExampleRows(j), c.rows);
    EXPECT_EQ(std::count(issues[0].mask.begin(), issues[0].mask.end(), true),
              static_cast<int64_t>(c.rows.size()));
  }
  // 1,204 is large enough to show the thousands separator in the detail text.
  DateFile file = TwoOrders(1204, 3);
  // Copies the Json out, since the list returned by Run is gone at the end of this statement.
  const Json j = file.Run()[0].j;
  EXPECT_EQ(j["detail"],
            "1,204 values only make sense day-first (e.g. 13/01) and 3 only month-first (e.g. "
            "01/13). Every value that could be read either way — 03/04 — is therefore uncertain.");
  // The examples come from the minority, so the first one is row 1,205 and not the day-first value
  // of row 1.
  EXPECT_EQ(j["examples"][0]["value"], "01/13/2024");
  EXPECT_EQ(j["fix"]["options"], Json::parse(R"j([
    {"action": "day_first", "label": "Read as day/month (UK style); set aside the rest",
     "effect": "rows set aside"},
    {"action": "month_first", "label": "Read as month/day; set aside the rest",
     "effect": "rows set aside"},
    {"action": "keep", "label": "Read each value whichever way fits (not recommended)",
     "effect": "no change"
}])j"));
}

TEST(DateIssues, MonthFirstOnlyReadsTheAmbiguousMonthFirst) {
  DateFile file;
  std::vector<std::string> cells(12, "12/25/2024");
  // Growing from 12 to 42 cells adds 30 ambiguous ones, at indexes 12 to 41, which matches the
  // either-mask below.
  cells.resize(42, "03/04/2024");
  file.Cells(cells);
  DateOrder& order = file.internals.date_order["Order Date"];
  order.month_first_only = 12;
  order.month_first_mask = Range(42, 0, 12);
  order.either = 30;
  order.either_mask = Range(42, 12, 42);
  const Issues issues = file.Run();
  ASSERT_EQ(issues.size(), 1u);
  const Json& j = issues[0].j;
  EXPECT_EQ(j["id"], "Order Date.month_first");
  EXPECT_EQ(j["kind"], "date_month_first");
  EXPECT_EQ(j["severity"], "info");
  // The issue counts the 30 ambiguous rows and not the 12 that prove the order, so its examples
  // start at row 13 and stop after five.
  EXPECT_EQ(j["rows"], 30);
  EXPECT_EQ(ExampleRows(j), (std::vector<int64_t>{13, 14, 15, 16, 17}));
  EXPECT_EQ(j["examples"][0]["value"], "03/04/2024");
  EXPECT_EQ(j["title"], "Order Date: dates are written month first");
  EXPECT_EQ(j["detail"],
            "12 values only make sense month first (e.g. 12/25/2024) and none only day first, so "
            "the 30 that could be read either way are read month first too.");
  EXPECT_EQ(j["fix"]["recommended"], "month_first");
  EXPECT_EQ(j["fix"]["options"][0]["effect"], "dates read month first");
  // The issue only informs about how dates are read, so it marks no rows even though it counts 30.
  EXPECT_TRUE(issues[0].mask.empty());
}

// The mirror of the month-first case above: day-first proof beside an ambiguous value passes
// silently and does not even raise an info issue.
TEST(DateIssues, DayFirstOnlyRaisesNoOrderIssue) {
  DateFile file;
  file.Cells({"13/01/2024", "03/04/2024"});
  DateOrder& order = file.internals.date_order["Order Date"];
  order.day_first_only = 1;
  order.day_first_mask = {true, false};
  order.either = 1;
  order.either_mask = {false, true};
  EXPECT_TRUE(file.Run().empty());
}

// With no value that proves an order, the region picks the recommendation, and only the label of
// the recommended order carries the region's style name. A region order that is neither dmy nor
// mdy, here ymd, falls back to day first but keeps its own wording.
TEST(DateIssues, EveryDateAmbiguousAsksTheRegion) {
  DateFile file;
  file.Cells({"03/04/2024", "05/06/2024"});
  DateOrder& order = file.internals.date_order["Order Date"];
  order.either = 2;
  order.either_mask = {true, true};
  struct Case {
    RegionDates region;
    const char* recommended;
    const char* reason;
    const char* day_label;
    const char* month_label;
  } cases[] = {
      {kUk, "day_first",
       "Nothing else in the file says which, so day first (the UK way) is recommended.",
       "Read as day/month (UK style)", "Read as month/day"},
      {kUs, "month_first",
       "Nothing else in the file says which, so month first (the US way) is recommended.",
       "Read as day/month", "Read as month/day (US style)"},
      {{"ymd", "odd style", "an odd way"},
       "day_first",
       "Nothing else in the file says which, so day first (an odd way) is recommended.",
       "Read as day/month (odd style)",
       "Read as month/day"},
  };
  for (const Case& c : cases) {
    const Issues issues = file.Run(c.region);
    ASSERT_EQ(issues.size(), 1u);
    const Json& j = issues[0].j;
    EXPECT_EQ(j["id"], "Order Date.date_order");
    EXPECT_EQ(j["title"], "Order Date: every date could be read two ways");
    EXPECT_EQ(j["detail"],
              std::string("No value in Order Date has a day over 12, so 2 dates (e.g. 03/04/2024) "
                          "could be read day first or month first. ") +
                  c.reason);
    // The reason appears twice, at the end of the detail and by itself under order_evidence, so
    // both have to change together.
    EXPECT_EQ(j["order_evidence"], c.reason);
    EXPECT_EQ(j["fix"]["recommended"], c.recommended);
    EXPECT_EQ(
        j["fix"]["options"],
        Json::array(
            {{{"action", "day_first"}, {"label", c.day_label}, {"effect", "dates read day first"}},
             {{"action", "month_first"},
              {"label", c.month_label},
              {"effect", "dates read month first"}},
             {{"action", "keep"},
              {"label", "Read each value whichever way fits (not recommended)"},
              {"effect", "no change"}}}));
    // Every row is equally uncertain, so there is no minority to mark.
    EXPECT_TRUE(issues[0].mask.empty());
  }
}

// Fixes the order of the issues as date order, then future, then old. All three are raised for the
// same column.
TEST(DateIssues, FutureAndOldDatesAfterTheOrderIssue) {
  DateFile file = TwoOrders(4, 1);
  file.column_profile["future"] = 1;
  // The example value 13/01/2099 is not in the cells, where row 2 holds 13/01/2024. It shows that
  // the examples are taken from the column profile and not read again from the rows.
  file.column_profile["future_examples"] = Json::parse(R"j([{"row": 2, "value": "13/01/2099"}])j");
  file.column_profile["before_1950"] = 3;
  file.column_profile["before_1950_examples"] =
      Json::parse(R"j([{"row": 1, "value": "01/01/1900"}])j");
  file.internals.future["Order Date"] = {false, true, false, false, false};
  file.internals.ancient["Order Date"] = {true, false, true, true, false};
  // The amounts add up to 100, so a row's amount is also its percentage. The future mask marks row
  // 2 alone, which gives an impact of 30 and 30%.
  file.internals.numbers["Amount"] = testing::NumbersOf({10, 30, 20, 20, 20});
  file.measures = {"Amount"};
  const Issues issues = file.Run();
  ASSERT_EQ(issues.size(), 3u);
  EXPECT_EQ(issues[0].j["kind"], "date_order");

  const Json& future = issues[1].j;
  EXPECT_EQ(future["id"], "Order Date.future");
  EXPECT_EQ(future["kind"], "future_dates");
  EXPECT_EQ(future["dimension"], "validity");
  EXPECT_EQ(future["severity"], "medium");
  EXPECT_EQ(future["title"], "Order Date: 1 date is in the future");
  EXPECT_EQ(future["detail"], "Later than today — usually a typing error or a wrong year.");
  EXPECT_EQ(future["examples"], file.column_profile["future_examples"]);
  EXPECT_EQ(future["impact"], Json::parse(R"({"measure": "Amount", "value": 30.0, "pct": 30.0})"));
  EXPECT_EQ(future["fix"]["recommended"], "keep");
  EXPECT_EQ(issues[1].mask, file.internals.future["Order Date"]);

  const Json& old = issues[2].j;
  EXPECT_EQ(old["id"], "Order Date.old");
  EXPECT_EQ(old["kind"], "old_dates");
  EXPECT_EQ(old["severity"], "low");
  EXPECT_EQ(old["rows"], 3);
  EXPECT_EQ(old["title"], "Order Date: 3 dates are before 1950");
  EXPECT_EQ(old["detail"], "Often a placeholder such as 01/01/1900 standing in for 'no date'.");
  // Old dates carry no impact, although a measure is present and the marked rows hold 50 of the
  // 100.
  EXPECT_TRUE(old["impact"].is_null());
  EXPECT_EQ(old["fix"]["options"], Json::parse(R"j([
    {"action": "keep", "label": "Load them as they are", "effect": "no change"},
    {"action": "quarantine", "label": "Set these rows aside", "effect": "rows set aside"}])j"));
  EXPECT_EQ(issues[2].mask, file.internals.ancient["Order Date"]);
}

TEST(DateIssues, OnlyDateColumnsAreLookedAt) {
  DateFile file = TwoOrders(4, 1);
  // The type reaches the check both as a value of its own and inside the column profile, so both
  // are changed. The order evidence and a future count are still there and must be ignored.
  file.type = "VARCHAR";
  file.column_profile = {{"type", "VARCHAR"}, {"future", 2}};
  EXPECT_TRUE(file.Run().empty());
  // A DATE column without order evidence raises no order issue.
  DateFile bare;
  bare.Cells({"2024-01-01"});
  EXPECT_TRUE(bare.Run().empty());
}

// An ambiguous "Order Date" beside "Invoice Date": `month_first` rows whose
// invoice month agrees with the month-first reading, `day_first` rows with the
// day-first one, and two rows that count for neither (outside the either-mask,
// and with no invoice date).
struct Witness {
  std::vector<std::string> cells;
  Mask either;
  Internals internals;
  std::vector<core::ColumnGuess> columns = Guesses({"Order Date", "Invoice Date"});

  Witness(size_t month_first, size_t day_first) {
    std::vector<core::Date> invoice;
    // The cell 03/04/2024 is March read month first and April read day first, so a March invoice
    // agrees with the first reading and an April one with the second. The days 20 and 10 match
    // neither reading, which leaves the month as the only thing to agree on.
    for (size_t i = 0; i < month_first; ++i) invoice.push_back({2024, 3, 20});
    for (size_t i = 0; i < day_first; ++i) invoice.push_back({2024, 4, 10});
    invoice.push_back({2024, 4, 10});  // outside the either-mask
    invoice.push_back({2024, 4, 10});  // not read
    cells.assign(invoice.size(), "03/04/2024");
    either = Mask(invoice.size(), true);
    // Both trailing rows hold April dates that would count for day first if they were let in. One
    // is kept out by this mask and the other by its ok flag below.
    either[invoice.size() - 2] = false;
    DateValues dates = DatesOf(invoice);
    dates.ok.back() = false;
    // The column being settled has parsed dates of its own, all default ones, yet the expected
    // reasons name only the other column.
    internals.dates["Order Date"] = DatesOf(std::vector<core::Date>(invoice.size()));
    internals.dates["Invoice Date"] = dates;
  }

  std::pair<std::string, std::string> Order(const RegionDates& region = kUk) const {
    // The views point into cells, so they are good only for the length of this call. The result
    // owns its strings and can outlive the Witness it came from.
    std::vector<std::string_view> views(cells.begin(), cells.end());
    return OrderFromOtherColumns("Order Date", views, either, internals, columns, region);
  }
};

// The cases sit on both sides of two limits. Three agreeing rows against none are enough and two
// are not; against one dissenting row, five are enough and four are not. Below either limit the
// region's fallback is used. The 0/40 reason would say 42 rows if the two trailing rows were
// counted.
TEST(OrderFromOtherColumns, AWitnessMustWinClearly) {
  const std::string fallback =
      "Nothing else in the file says which, so day first (the UK way) is recommended.";
  struct Case {
    size_t month_first, day_first;
    const char* action;
    std::string reason;
  } cases[] = {
      {5, 1, "month_first",
       "Read month first, the month agrees with Invoice Date on 5 rows (day first: 1), so month "
       "first is recommended."},
      {4, 1, "day_first", fallback},
      {3, 0, "month_first",
       "Read month first, the month agrees with Invoice Date on 3 rows (day first: 0), so month "
       "first is recommended."},
      {2, 0, "day_first", fallback},
      {0, 40, "day_first",
       "Read day first, the month agrees with Invoice Date on 40 rows (month first: 0), so day "
       "first is recommended."},
      {0, 1200, "day_first",
       "Read day first, the month agrees with Invoice Date on 1,200 rows (month first: 0), so day "
       "first is recommended."},
      {0, 0, "day_first", fallback},
  };
  for (const Case& c : cases) {
    const auto [action, reason] = Witness(c.month_first, c.day_first).Order();
    EXPECT_EQ(action, c.action) << c.month_first << "/" << c.day_first;
    EXPECT_EQ(reason, c.reason);
  }
  // The same 2 to 0 count gives day first for the UK region above, so it is the region and not the
  // weak witness that decides here.
  EXPECT_EQ(Witness(2, 0).Order(kUs).first, "month_first");
}

// Both candidates agree on the same ten rows, so the order of the columns list breaks the tie and
// Due Date is named.
TEST(OrderFromOtherColumns, FirstOfEqualWitnessesIsTaken) {
  Witness file(0, 10);
  file.columns = Guesses({"Order Date", "Due Date", "Invoice Date"});
  file.internals.dates["Due Date"] = file.internals.dates["Invoice Date"];
  EXPECT_NE(file.Order().second.find("agrees with Due Date"), std::string::npos);
  // A column without parsed dates is never a witness.
  file.columns = Guesses({"Order Date", "Note", "Invoice Date"});
  // Due Date still has parsed dates in the internals, but it has left the columns list and so is
  // not considered.
  EXPECT_NE(file.Order().second.find("agrees with Invoice Date"), std::string::npos);
}

}  // namespace
}  // namespace ks::files::quality

namespace ks::files::quality {
namespace {

TEST(ActiveRegionDates, FollowsTheActiveRegionPack) {
  packs::SetActive("us");
  // Taken before the switch to "in" and compared after it, so the result must keep its values when
  // the active pack changes.
  const RegionDates us = ActiveRegionDates();
  packs::SetActive("in");
  EXPECT_EQ(us.order, "mdy");
  EXPECT_EQ(us.name, "US style");
  EXPECT_EQ(us.way, "the US way");
  // The "in" pack stays active when the test ends, so a test that needs another region has to set
  // it itself.
  EXPECT_EQ(OrderLabels(ActiveRegionDates()).first, "Read as day/month (Indian style)");
}

}  // namespace
}  // namespace ks::files::quality
