// Questions about who won over tables of winners: the winner after or before another is the one
// of the next or previous year, never of the next row in the file; two winners are set against
// each other on their rows counted; and "won the most" over a winner's team counts its rows.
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
using testing::RowPlaceText;
using testing::TopText;

Parsed ReadAboutWinning(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// An award's holder of each year, with no column named for the winner: the player is who won,
// one of them twice. The file runs from the latest year down, so its next row is the year before.
const Vocab& YearlyHonours() {
  static const Vocab kYearlyHonours = FileVocab(R"({"ref": "ds_41_awards", "rows": 5, "columns": [
      {"name": "Year", "kind": "number", "distinct": 5, "filled": 5,
       "samples": ["1995", "1993", "1990", "1988", "1987"]},
      {"name": "Player", "kind": "text", "distinct": 4, "filled": 5,
       "samples": ["Ada Moss", "Ben Ruiz", "Cal Ng", "Dee Hart"]},
      {"name": "Position", "kind": "text", "samples": ["RB", "QB", "LB"]},
      {"name": "College", "kind": "text", "samples": ["Ohio State", "Penn State"]}]})",
                                                41);
  return kYearlyHonours;
}

// A cup's finals, one a year, the winners beside the score and the runners-up.
const Vocab& CupFinals() {
  static const Vocab kCupFinals = FileVocab(R"({"ref": "finals", "rows": 5, "columns": [
      {"name": "Year", "kind": "number", "distinct": 5, "filled": 5,
       "samples": ["1984", "1985", "1986", "1987", "1988"]},
      {"name": "Winners", "kind": "text", "distinct": 5, "filled": 5,
       "samples": ["Walsall Wood", "Harrisons", "Paget Rangers", "Boldmere", "Rushall"]},
      {"name": "Score", "kind": "text", "samples": ["2-1", "1-0"]},
      {"name": "Runners up", "kind": "text", "samples": ["Oswestry", "Halesowen"]}]})",
                                            42);
  return kCupFinals;
}

