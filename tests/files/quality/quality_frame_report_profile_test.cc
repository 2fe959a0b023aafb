/*
 * Checks what is worked out from a table or its profile before the report is written: which rows
 * repeat, which column acts as a key, and what must be hidden. Personal columns are found by a
 * flag in the profile. That flag drives two separate outputs, the examples inside issues and the
 * profile copy in the report, so both are tested against the same PersonalProfile. Values of other
 * columns must pass through unmasked.
 */
#include <gtest/gtest.h>

#include "files/quality/report_profile.h"

namespace ks::files::quality {
namespace {

// The table holds string views, so a cell is stored as the view that Keep returns. A view taken
// straight from the argument would dangle after the call, since callers pass temporary lists.
core::Rows Table(std::vector<std::string> cols, const std::vector<std::vector<std::string>>& rows) {
  core::Rows out(std::move(cols));
  for (const auto& row : rows) {
    std::vector<std::string_view> cells;
    for (const std::string& cell : row) cells.push_back(out.Keep(cell));
    out.data.push_back(cells);
  }
  return out;
}

core::ColumnGuess ProfileGuess(std::string name) {
  core::ColumnGuess guess;
  guess.original_name = std::move(name);
  return guess;
}

// The first of a set of equal rows stays unmarked, so removing the marked ones leaves one copy.
// Cells are compared exactly, so "1 " differs from "1", and cell borders count: AB, C and A, BC
// join to the same text but are different rows. Rows without columns are not repeats of each
// other.
TEST(RepeatedRows, MarksLaterExactRepeats) {
  const core::Rows rows = Table(
      {"a", "b"}, {{"x", "1"}, {"x", "1"}, {"x", "1 "}, {"AB", "C"}, {"A", "BC"}, {"x", "1"}});
  EXPECT_EQ(RepeatedRows(rows, 6), (Mask{false, true, false, false, false, true}));
  EXPECT_EQ(RepeatedRows(rows, 0), Mask{});
  const core::Rows no_columns = Table({}, {{}, {}});
  EXPECT_EQ(RepeatedRows(no_columns, 2), (Mask{false, false}));
}

// Keys start over after 100,000 rows, so rows 100,000 to 119,999 repeat rows 0 to 19,999, which
// makes 20,000 marks. An original and its repeat lie far apart, so a repeat must be found across
// the whole table and not just nearby.
TEST(RepeatedRows, ManyRowsHashedInParts) {
  core::Rows rows({"a", "b"});
  for (int row = 0; row < 120'000; ++row) {
    const std::string key = std::to_string(row % 100'000);
    rows.AddRow({key, row % 100'000 == 7 ? "x" : "y"});
  }
  const Mask marks = RepeatedRows(rows, static_cast<int64_t>(rows.Len()));
  EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 20'000);
  EXPECT_FALSE(marks[99'999]);
  EXPECT_TRUE(marks[100'000]);
  EXPECT_TRUE(marks[119'999]);
}

// The percentages are passed in and not derived from the counts, so a case can move one condition
// at a time.
Json KeyProfile(double filled, double distinct, double filled_pct, double distinct_pct,
                bool code = true) {
  return {{"looks_like_code", code},
          {"filled", filled},
          {"distinct", distinct},
          {"filled_pct", filled_pct},
          {"distinct_pct", distinct_pct}};
}

// A key must look like a code, be almost fully filled and almost fully distinct, yet have at least
// one repeat: 995 distinct of 1000 qualifies, 1000 of 1000 has nothing to report. An empty name
// means no key was found.
TEST(KeyColumn, CodeLikeAndRepeating) {
  struct Case {
    const char* label;
    Json column;
    bool key;
  } cases[] = {
      {"repeats", KeyProfile(1000, 995, 100, 99.5), true},
      {"all distinct", KeyProfile(1000, 1000, 100, 100), false},
      {"too few distinct", KeyProfile(1000, 899, 100, 89.9), false},
      {"not a code", KeyProfile(1000, 995, 100, 99.5, false), false},
      {"sparse", KeyProfile(1000, 995, 98, 99.5), false},
      {"empty", KeyProfile(0, 0, 100, 100), false},
  };
  for (const Case& c : cases) {
    const Json profile = {{"columns", {{"Id", c.column}}}};
    EXPECT_EQ(KeyColumn(profile, {ProfileGuess("Id")}), c.key ? "Id" : "") << c.label;
  }
  const Json two = {{"columns",
                     {{"A", KeyProfile(1000, 995, 100, 99.5)},
                      {"B", KeyProfile(1000, 995, 100, 99.5)},
                      {"C", KeyProfile(1000, 998, 100, 99.8)}}}};
  // Equal candidates go to the first in column order; otherwise the higher distinct share wins, so
  // C at 99.8 beats A at 99.5.
  EXPECT_EQ(KeyColumn(two, {ProfileGuess("A"), ProfileGuess("B")}), "A");
  EXPECT_EQ(KeyColumn(two, {ProfileGuess("A"), ProfileGuess("B"), ProfileGuess("C")}), "C");
}

// "stray" is a top value that is not an object, there to show that such entries are dropped. City
// carries the flag as false, so having personal_data is not enough to make a column personal.
Json PersonalProfile() {
  return {{"rows", 3},
          {"columns",
           {{"Mobile",
             {{"type", "VARCHAR"},
              {"min", "98765 43210"},
              {"max", "99999 00000"},
              {"top_values", {{{"value", "98765 43210"}, {"count", 2}}, "stray"}},
              {"hidden_examples", {{{"row", 1}, {"value", "98765 43210"}}}},
              {"personal_data", {{"personal", true}, {"kind", "mobile"}}}}},
            {"City",
             {{"type", "VARCHAR"},
              {"min", "Agra"},
              {"variants", {{"groups", 1}, {"examples", Json::array()}}},
              {"personal_data", {{"personal", false}}}}}}}};
}

TEST(PersonalColumns, ReadsTheFlag) {
  EXPECT_EQ(PersonalColumns(PersonalProfile()), (std::set<std::string, std::less<>>{"Mobile"}));
}

// Masking keeps the last four digits: 98765 43210 becomes XXXXXX3210, and the quotes around the
// hidden example go too. Null stays null, and the example that is masked from the start comes out
// the same.
TEST(MaskPersonalExamples, MasksOtherIssuesOfPersonalColumns) {
  Issues issues;
  IssueContent hidden;
  hidden.column = "Mobile";
  hidden.examples =
      Json::array({{{"row", 1}, {"value", "'98765 43210'"}}, {{"row", 2}, {"value", nullptr}}});
  issues.push_back(NewIssue("Mobile.hidden", "hidden_chars", "consistency", "medium", hidden));
  IssueContent personal;
  personal.column = "Mobile";
  personal.examples = Json::array({{{"row", 1}, {"value", "XXXXXX3210"}}});
  issues.push_back(NewIssue("Mobile.personal", "personal_data", "privacy", "high", personal));
  IssueContent variants;
  variants.column = "Mobile";
  variants.examples = Json::array(
      {{{"keep", "98765 43210"}, {"variants", {"98765-43210", 5}}}, {{"keep", "12345 67890"}}});
  issues.push_back(NewIssue("Mobile.variants", "variants", "consistency", "medium", variants));
  IssueContent city;
  city.column = "City";
  city.examples = Json::array({{{"row", 1}, {"value", "Agra"}}});
  issues.push_back(NewIssue("City.ws", "whitespace", "consistency", "low", city));

  MaskPersonalExamples(issues, PersonalProfile());
  EXPECT_EQ(issues[0].j["examples"][0]["value"], "XXXXXX3210");
  EXPECT_TRUE(issues[0].j["examples"][1]["value"].is_null());
  EXPECT_EQ(issues[1].j["examples"][0]["value"], "XXXXXX3210");
  EXPECT_EQ(issues[2].j["examples"][0]["keep"], "XXXXXX3210");
  // A variant that is not text is turned into text, 5 into "5", and an example without variants
  // gets an empty list.
  EXPECT_EQ(issues[2].j["examples"][0]["variants"], Json::array({"XXXXXX3210", "5"}));
  EXPECT_EQ(issues[2].j["examples"][1]["variants"], Json::array());
  EXPECT_EQ(issues[3].j["examples"][0]["value"], "Agra");
}

// The report is a list in the profile's column order, so Mobile is at 0 and City at 1. Masked top
// values keep their counts, min and max become null, and the variants object shrinks to its number
// of groups.
TEST(ProfileForReport, DropsExamplesAndMasksPersonalColumns) {
  const Json report = ProfileForReport(PersonalProfile());
  ASSERT_EQ(report.size(), 2u);
  const Json& mobile = report[0];
  EXPECT_FALSE(mobile.contains("hidden_examples"));
  EXPECT_TRUE(mobile["min"].is_null());
  EXPECT_TRUE(mobile["max"].is_null());
  EXPECT_EQ(mobile["top_values"], Json::array({{{"value", "XXXXXX3210"}, {"count", 2}}}));
  const Json& city = report[1];
  EXPECT_EQ(city["min"], "Agra");
  EXPECT_FALSE(city.contains("variants"));
  EXPECT_EQ(city["variant_groups"], 1);
}

}  // namespace
}  // namespace ks::files::quality
