// The gap of one figure between two rows: rows named by a number of a place column said with its
// column twice ("between position 1 and position 3"), and by names over a table of years ("the
// difference in years between A and B"). Anything less certain stays unread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;

// Standings with one row per position; medals whose ranks hold a tie (two nations at 4);
// boats with one year column; races with two year columns.
Vocab Tables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 8,
    "tables": [
      {"ref": "standings", "rows": 5, "columns": [
        {"name": "Position", "kind": "number", "distinct": 5, "filled": 5},
        {"name": "Driver", "kind": "text",
         "samples": ["Ana Ruiz", "Bo Lind", "Cy Hart", "Di Moss", "Ed Vane"]},
        {"name": "Points", "kind": "number", "role": "measure"}]},
      {"ref": "medals", "rows": 5, "columns": [
        {"name": "Rank", "kind": "number", "distinct": 4, "filled": 5},
        {"name": "Nation", "kind": "text",
         "samples": ["Japan", "Iran", "Kenya", "Peru", "Chile"]},
        {"name": "Gold", "kind": "number", "role": "measure"}]},
      {"ref": "boats", "rows": 4, "columns": [
        {"name": "Name", "kind": "text", "samples": ["Hippo", "Hijack", "Hilary", "Hiawatha"]},
        {"name": "Year Built", "kind": "number", "samples": ["1958", "1959", "1960", "1961"]},
        {"name": "Builder", "kind": "text", "samples": ["Turner", "Nixon"]}]},
      {"ref": "races", "rows": 4, "columns": [
        {"name": "Race", "kind": "text", "samples": ["Alpha Cup", "Beta Run", "Gamma Dash",
                                                     "Delta Loop"]},
        {"name": "First Year", "kind": "number", "samples": ["1950", "1960"]},
        {"name": "Last Year", "kind": "number", "samples": ["1970", "1990"]}]}]})"));
}

Parsed ReadGap(std::string_view question) {
  static const Vocab kTables = Tables();
  return Parse(kTables, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(GapOfTwoRows, ReadsThePlacesAndTheNamesSetAgainstEachOther) {
  struct Case {
    const char* question;
    const char* table;
    std::vector<std::string> measures, groupings, filters;
  };
  const Case cases[] = {
      // The column said again before the second number: the first is no range's start.
      {"what is the difference in points between position 1 and position 3?",
       "standings",
       {"sum(Points)"},
       {"Position"},
       {"Position in 1|3"}},
      {"difference in points between the position 4 and the position 2",
       "standings",
       {"sum(Points)"},
       {"Position"},
       {"Position in 4|2"}},
      {"what is the difference in years between Hippo and Hijack?",
       "boats",
       {"max(Year Built)"},
       {"Name"},
       {"Name in Hippo|Hijack"}},
      {"how many years apart were Hilary and Hiawatha built?",
       "boats",
       {"max(Year Built)"},
       {"Name"},
       {"Name in Hilary|Hiawatha"}},
      {"what is the year difference between Hiawatha and Hippo?",
       "boats",
       {"max(Year Built)"},
       {"Name"},
       {"Name in Hiawatha|Hippo"}},
      {"how many years were there between Hijack and Hippo",
       "boats",
       {"max(Year Built)"},
       {"Name"},
       {"Name in Hijack|Hippo"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadGap(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(parsed.choices.output, "difference") << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

TEST(GapOfTwoRows, LeavesUnsureRowsUnread) {
  const char* const questions[] = {
      // Ranks that hold a tie: a place may pick two rows.
      "what is the difference in gold between rank 1 and rank 4?",
      // Two different words before the numbers name no one column twice.
      "what is the difference in points between position 1 and driver 3?",
      // A builder stands on several boats: no one year each.
      "what is the difference in years between Turner and Nixon?",
      // Two year columns: which year is asked is not said.
      "what is the difference in years between Alpha Cup and Beta Run?",
      // A word the gap does not explain.
      "what is the difference in years between Hippo and Hijack sinking?",
  };
  for (const char* question : questions) {
    const Parsed parsed = ReadGap(question);
    EXPECT_FALSE(parsed.complete && parsed.choices.output == "difference")
        << question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