TEST(WinnerNextInTime, OrdersByTheYearNotByTheFile) {
  struct Case {
    const Vocab* vocab;
    const char* question;
    std::vector<std::string> filters;
    std::vector<std::string> groupings;
    std::vector<std::string> measures;
    const char* top;
  };
  const Case cases[] = {
      {&YearlyHonours(),
       "who won the year after Cal Ng?",
       {R"(Year > {"row":{"column":"Player","value":"Cal Ng"}})"},
       {"Player"},
       {"min(Year)"},
       "1 asc"},
      {&YearlyHonours(),
       "who won the year before Cal Ng?",
       {R"(Year < {"row":{"column":"Player","value":"Cal Ng"}})"},
       {"Player"},
       {"max(Year)"},
       "1"},
      {&CupFinals(),
       "who won after Paget Rangers?",
       {R"(Year > {"row":{"column":"Winners","value":"Paget Rangers"}})"},
       {"Winners"},
       {"min(Year)"},
       "1 asc"},
      {&CupFinals(),
       "who won the year after 1985?",
       {"Year >= 1986"},
       {"Winners"},
       {"min(Year)"},
       "1 asc"},
      {&CupFinals(),
       "who was the winner the year before 1987?",
       {"Year < 1987"},
       {"Winners"},
       {"max(Year)"},
       "1"},
      {&CupFinals(),
       "Paget Rangers won in 1986. who won the next year?",
       {"Year > 1986"},
       {"Winners"},
       {"min(Year)"},
       "1 asc"},
      // The year said with the named winner bounds the next one itself.
      {&CupFinals(),
       "which team won the final after Harrisons won in 1985?",
       {"Year > 1985"},
       {"Winners"},
       {"min(Year)"},
       "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadAboutWinning(*c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(RowPlaceText(parsed.choices), "") << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

// Where the rows cannot be ordered in time, or the next year is not one row, or "won" may speak
// of a row's own result, the file's next row is no answer and nothing else is read.
TEST(WinnerNextInTime, LeavesUnreadWhereTimeCannotOrderOneWinner) {
  const Vocab no_time = FileVocab(R"({"ref": "opens", "rows": 4, "columns": [
      {"name": "Event", "kind": "text", "samples": ["Eastern Open", "Western Open"]},
      {"name": "City", "kind": "text", "samples": ["Edison", "San Jose"]},
      {"name": "Winner", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["Jim Godman", "Dick Weber", "Les Hart", "Gene Rhoda"]}]})",
                                  43);
  const Vocab two_a_year = FileVocab(R"({"ref": "doubles", "rows": 6, "columns": [
      {"name": "Year", "kind": "number", "distinct": 3, "filled": 6,
       "samples": ["2001", "2002", "2003"]},
      {"name": "Winner", "kind": "text", "samples": ["Ada Moss", "Ben Ruiz", "Cal Ng"]}]})",
                                     44);
  const Vocab results = FileVocab(R"({"ref": "seasons", "rows": 4, "columns": [
      {"name": "Year", "kind": "number", "distinct": 4, "filled": 4,
       "samples": ["2001", "2002", "2003", "2004"]},
      {"name": "Opponent", "kind": "text", "samples": ["Rovers", "United", "City", "Athletic"]},
      {"name": "Result", "kind": "text", "samples": ["W", "L"]}]})",
                                  45);
  struct Case {
    const Vocab* vocab;
    const char* question;
  };
  const Case cases[] = {
      {&no_time, "who won after Jim Godman?"},
      {&two_a_year, "who won the year after Ada Moss?"},
      {&results, "who won the year after Rovers?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadAboutWinning(*c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
  // Said to be listed, the winner after X is the list's next row, as the list reads.
  const Parsed listed =
      ReadAboutWinning(no_time, "who is the next winner listed after Jim Godman?");
  EXPECT_EQ(RowPlaceText(listed.choices), "after Winner = Jim Godman") << listed.Json().dump();
}

// A race's winner on each row, beside the winner's team.
const Vocab& RaceWinners() {
  static const Vocab kRaceWinners = FileVocab(R"({"ref": "races", "rows": 8, "columns": [
      {"name": "Date", "kind": "text", "samples": ["23 Feb", "8 Mar", "15 Mar"]},
      {"name": "Circuit", "kind": "text", "samples": ["Amaroo Park", "Sandown", "Winton"]},
      {"name": "Winner", "kind": "text", "samples": ["Mark Skaife", "John Bowe", "Glenn Seton"]},
      {"name": "Team", "kind": "text", "samples": ["Team Nissan", "Shell Racing"]}]})",
                                              46);
  return kRaceWinners;
}

TEST(WinsOfTwo, CountsEachWinnersRows) {
  struct Case {
    const char* question;
    const char* output;
    const char* top;
  };
  const Case cases[] = {
      {"did John Bowe win more races than Glenn Seton?", "yes_no", "1"},
      {"did John Bowe win more or less races than Glenn Seton?", "more_or_less", "1"},
      {"who won more races, John Bowe or Glenn Seton?", "ranking", "1"},
      {"who won fewer races, Mark Skaife or John Bowe?", "ranking", "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadAboutWinning(RaceWinners(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, c.output) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Winner"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(MostWon, CountsTheRowsOfTheWinnersTeam) {
  const Parsed parsed = ReadAboutWinning(RaceWinners(), "which team won the most races?");
  EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
  EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Team"});
  EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"});
  EXPECT_EQ(TopText(parsed.choices), "1");
}

// Over a log of games with no winner column each row is a game, won or lost: "won the most" is
// never every game counted.
TEST(MostWon, NeverCountsEveryGameOfAGameLog) {
  const Vocab games = FileVocab(R"({"ref": "games", "rows": 8, "columns": [
      {"name": "Team", "kind": "text", "samples": ["Rovers", "United"]},
      {"name": "Opponent", "kind": "text", "samples": ["City", "Athletic"]},
      {"name": "Result", "kind": "text", "samples": ["W 2-1", "L 0-3"]}]})",
                                47);
  const Parsed parsed = ReadAboutWinning(games, "which team won the most games?");
  if (parsed.complete) {
    EXPECT_FALSE(parsed.choices.filters.empty()) << parsed.Json().dump();
  }
}

