// A column that names who won ("Winner", "Champion", "Winning driver") is what "who won" asks
// for; a column headed as a share of wins ("Win %", "Pct") or as a rate ("Goal ratio") is never
// a count of wins or goals, and "winning percentage" names it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// The columns measured, whatever they are taken by ("sum(Pct)" and "avg(Pct)" both measure Pct).
std::vector<std::string> MeasuredColumns(const Choices& choices) {
  std::vector<std::string> columns;
  // Order and repeats are kept, so comparing the result with {"Win %"} also fails a reading that
  // measures a second column or the same one twice. A reading with no measures gives an empty
  // list.
  for (const Measure& measure : choices.measures) columns.push_back(measure.column);
  return columns;
}

// The day is pinned to 15 June 2025 instead of being taken from the clock, so a reading that
// depends on today's date comes out the same whenever the tests run.
Parsed ReadWinnersOver(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Takes the JSON text of one table object and wraps it as the sole entry of "tables". The view is
// copied into a std::string before the pieces are joined, and text that is not valid JSON makes
// parse throw, which fails the calling test.
Vocab OneWinnersTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 8, "tables": [)") + std::string(table) + "]}"));
}

// A race's winner on each row, beside the winner's team.
const Vocab& Races() {
  // Built on the first call and then shared by the tests that ask for it. It is handed out as a
  // const reference, so a changed name or sample here affects all of those tests at once.
  static const Vocab kRaces = OneWinnersTable(R"({"ref": "races", "rows": 12, "columns": [
      {"name": "Year", "kind": "number", "samples": ["2001", "2002", "2003"]},
      {"name": "Race", "kind": "text", "samples": ["Coast Run", "Hill Climb"]},
      {"name": "Winner", "kind": "text", "samples": ["Ada Moss", "Ben Ruiz", "Cal Ng"]},
      {"name": "Team", "kind": "text", "samples": ["Red Line", "Blue Arc"]},
      {"name": "Laps", "kind": "number", "samples": ["50", "60"]}]})");
  return kRaces;
}

