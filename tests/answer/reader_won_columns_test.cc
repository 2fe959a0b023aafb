// A column said right after "won" that names who won each edition: "how many times has X won
// Class AA" counts X's rows in it, and "which school has won the most in the Class AA category"
// ranks its values by their rows. Left unread where the column is not said, the cells carry
// marks, the table holds outcomes, an edition stands on several rows, or the verb is negated.
// Over a list of medallists, "who won gold" reads the verb as each row's medal.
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

// School champions of each class, one school year a row, no column headed for the winner.
const Vocab& ClassChampions() {
  static const Vocab kChampions = FileVocab(R"({"ref": "ds_51_champions", "rows": 5, "columns": [
      {"name": "School Year", "kind": "text", "distinct": 5, "filled": 5,
       "samples": ["1994-95", "1995-96", "1996-97", "1997-98", "1998-99"]},
      {"name": "Class A", "kind": "text", "distinct": 4, "filled": 5,
       "samples": ["Menard", "Era", "Sulphur Bluff", "Westbrook"]},
      {"name": "Class AA", "kind": "text", "distinct": 3, "filled": 5,
       "samples": ["Van Alstyne", "Coahoma", "Marion"]},
      {"name": "Class AAA", "kind": "text", "distinct": 3, "filled": 5,
       "samples": ["Cameron Yoe", "Colorado City", "Perryton"]}]})",
                                            51);
  return kChampions;
}

// Medallists of each edition, the gold heading the one who won.
const Vocab& YearlyMedals() {
  static const Vocab kMedals = FileVocab(R"({"ref": "ds_52_medals", "rows": 5, "columns": [
      {"name": "Year", "kind": "number", "distinct": 5, "filled": 5,
       "samples": ["1976", "1981", "1986", "1987", "1990"]},
      {"name": "Host", "kind": "text", "samples": ["Paraguay", "Peru", "Colombia"]},
      {"name": "Gold", "kind": "text", "distinct": 2, "filled": 5,
       "samples": ["Brazil", "Argentina"]},
      {"name": "Silver", "kind": "text", "distinct": 3, "filled": 5,
       "samples": ["Paraguay", "Colombia", "Brazil"]},
      {"name": "Bronze", "kind": "text", "distinct": 3, "filled": 5,
       "samples": ["Argentina", "Peru", "Chile"]}]})",
                                         52);
  return kMedals;
}

TEST(WonNamedColumn, CountsAndRanksTheRowsOfTheColumnSaid) {
  struct Case {
    const Vocab* vocab;
    const char* question;
    std::vector<std::string> filters;
    std::vector<std::string> groupings;
    const char* top;
  };
  const Case cases[] = {
      {&ClassChampions(),
       "how many times has Coahoma won class aa?",
       {"Class AA = Coahoma"},
       {},
       ""},
      {&ClassChampions(),
       "how many times did Menard win the class a title?",
       {"Class A = Menard"},
       {},
       ""},
      {&YearlyMedals(), "how many times did Brazil win gold?", {"Gold = Brazil"}, {}, ""},
      {&YearlyMedals(), "how many times has Brazil won the gold medal?", {"Gold = Brazil"}, {}, ""},
      {&ClassChampions(),
       "which school has won the most in the class aaa category?",
       {},
       {"Class AAA"},
       "1"},
      {&ClassChampions(), "which school won the most class aa titles?", {}, {"Class AA"}, "1"},
      {&YearlyMedals(), "who won the most silver?", {}, {"Silver"}, "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(*c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(WonNamedColumn, LeavesUnreadWhereTheColumnMayNotNameWhoWon) {
  // One winner written two ways ("Fredrikstad*" beside "Fredrikstad"): equal cells miss some.
  const Vocab marked = FileVocab(R"({"ref": "leagues", "rows": 4, "columns": [
      {"name": "Season", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["1937-38", "1938-39", "1947-48", "1948-49"]},
      {"name": "Gold", "kind": "text", "samples": ["Fredrikstad*", "Fredrikstad", "Freidig"]},
      {"name": "Silver", "kind": "text", "samples": ["Lyn", "Skeid", "Sparta"]}]})",
                                 53);
  // Games with their scores: "won" may speak of a score, not of a column of winners.
  const Vocab games = FileVocab(R"({"ref": "games", "rows": 4, "columns": [
      {"name": "Year", "kind": "number", "distinct": 4, "filled": 4,
       "samples": ["2001", "2002", "2003", "2004"]},
      {"name": "Class A", "kind": "text", "samples": ["Menard", "Era"]},
      {"name": "Score", "kind": "text", "samples": ["2-1", "0-3"]}]})",
                                54);
  // Two rows to a year: a row is no edition of its own.
  const Vocab two_a_year = FileVocab(R"({"ref": "doubles", "rows": 6, "columns": [
      {"name": "Year", "kind": "number", "distinct": 3, "filled": 6,
       "samples": ["2001", "2002", "2003"]},
      {"name": "Class A", "kind": "text", "samples": ["Menard", "Era", "Marion"]}]})",
                                     55);
  struct Case {
    const Vocab* vocab;
    const char* question;
  };
  const Case cases[] = {
      {&marked, "how many times did Freidig win gold?"},
      {&marked, "which team has won the most gold?"},
      {&games, "how many times has Menard won class a?"},
      {&two_a_year, "how many times has Menard won class a?"},
      // The column is not said: the value's column may hold no wins.
      {&ClassChampions(), "how many times has Coahoma won?"},
      // Negated, or said twice, the verb is not one win of each row.
      {&ClassChampions(), "how many times has Coahoma not won class aa?"},
      {&ClassChampions(), "how many times has Coahoma won class aa after Marion won class aa?"},
      // A place or a host is not a thing won.
      {&YearlyMedals(), "how many times did Peru win host?"},
      // The noun asked is read by nothing: "team" may not be what Gold holds.
      {&YearlyMedals(), "which team won the most gold medals?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(*c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

// A list of medallists, each row one medal won by the one named: with the rows kept to the medal
// said, "won" says no more than "had" does.
const Vocab& Medallists() {
  static const Vocab kMedallists = FileVocab(R"({"ref": "ds_56_medallists", "rows": 6, "columns": [
      {"name": "Medal", "kind": "text", "distinct": 3, "filled": 6,
       "samples": ["Gold", "Silver", "Bronze"]},
      {"name": "Name", "kind": "text", "distinct": 5, "filled": 6,
       "samples": ["Paavo Nurmi", "Ville Ritola", "Eero Lehtonen", "Elmer Niklander", "Vilho Tuulos"]},
      {"name": "Sport", "kind": "text", "samples": ["Athletics", "Wrestling"]},
      {"name": "Date", "kind": "text", "samples": ["July 6", "July 7", "July 10"]}]})",
                                             56);
  return kMedallists;
}

TEST(WonMedal, ReadsTheVerbAsEachRowsMedal) {
  struct Case {
    const char* question;
    bool complete;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"who won their gold medal on July 7?", true, {"Date = July 7", "Medal = Gold"}},
      {"who won silver on July 10?", true, {"Date = July 10", "Medal = Silver"}},
      // Negated, the verb keeps the other rows, which no reading here says.
      {"who did not win a gold medal on July 7?", false, {}},
      // No medal kept: "won" may say anything.
      {"who won on July 7?", false, {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(Medallists(), c.question);
    EXPECT_EQ(parsed.complete, c.complete) << c.question << " " << parsed.Json().dump();
    if (!c.complete) continue;
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Name"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
