// A table named for deaths, one person a row: the verb of dying and the nouns of the victims
// say only that the rows are asked of; a column that counts the dead makes the rows something
// else, and the words are left unread.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

constexpr std::string_view kRiotDeaths = R"({"ref": "riot_deaths", "rows": 63, "columns": [
    {"name": "first_name", "kind": "text", "distinct": 60, "filled": 63,
     "samples": ["Cesar A.", "George", "Wallace"]},
    {"name": "age", "kind": "number", "db_type": "BIGINT", "distinct": 40, "filled": 62,
     "least": 15, "most": 65, "samples": ["18", "42", "38"]},
    {"name": "gender", "kind": "text", "distinct": 2, "filled": 63, "samples": ["Male", "Female"]},
    {"name": "neighborhood", "kind": "text", "distinct": 30, "filled": 63,
     "samples": ["Westlake", "Chinatown", "Koreatown"]},
    {"name": "death_date", "kind": "date", "db_type": "DATE", "distinct": 6, "filled": 63,
     "role": "date", "samples": ["1992-04-30", "1992-05-01"]}]})";

// One row a disaster, with the deaths it caused counted in a column.
constexpr std::string_view kDisasterDeaths = R"({"ref": "disaster_deaths", "rows": 40,
  "columns": [
    {"name": "disaster", "kind": "text", "distinct": 40, "filled": 40,
     "samples": ["Flood", "Quake", "Storm"]},
    {"name": "region", "kind": "text", "distinct": 5, "filled": 40,
     "samples": ["Asia", "Europe", "Africa"]},
    {"name": "deaths", "kind": "number", "db_type": "BIGINT", "distinct": 38, "filled": 40,
     "least": 1, "most": 90000, "samples": ["12", "5400", "90000"]}]})";

TEST(PeopleAnEventBefell, TheDeadAreTheRows) {
  ExpectReadings(
      testing::FileVocab(kRiotDeaths, 1),
      {{"how many people died in Koreatown?",
        "riot_deaths",
        {"count(*)"},
        {},
        {"neighborhood = Koreatown"},
        true},
       {"how many people were killed in Koreatown?",
        "riot_deaths",
        {"count(*)"},
        {},
        {"neighborhood = Koreatown"},
        true},
       {"what was the average age of the victims?", "riot_deaths", {"avg(age)"}, {}, {}, true},
       {"what was the age of the youngest victim?", "riot_deaths", {"min(age)"}, {}, {}, true}});
}

TEST(PeopleAnEventBefell, ThoseWhoDiedAreTheWholeOfAShare) {
  const Parsed parsed = Parse(testing::FileVocab(kRiotDeaths, 1),
                              "what percentage of those who died were female?", Calendar{});
  EXPECT_EQ(parsed.choices.output, "share");
  ASSERT_EQ(parsed.choices.share_of.size(), 1u);
  EXPECT_EQ(parsed.choices.share_of.front().column, "gender");
  EXPECT_TRUE(parsed.complete);
}

TEST(PeopleAnEventBefell, AColumnOfTheDeadCountsThemInstead) {
  // A count of rows here would be of disasters, not of the people they killed.
  ExpectReadings(testing::FileVocab(kDisasterDeaths, 1), {{"how many people died in Asia?",
                                                           "disaster_deaths",
                                                           {"sum(deaths)"},
                                                           {},
                                                           {"region = Asia"},
                                                           true}});
}

}  // namespace
}  // namespace ks::answer