TEST(WhoWon, ShowsTheWinnerColumnOfTheRowsKept) {
  struct Case {
    const char* question;
    const char* shown;
    // Compared as a whole list, so the order counts: for "who won the coast run in 2002?" the race
    // comes before the year. The cell is spelled as in the samples, "Coast Run", though the
    // question writes it in lower case.
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"who won in 2002?", "Winner", {"Year = 2002"}},
      {"who won the coast run in 2002?", "Winner", {"Race = Coast Run", "Year = 2002"}},
      {"who has won the Hill Climb?", "Winner", {"Race = Hill Climb"}},
      // The noun names another column: the winning row's team is asked.
      {"which team won in 2002?", "Team", {"Year = 2002"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadWinnersOver(Races(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{c.shown}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    // A count of wins grouped by winner would carry a measure. Requiring none keeps "who won in
    // 2002?" a plain list of the one column shown.
    EXPECT_TRUE(parsed.choices.measures.empty()) << c.question;
  }
}

TEST(WhoWon, WhichNounAsksForTheWinnerWhereItsHeadingSaysIt) {
  // The json delimiter is needed because cells such as "Ari Lund (FIN)" hold a closing parenthesis
  // right before a quote, which would end a plain raw string early.
  const Vocab seasons = OneWinnersTable(R"json({"ref": "seasons", "rows": 20, "columns": [
      {"name": "Season", "kind": "number", "samples": ["1990", "1991"]},
      {"name": "Winning driver", "kind": "text", "samples": ["Ari Lund (FIN)", "Bo Crane (GBR)"]},
      {"name": "Constructor", "kind": "text", "samples": ["Velox", "Marten"]}]})json");
  struct Case {
    const char* question;
    const char* shown;  // "" where no list of one column may answer
  };
  const Case cases[] = {
      {"which driver won in 1990?", "Winning driver"},
      {"who won in 1991?", "Winning driver"},
      {"which constructor won in 1990?", "Constructor"},
      // The cells name drivers, not their countries.
      {"which country won in 1990?", ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadWinnersOver(seasons, c.question);
    // Looks at the first character because shown is a plain pointer, and == between two such
    // pointers would compare addresses, not text.
    if (*c.shown == '\0') {
      // Passes when the reading is incomplete, and also when it is complete but shows no column or
      // several. Only a complete reading that shows exactly one column fails, whichever column
      // that is.
      EXPECT_FALSE(parsed.complete && parsed.choices.columns.size() == 1)
          << c.question << " " << parsed.Json().dump();
      // The checks below demand a complete reading with a named column, so a case that expects
      // none must not reach them.
      continue;
    }
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{c.shown}) << c.question;
  }
}

// These questions may still be read in some other way. "who won the most races?" is read
// completely as count(*) by Winner in TheMostCountsEachWinnersRows, and it passes here because its
// measures are not empty.
TEST(WhoWon, LeavesRankedOrderedOrNegatedWinsUnread) {
  for (const char* question : {
           "who won the most races?",       // ranks the winners by their wins
           "who won the year after 2002?",  // a neighbouring row
           "who did not win in 2002?",      // the others
           "who won after Ada Moss won?",   // two doers of the verb
           "who won in 2002 or 2003?",      // two rows set apart
       }) {
    const Parsed parsed = ReadWinnersOver(Races(), question);
    // True only for the plain answer of "who won": Winner as the single column, no row_place and
    // no measure. Filters are not looked at, so "who won in 2002 or 2003?" fails as a complete
    // list of winners whatever years it keeps.
    const bool listed_winner = parsed.choices.columns == std::vector<std::string>{"Winner"} &&
                               parsed.choices.row_place == std::nullopt &&
                               parsed.choices.measures.empty();
    EXPECT_FALSE(parsed.complete && listed_winner) << question << " " << parsed.Json().dump();
  }
}

TEST(WhoWon, NeedsOneColumnHeadedForTheWinner) {
  // A game's side is no winner; a winning score is a figure of the win; a mark of whether the
  // nominee won names no one; two winners' columns leave "who" unsure.
  struct Case {
    // JSON text of one table object, in the form OneWinnersTable wraps.
    const char* table;
    const char* question;
  };
  const Case cases[] = {
      {R"({"ref": "games", "rows": 9, "columns": [
          {"name": "Year", "kind": "number", "samples": ["2001", "2002"]},
          {"name": "Team", "kind": "text", "samples": ["Hawks", "Owls"]},
          {"name": "Opponent", "kind": "text", "samples": ["Lynx", "Bears"]},
          {"name": "Result", "kind": "text", "samples": ["W 3-1", "L 0-2"]}]})",
       "who won in 2002?"},
      {R"({"ref": "opens", "rows": 9, "columns": [
          {"name": "Year", "kind": "number", "samples": ["2001", "2002"]},
          {"name": "Winning score", "kind": "text", "samples": ["-12", "-9"]},
          {"name": "Runner-up", "kind": "text", "samples": ["Ann Roe", "Bo Lim"]}]})",
       "who won in 2002?"},
      {R"({"ref": "nominees", "rows": 9, "columns": [
          {"name": "Year", "kind": "number", "samples": ["2001", "2002"]},
          {"name": "Nominee", "kind": "text", "samples": ["Ann Roe", "Bo Lim"]},
          {"name": "Winner", "kind": "text", "samples": ["Yes", "No"]}]})",
       "who won in 2002?"},
      {R"({"ref": "cups", "rows": 9, "columns": [
          {"name": "Year", "kind": "number", "samples": ["2001", "2002"]},
          {"name": "Men's winner", "kind": "text", "samples": ["Ed Fox", "Al Kerr"]},
          {"name": "Ladies winner", "kind": "text", "samples": ["Mia Dorn", "Zoe Pike"]}]})",
       "who won in 2002?"},
  };
  for (const Case& c : cases) {
    // The vocabulary is a temporary that is gone once this statement ends, while parsed is read
    // after it.
    const Parsed parsed = ReadWinnersOver(OneWinnersTable(c.table), c.question);
    // The size is tested before front(), which must not be called on an empty list. A complete
    // list of "Team" is let through for the games table. For the nominees table a complete list of
    // "Winner" fails, since its cells are only Yes and No.
    EXPECT_FALSE(parsed.complete && parsed.choices.columns.size() == 1 &&
                 parsed.choices.columns.front() != "Team")
        << c.question << " " << parsed.Json().dump();
  }
}

