/*
 * Checks how the months covered by a file's dates are worked out and reported. TimelinessOf turns
 * a profile and parsed dates into a Json result with the first and last month, a score and the
 * missing months, or a note where gaps are not judged. PeriodGapsIssue takes a result of that
 * shape and turns missing months into an issue, while PeriodsInColumnsIssue deals with files whose
 * periods are columns. The tests build the inputs to both issue functions by hand, so a change to
 * the shape of the result has to be made in these tests too.
 */
#include <gtest/gtest.h>

#include "file_checks_fixture.h"
#include "files/quality/checks.h"

namespace ks::files::quality {
namespace {

using testing::DatesOf;
using testing::Guesses;

// Passed in as today's date so that the results do not depend on the clock. It lies mid-month so
// that a past and a future day can share a month.
constexpr core::Date kToday{2025, 6, 15};

// One date per listed month ("2024-01" as {2024, 1}), on its 10th.
std::vector<core::Date> Months(std::initializer_list<std::pair<int, int>> months) {
  std::vector<core::Date> out;
  for (const auto& [year, month] : months) out.push_back({year, month, 10});
  return out;
}

// Every month from (y1, m1) to (y2, m2), one date each.
std::vector<core::Date> Span(int y1, int m1, int y2, int m2) {
  std::vector<core::Date> out;
  // Months are compared only in the last year. Span(2024, 11, 2025, 2) gives November and
  // December, wraps to January 2025 and stops after February. A start later than the end gives an
  // empty list.
  for (int y = y1, m = m1; y < y2 || (y == y2 && m <= m2);) {
    out.push_back({y, m, 10});
    if (++m > 12) m = 1, ++y;
  }
  return out;
}

// Profiles one DATE column with every row filled. The default layout becomes a Json null, meaning
// that no layout was found.
Json Timeliness(const std::vector<core::Date>& dates, const Json& layout = nullptr) {
  Internals internals;
  internals.dates["Date"] = DatesOf(dates);
  const Json profile = {{"columns", {{"Date", {{"type", "DATE"}, {"filled", dates.size()}}}}}};
  return TimelinessOf(profile, Guesses({"Date"}), internals, layout, kToday);
}

TEST(TimelinessOf, MonthsCoveredFromFirstToLast) {
  std::vector<core::Date> year = Span(2024, 1, 2024, 12);
  // Index 5 is June, which leaves 11 of 12 months with rows: 11 / 12 is 91.7 after rounding.
  year.erase(year.begin() + 5);  // June
  EXPECT_EQ(Timeliness(year), Json::parse(R"({"column": "Date", "score": 91.7, "first": "2024-01",
      "last": "2024-12", "missing_months": ["2024-06"]})"));
  // One day only: a month, nothing missing, no note.
  EXPECT_EQ(Timeliness({{2024, 3, 1}, {2024, 3, 1}}),
            Json::parse(R"({"column": "Date", "score": 100.0, "first": "2024-03",
      "last": "2024-03", "missing_months": []})"));
  // Years keep no leading zeros.
  EXPECT_EQ(Timeliness({{999, 3, 1}})["first"], "999-03");
}

TEST(TimelinessOf, NotesInPlaceOfGaps) {
  const std::string five_years = "Over five years of dates; month gaps not checked.";
  const std::string start_dates =
      "The dates look like start or effective dates rather than a record of events; month gaps "
      "not checked.";
  EXPECT_FALSE(Timeliness(Span(2020, 1, 2024, 12)).contains("note"));  // exactly 60 months
  // January 2020 to January 2025 is 61 months, one over the limit. Gaps are then not judged, so
  // the score is 100 and no month is listed as missing.
  const Json long_span = Timeliness(Span(2020, 1, 2025, 1));
  EXPECT_EQ(long_span["note"], five_years);
  EXPECT_EQ(long_span["score"], 100);
  EXPECT_EQ(long_span["missing_months"], Json::array());
  EXPECT_EQ(long_span["first"], "2020-01");

  // 60% of the rows on one date, in a year with two empty months.
  std::vector<core::Date> busy = Span(2024, 1, 2024, 10);
  busy.push_back({2024, 12, 10});
  // The 11 monthly rows and these 17 make 28, so one date holds 17 / 28, or 60.7%, of them. The
  // row on 10 April is a different date and does not add to it.
  busy.insert(busy.end(), 17, core::Date{2024, 4, 1});
  EXPECT_EQ(Timeliness(busy)["note"], start_dates);
  // Fewer than half the months have rows.
  EXPECT_EQ(Timeliness(Months({{2020, 1}, {2023, 12}}))["note"], start_dates);
}

// Dates up to and including today count. If all of them are later there is no range to describe,
// and the result is null.
TEST(TimelinessOf, FutureDatesDoNotCount) {
  EXPECT_EQ(Timeliness({{2025, 5, 1}, {2025, 6, 15}})["last"], "2025-06");  // today counts
  EXPECT_EQ(Timeliness({{2025, 5, 1}, {2025, 6, 16}})["last"], "2025-05");
  EXPECT_TRUE(Timeliness({{2025, 6, 16}, {2026, 1, 1}}).is_null());
}

TEST(TimelinessOf, MainColumnAndLayouts) {
  Internals internals;
  internals.dates["Start"] = DatesOf(Months({{2024, 1}, {2024, 3}}));
  internals.dates["End"] = DatesOf(Months({{2024, 1}, {2024, 2}}));
  Json profile = {
      {"columns",
       {{"Start", {{"type", "DATE"}, {"filled", 2}}}, {"End", {{"type", "DATE"}, {"filled", 2}}}}}};
  const auto columns = Guesses({"Start", "End"});
  // Both columns have two filled values, so the one listed first is taken.
  EXPECT_EQ(TimelinessOf(profile, columns, internals, nullptr, kToday)["column"], "Start");
  // Only the count in the profile changes, while the parsed dates of End stay at two, so the
  // choice rests on the profile.
  profile["columns"]["End"]["filled"] = 3;
  EXPECT_EQ(TimelinessOf(profile, columns, internals, nullptr, kToday)["column"], "End");

  // The internals still hold dates for Start and End, but the profile has no DATE column, so they
  // are not used. Without period columns in the layout the answer is null.
  const Json no_dates = {{"columns", {{"Jan", {{"type", "BIGINT"}}}}}};
  const Json layout = {{"period_columns", {"Jan", "Feb"}}};
  EXPECT_TRUE(TimelinessOf(no_dates, Guesses({"Jan"}), internals, nullptr, kToday).is_null());
  EXPECT_TRUE(
      TimelinessOf(no_dates, Guesses({"Jan"}), internals, Json::object(), kToday).is_null());
  EXPECT_EQ(TimelinessOf(no_dates, Guesses({"Jan"}), internals, layout, kToday),
            Json::parse(R"({"column": null, "score": 100,
      "note": "Periods are columns; all of them are present."})"));
}

FileCheck NoFile() {
  // These are static so that a FileCheck that refers to them stays valid after the return. The
  // last value is the total row count.
  static const Json kProfile = Json::object();
  static const std::vector<core::ColumnGuess> kColumns;
  static const Internals kInternals;
  static const std::vector<std::string> kMeasures;
  return {kProfile, kColumns, kInternals, kMeasures, 40};
}

// Six months are listed in full. A seventh is cut off and replaced by an ellipsis straight after
// the sixth, while the title still gives the full count.
TEST(PeriodGapsIssue, ListsAtMostSixMonths) {
  struct Case {
    Json missing;
    const char* title;
    const char* shown;
  } cases[] = {
      {{"2024-02"}, "1 month(s) have no rows", "2024-02"},
      {{"2024-02", "2024-03", "2024-04", "2024-05", "2024-06", "2024-07"},
       "6 month(s) have no rows",
       "2024-02, 2024-03, 2024-04, 2024-05, 2024-06, 2024-07"},
      {{"2024-02", "2024-03", "2024-04", "2024-05", "2024-06", "2024-07", "2024-08"},
       "7 month(s) have no rows",
       "2024-02, 2024-03, 2024-04, 2024-05, 2024-06, 2024-07…"},
  };
  for (const Case& c : cases) {
    const Json timeliness = {{"column", "Date"},
                             {"score", 50.0},
                             {"first", "2024-01"},
                             {"last", "2024-12"},
                             {"missing_months", c.missing}};
    Issues out;
    PeriodGapsIssue(NoFile(), timeliness, out);
    ASSERT_EQ(out.size(), 1u);
    const Json& j = out[0].j;
    EXPECT_EQ(j["id"], "periods.gaps");
    EXPECT_EQ(j["kind"], "period_gaps");
    EXPECT_EQ(j["dimension"], "timeliness");
    EXPECT_EQ(j["column"], "Date");
    // A missing month has no rows to point at, so the count, the percentage and the mask stay
    // empty.
    EXPECT_EQ(j["rows"], 0);
    EXPECT_EQ(j["rows_pct"], 0);
    EXPECT_EQ(j["title"], c.title);
    EXPECT_EQ(j["detail"], std::string("Date runs from 2024-01 to 2024-12, but has nothing for ") +
                               c.shown +
                               ". A trend over this range will show those months as zero.");
    EXPECT_EQ(j["fix"]["options"], Json::array());
    EXPECT_TRUE(out[0].mask.empty());
  }
  // No issue is raised for a null result, an empty list or a value that is not a list.
  for (const Json& timeliness :
       {Json(nullptr), Json{{"missing_months", Json::array()}}, Json{{"missing_months", "x"}}}) {
    Issues out;
    PeriodGapsIssue(NoFile(), timeliness, out);
    EXPECT_TRUE(out.empty()) << timeliness.dump();
  }
}

TEST(PeriodsInColumnsIssue, OnlyWithALayout) {
  Issues out;
  PeriodsInColumnsIssue(NoFile(), nullptr, out);
  PeriodsInColumnsIssue(NoFile(), Json::object(), out);
  EXPECT_TRUE(out.empty());
  PeriodsInColumnsIssue(NoFile(), {{"period_columns", {"Jan", "Feb", "Mar"}}}, out);
  ASSERT_EQ(out.size(), 1u);
  const Json& j = out[0].j;
  EXPECT_EQ(j["id"], "shape.periods_in_columns");
  EXPECT_EQ(j["kind"], "periods_in_columns");
  EXPECT_EQ(j["severity"], "info");
  EXPECT_TRUE(j["column"].is_null());
  EXPECT_EQ(j["title"], "3 time periods are columns");
  EXPECT_EQ(j["fix"]["recommended"], "apply");
  EXPECT_EQ(j["fix"]["control"], "applyReshape");
  EXPECT_EQ(
      j["fix"]["options"],
      Json::parse(R"([{"action": "apply", "label": "Turn them into rows", "effect": "reshaped"},
      {"action": "keep", "label": "Keep the columns", "effect": "no change"}])"));
  out.clear();
  // The key is there but holds a string, so the issue is still raised, with a count of zero.
  PeriodsInColumnsIssue(NoFile(), {{"period_columns", "Jan"}}, out);
  EXPECT_EQ(out.at(0).j["title"], "0 time periods are columns");
}

// Items that are not strings are turned into text, null as an empty string and true with a capital
// T. A value that is not a list gives nullopt and is not treated as a list of one.
TEST(StrList, ListsOnly) {
  EXPECT_EQ(StrList(Json::parse(R"(["a", null, 3, 2.5, true])")),
            (std::vector<std::string>{"a", "", "3", "2.5", "True"}));
  EXPECT_EQ(StrList("2024-01"), std::nullopt);
  EXPECT_EQ(StrList(nullptr), std::nullopt);
}

}  // namespace
}  // namespace ks::files::quality
