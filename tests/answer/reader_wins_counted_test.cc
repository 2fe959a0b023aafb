// "Wins" in the plural counts wins: over a table of clubs' finals it names the count headed
// "Winner" beside the count of runners-up, never the year of a club's last win, and where no
// column counts wins the year is not read for them either.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FileVocab;
using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// Finals by club: how many each won and lost, and the years of the last of each.
const Vocab& ClubFinals() {
  static const Vocab kFinals = FileVocab(R"({"ref": "ds_61_club_finals", "rows": 5, "columns": [
      {"name": "#", "kind": "number", "distinct": 5, "filled": 5},
      {"name": "Club", "kind": "text", "distinct": 5, "filled": 5,
       "samples": ["Esteghlal", "Persepolis", "Sepahan", "Malavan", "Saipa"]},
      {"name": "Winner", "kind": "number", "distinct": 5, "filled": 5,
       "samples": ["6", "5", "4", "3", "1"]},
      {"name": "Last win", "kind": "number", "distinct": 5, "filled": 5,
       "samples": ["2012", "2011", "2013", "1990", "1994"]},
      {"name": "Runner-up", "kind": "number", "samples": ["3", "2", "0", "4"]},
      {"name": "Last losing final", "kind": "text", "samples": ["2004", "2013", "N/A"]}]})",
                                         61);
  return kFinals;
}

TEST(WinsCounted, NamesTheCountOfWinsNotTheYearOfTheLast) {
  struct Case {
    const char* question;
    std::vector<std::string> filters;
    std::vector<std::string> groupings;
    const char* top;
  };
  const Case cases[] = {
      {"which club has the most wins?", {}, {"Club"}, "1"},
      {"which club has the fewest wins?", {}, {"Club"}, "1 asc"},
      {"how many wins does Persepolis have?", {"Club = Persepolis"}, {}, ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(ClubFinals(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"sum(Winner)"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(WinsCounted, LeavesTheYearOfALastWinUnreadForWins) {
  // No count of runners-up beside Winner: the number may be anything of the winner's.
  const Vocab no_counts = FileVocab(R"({"ref": "ds_62_clubs", "rows": 4, "columns": [
      {"name": "Club", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["Esteghlal", "Persepolis", "Sepahan", "Malavan"]},
      {"name": "Winner", "kind": "number", "samples": ["10", "14", "7", "22"]},
      {"name": "Last win", "kind": "number", "distinct": 4, "filled": 4,
       "samples": ["2012", "2011", "2013", "1990"]}]})",
                                    62);
  for (const char* question :
       {"which club has the most wins?", "which club has the fewest wins?"}) {
    const Parsed parsed = testing::ParseOnJune15(no_counts, question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
