/*
 * Checks the issues raised about the text in a column's cells: hidden characters, extra spaces,
 * words that stand for a missing value, and columns with nothing filled. The fixture holds the
 * cells, the profile with its counts, and internals with row masks keyed by column name, and each
 * test fills just what its check needs. Counts and titles come from the profile, while masks come
 * from the internals, so a test has to keep the two in step itself.
 */
#include <gtest/gtest.h>

#include "quality_column_checks_fixture.h"

namespace ks::files::quality {
namespace {

TEST(HiddenCharsIssue, OffersToClean) {
  ColumnFixture column("City");
  // The first cell ends in a zero-width space and the third in a bell control code, one of each
  // sort that the detail text mentions.
  column.SetCells({"Pune\u200b", "Delhi", "Goa\u0007"});
  column.profile = {{"hidden_characters", 2},
                    {"hidden_examples", {{{"row", 1}, {"value", "'Pune\\u200b'"}}}}};
  // Rows 1 and 3 are marked to agree with the count of 2 in the profile; the issue is expected to
  // carry this mask unchanged.
  column.internals.hidden["City"] = {true, false, true};
  Issues issues = column.Run(HiddenCharsIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "City.hidden");
  EXPECT_EQ(issue["kind"], "hidden_chars");
  EXPECT_EQ(issue["dimension"], "consistency");
  EXPECT_EQ(issue["severity"], "medium");
  EXPECT_EQ(issue["title"], "City: 2 values contain hidden characters");
  EXPECT_EQ(issue["detail"],
            "Control codes or invisible spaces left by the exporting system. Two values that look "
            "identical are counted as different, and Excel will not open a file containing them.");
  // The examples are taken from the profile as they are, with the invisible character already
  // written as an escape.
  EXPECT_EQ(issue["examples"], column.profile["hidden_examples"]);
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"clean", "keep"}));
  EXPECT_EQ(issue["fix"]["recommended"], "clean");
  EXPECT_EQ(issues[0].mask, (Mask{true, false, true}));

  // The mask still marks two rows, yet the title says one, because the wording follows the
  // profile's count.
  column.profile["hidden_characters"] = 1;
  EXPECT_EQ(column.Run(HiddenCharsIssue)[0].j["title"], "City: 1 value contains hidden characters");
  column.profile["hidden_characters"] = 0;
  EXPECT_TRUE(column.Run(HiddenCharsIssue).empty());
}

TEST(WhitespaceIssue, ShowsTheFirstFiveInQuotes) {
  // The second argument picks Brand, at index 1, as the column under test.
  ColumnFixture column(std::vector<std::string>{"Id", "Brand"}, 1);
  // Seven of the eight cells have a leading, trailing or doubled space; "ok" is the exception that
  // makes the example rows skip a number.
  column.SetCells({"ABC ", "ok", " A", "B  C", "x ", "it's ", "y ", "z "});
  column.profile = {{"whitespace_issues", 7}};
  column.internals.whitespace["Brand"] = {true, false, true, true, true, true, true, true};
  const Issues issues = column.Run(WhitespaceIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "Brand.whitespace");
  EXPECT_EQ(issue["severity"], "low");
  EXPECT_EQ(issue["title"], "Brand: 7 values have extra spaces");
  EXPECT_EQ(issue["detail"],
            "Leading, trailing or doubled spaces make 'ABC ' and 'ABC' count as two different "
            "things.");
  EXPECT_EQ(issue["rows"], 7);
  // Row numbers start at 1 and skip row 2, which is not marked. Five examples is the limit, so "y
  // " and "z " are missing. A value is put in single quotes to make its spaces visible, or in
  // double quotes when it contains an apostrophe itself, as "it's " does.
  EXPECT_EQ(issue["examples"], Json::parse(R"([{"row":1,"value":"'ABC '"},
      {"row":3,"value":"' A'"},{"row":4,"value":"'B  C'"},{"row":5,"value":"'x '"},
      {"row":6,"value":"\"it's \""}])"));
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"trim", "keep"}));
  EXPECT_EQ(issue["fix"]["recommended"], "trim");
  EXPECT_EQ(issues[0].mask.size(), 8u);

  column.profile["whitespace_issues"] = 1;
  EXPECT_EQ(column.Run(WhitespaceIssue)[0].j["title"], "Brand: 1 value has extra spaces");
}