// A list of one winner a year with no column named for the winner: the player is who won.
TEST(HonoursList, ReadsTheVerbOverTheColumnOfWhoWon) {
  struct Case {
    const char* question;
    std::vector<std::string> measures;
    std::vector<std::string> filters;
    std::vector<std::string> columns;
  };
  const Case cases[] = {
      {"who won in 1990?", {}, {"Year = 1990"}, {"Player"}},
      {"how many titles has Cal Ng won?", {"count(*)"}, {"Player = Cal Ng"}, {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadAboutWinning(YearlyHonours(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(parsed.choices.columns, c.columns) << c.question;
  }
}

// Where a year holds several rows, or the verb is negated or said of a loss, the rows are no
// wins of the name they hold.
TEST(HonoursList, LeavesTheVerbWhereRowsAreNoWins) {
  const Vocab several_a_year = FileVocab(R"({"ref": "entrants", "rows": 6, "columns": [
      {"name": "Year", "kind": "number", "distinct": 3, "filled": 6,
       "samples": ["2001", "2002", "2003"]},
      {"name": "Player", "kind": "text", "samples": ["Ada Moss", "Ben Ruiz", "Cal Ng"]}]})",
                                         48);
  struct Case {
    const Vocab* vocab;
    const char* question;
  };
  const Case cases[] = {
      {&several_a_year, "how many times did Ada Moss win?"},
      {&several_a_year, "who won in 2002?"},
      {&YearlyHonours(), "how many times did Cal Ng not win?"},
      {&YearlyHonours(), "how many times did Cal Ng win or lose?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadAboutWinning(*c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

// A name on both sides of the finals (and in pole position) is the winner's where the question
// says it won.
TEST(WinnerOfVerb, PlacesANameOfBothSidesInTheWinnerColumn) {
  const Vocab finals = FileVocab(R"({"ref": "ds_49_finals", "rows": 6, "columns": [
      {"name": "Year", "kind": "number", "distinct": 6, "filled": 6,
       "samples": ["1990", "1991", "1992", "1993", "1994", "1995"]},
      {"name": "Winner", "kind": "text", "distinct": 3, "filled": 6,
       "samples": ["Ada Moss", "Ben Ruiz", "Cal Ng"]},
      {"name": "Runner-up", "kind": "text", "distinct": 3, "filled": 6,
       "samples": ["Ada Moss", "Dee Hart", "Eli Stone"]},
      {"name": "Pole position", "kind": "text", "distinct": 2, "filled": 6,
       "samples": ["Ada Moss", "Cal Ng"]}]})",
                                 49);
  struct Case {
    const char* question;
    bool placed;
  };
  const Case cases[] = {
      {"how many times has Ada Moss won the cup?", true},
      {"how many finals did Ada Moss win?", true},
      {"what year did Ada Moss first win?", true},
      // A loss, or the verb negated, says nothing of the winner column.
      {"how many times did Ada Moss lose?", false},
      {"how many finals did Ada Moss not win?", false},
      // What was won is named as another column of hers.
      {"how many pole positions did Ada Moss win?", false},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadAboutWinning(finals, c.question);
    const std::vector<std::string> filters = FilterTexts(parsed.choices);
    if (c.placed) {
      EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
      EXPECT_EQ(filters, std::vector<std::string>{"Winner = Ada Moss"}) << c.question;
    } else {
      EXPECT_FALSE(parsed.complete && filters == std::vector<std::string>{"Winner = Ada Moss"})
          << c.question << " " << parsed.Json().dump();
    }
  }
}

}  // namespace
}  // namespace ks::answer