// The winner of the most is found by counting rows for each value of the grouping column and
// keeping the top one. In "who won the most races since 2002?" the filter Year >= 2002 narrows the
// rows that are counted, and the grouping stays Winner.
TEST(WhoWon, TheMostCountsEachWinnersRows) {
  struct Case {
    const char* question;
    std::vector<std::string> measures, groupings, filters;
  };
  const Case cases[] = {
      {"who won the most races?", {"count(*)"}, {"Winner"}, {}},
      {"who has won the most titles?", {"count(*)"}, {"Winner"}, {}},
      {"who won the most times?", {"count(*)"}, {"Winner"}, {}},
      {"who won the most races in 2002?", {"count(*)"}, {"Winner"}, {"Year = 2002"}},
      {"who won the most races since 2002?", {"count(*)"}, {"Winner"}, {"Year >= 2002"}},
      // Each row is a win of the winner's team too.
      {"which team won the most races?", {"count(*)"}, {"Team"}, {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadWinnersOver(Races(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    // "1" keeps the single largest group; a ranking from the smallest would read "1 asc".
    EXPECT_EQ(TopText(parsed.choices), "1") << c.question;
  }
  // A figure of the rows said after "the most" is no count of wins, nor is a noun of no contest.
  for (const char* question :
       {"who won the most laps?", "who won the most money?", "who won the most?"}) {
    const Parsed parsed = ReadWinnersOver(Races(), question);
    // Completeness is not asked for, so a declined question passes, as does one measured by
    // something else, such as the Laps column. What fails is a measure list of exactly count(*).
    EXPECT_NE(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"})
        << question << " " << parsed.Json().dump();
  }
}

// Clubs with a share of games won and a ratio of goals, and no count of either.
const Vocab& Clubs() {
  // The headings "Win %" and "Goal ratio" contain the very words that questions about wins and
  // goals use, so matching on the word alone would pick them.
  static const Vocab kClubs = OneWinnersTable(R"({"ref": "clubs", "rows": 8, "columns": [
      {"name": "Club", "kind": "text", "samples": ["Rovers", "United", "Athletic"]},
      {"name": "Played", "kind": "number", "samples": ["30", "28"]},
      {"name": "Win %", "kind": "number", "samples": ["55.2", "61.0"]},
      {"name": "Goal ratio", "kind": "number", "samples": ["1.2", "0.9"]}]})");
  return kClubs;
}

TEST(ShareHeading, NeverAnswersForACount) {
  for (const char* question :
       {"which club has the most wins?", "which club has the most victories?",
        "how many wins did rovers have?", "which club has the most goals?",
        "how many goals did united score?"}) {
    const Parsed parsed = ReadWinnersOver(Clubs(), question);
    for (const std::string& measure : MeasureTexts(parsed.choices)) {
      // Searches for the heading inside the measure text, because the column may be wrapped in a
      // function: "sum(Win %)" and "avg(Win %)" are both caught. A reading with no measures has
      // nothing to check and passes.
      EXPECT_EQ(measure.find("Win %"), std::string::npos) << question << " " << measure;
      EXPECT_EQ(measure.find("Goal ratio"), std::string::npos) << question << " " << measure;
    }
  }
}

TEST(ShareHeading, IsNamedByItsShareWord) {
  struct Case {
    const char* question;
    // "Highest" ranks the clubs, so Club is the grouping and the top is 1. A club named in the
    // question becomes a filter instead, as in "Club = Rovers", with no grouping.
    std::vector<std::string> measures, groupings, filters;
    const char* top;
  };
  const Case cases[] = {
      {"which club has the highest winning percentage?", {"Win %"}, {"Club"}, {}, "1"},
      {"which club has the highest win percentage?", {"Win %"}, {"Club"}, {}, "1"},
      {"what is the win percentage of rovers?", {"Win %"}, {}, {"Club = Rovers"}, ""},
      {"what is the goal ratio of united?", {"Goal ratio"}, {}, {"Club = United"}, ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadWinnersOver(Clubs(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    // Compares the column alone, so the function the share is taken by is left open here.
    EXPECT_EQ(MeasuredColumns(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

// "Pct" does not say what it is a share of. The same table must send "winning percentage" to Pct
// and "how many wins" to W, so neither column may stand in for the other.
TEST(ShareHeading, LonePctBesideWinsIsTheWinningPercentage) {
  const Vocab standings = OneWinnersTable(R"({"ref": "standings", "rows": 8, "columns": [
      {"name": "Team", "kind": "text", "samples": ["Hawks", "Owls", "Lynx"]},
      {"name": "W", "kind": "number", "samples": ["10", "7"]},
      {"name": "L", "kind": "number", "samples": ["4", "7"]},
      {"name": "Pct", "kind": "number", "samples": ["0.714", "0.500"]}]})");
  const Parsed share = ReadWinnersOver(standings, "what was the winning percentage of the hawks?");
  EXPECT_TRUE(share.complete) << share.Json().dump();
  EXPECT_EQ(MeasuredColumns(share.choices), std::vector<std::string>{"Pct"});
  const Parsed wins = ReadWinnersOver(standings, "how many wins did the hawks have?");
  // Here the function matters too: the wins must be added up as sum(W), so the full measure text
  // is compared and not just the column name.
  EXPECT_EQ(MeasureTexts(wins.choices), std::vector<std::string>{"sum(W)"}) << wins.Json().dump();
}

}  // namespace
}  // namespace ks::answer