TEST(MissingWordsIssue, NamesTheFirstSixWordsAndTheControl) {
  ColumnFixture column(std::vector<std::string>{"Region", "Stock", "Rep"}, 1);
  column.total_rows = 20;
  column.profile = {{"missing_words", 9}};
  Json words = Json::object();
  // Eight words are stored so that the last two, "NA" and "unknown", show the limit of six in the
  // detail.
  for (const char* word : {"N/A", "-", "nil", "none", "null", "?", "NA", "unknown"})
    words[word] = 1;
  column.missing_tokens.Set("Stock", words);
  Issues issues = column.Run(MissingWordsIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "Stock.missing_words");
  EXPECT_EQ(issue["kind"], "missing_words");
  EXPECT_EQ(issue["dimension"], "completeness");
  EXPECT_EQ(issue["severity"], "medium");
  EXPECT_EQ(issue["title"], "Stock: 9 values are words meaning 'no value'");
  // The words are expected in the order they were added; sorted by key, '-' and '?' would come
  // first.
  EXPECT_EQ(issue["detail"],
            "Written as 'N/A', '-', 'nil', 'none', 'null', '?'. Loaded as text they count as "
            "answers; asked how many are missing, the file would report only the empty cells.");
  EXPECT_EQ(issue["examples"], Json::array());
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"blank", "keep"}));
  EXPECT_EQ(issue["fix"]["recommended"], "blank");
  // The control's suffix is the column's zero-based index, and Stock stands at index 1.
  EXPECT_EQ(issue["fix"]["control"], "nullTokens_1");
  EXPECT_TRUE(issues[0].mask.empty());

  // The control names the column's place among the file's columns.
  for (size_t place : {0u, 2u}) {
    ColumnFixture other(std::vector<std::string>{"Region", "Stock", "Rep"}, place);
    // No missing words are recorded for these columns, so the check must also cope with a count
    // that has no words to name.
    other.profile = {{"missing_words", 1}};
    EXPECT_EQ(other.Run(MissingWordsIssue)[0].j["fix"]["control"],
              "nullTokens_" + std::to_string(place));
  }
  column.profile["missing_words"] = 0;
  EXPECT_TRUE(column.Run(MissingWordsIssue).empty());
}

// The issue depends on `filled` being zero: even the fraction 0.5 prevents it. With no rows at all
// the column still counts as empty, but the percentage is 0, as there is nothing to divide by.
TEST(EmptyColumnIssue, OnlyWhenNothingIsFilled) {
  struct Case {
    Json profile;
    int64_t total_rows;
    bool raised;
    double pct;
  } cases[] = {
      {Json::object(), 5, true, 100},  // no profile entry reads filled as 0
      {{{"filled", 0}}, 5, true, 100}, {{{"filled", 0}}, 0, true, 0},
      {{{"filled", 1}}, 5, false, 0},  {{{"filled", 0.5}}, 5, false, 0},
  };
  for (const Case& c : cases) {
    ColumnFixture column("Notes");
    column.profile = c.profile;
    column.total_rows = c.total_rows;
    const Issues issues = column.Run(EmptyColumnIssue);
    ASSERT_EQ(issues.size(), c.raised ? 1u : 0u) << c.profile.dump();
    // The remaining expectations read issues[0], which does not exist for a case that raises
    // nothing.
    if (!c.raised) continue;
    const Json& issue = issues[0].j;
    EXPECT_EQ(issue["id"], "Notes.empty");
    EXPECT_EQ(issue["severity"], "low");
    EXPECT_EQ(issue["dimension"], "completeness");
    EXPECT_EQ(issue["title"], "Notes: the column is empty");
    EXPECT_EQ(issue["detail"], "No row has a value in it.");
    // All rows count as affected, so 5 rows give 100%.
    EXPECT_EQ(issue["rows"], c.total_rows);
    EXPECT_EQ(issue["rows_pct"], c.pct);
    EXPECT_EQ(Actions(issue), (std::vector<std::string>{"keep", "drop"}));
    EXPECT_EQ(issue["fix"]["recommended"], "keep");
  }
}

}  // namespace
}  // namespace ks::files::quality
