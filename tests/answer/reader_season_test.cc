// "This season", "the season" over a table of one season's games is every row of it; over a
// table that could hold several seasons (a season or year column, a cell naming a season, dates
// years apart, or not all sampled and of more than one measured year) the words are left
// unread, as is a season picked out by a number or a word. A season named by its years is the
// table's own where every date lies in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

struct SeasonCase {
  std::string question;
  // Empty for a question the reader must leave incomplete.
  std::vector<std::string> measures = {}, filters = {}, groupings = {};
};

void ExpectSeasons(const Vocab& vocab, const std::vector<SeasonCase>& cases) {
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  for (const SeasonCase& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete)
          << parsed.choices.Json() << ::testing::PrintToString(parsed.hints);
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.choices.Json();
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), c.measures);
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), c.groupings);
    EXPECT_EQ(testing::FilterTexts(parsed.choices), c.filters);
  }
}

// A side's games, dated by `dates` (the samples of its Date column, of `date_kind`), with
// `more` columns. Every date is sampled unless `dates_sampled` is false; `date_fields` adds
// fields to the Date column ("first_year": 2009).
Vocab GamesOf(std::string_view dates, std::string_view more = "",
              std::string_view date_kind = "date", bool dates_sampled = true,
              std::string_view date_fields = "") {
  const size_t date_count = std::count(dates.begin(), dates.end(), ',') + 1;
  return testing::FileVocab(
      StrCat(R"({"ref": "games", "rows": 16, "columns": [
      {"name": "Week", "kind": "number", "db_type": "BIGINT", "distinct": 16, "filled": 16},
      {"name": "Date", "kind": ")",
             date_kind, R"(", )", date_fields, R"( "distinct": )", dates_sampled ? date_count : 16,
             R"(, "filled": 16, "samples": [)", dates, R"(]},
      {"name": "Opponent", "kind": "text", "distinct": 12, "filled": 16,
       "samples": ["Rovers", "Albion", "United", "City"]},
      {"name": "Result", "kind": "text", "distinct": 16, "filled": 16,
       "samples": ["W 24–17", "L 10–21", "W 3–0", "L 7–14"]},)",
             more, R"(
      {"name": "Attendance", "kind": "number", "db_type": "BIGINT", "filled": 16}]})"),
      5);
}

constexpr std::string_view kOneSeason =
    R"("2009-09-13", "2009-10-04", "2009-11-22", "2009-12-27", "2010-01-03")";
constexpr std::string_view kOneYear = R"("1995-09-03", "1995-10-08", "1995-12-24")";
constexpr std::string_view kManyYears =
    R"("1996-09-13", "2001-10-04", "2005-11-22", "2009-12-27", "2010-01-03")";

TEST(ReaderSeason, TheSeasonOfAOneSeasonTableIsEveryRow) {
  ExpectSeasons(
      GamesOf(kOneSeason),
      {
          {"what was the total attendance this season?", {"sum(Attendance)"}},
          {"what was the total attendance against Rovers this season?",
           {"sum(Attendance)"},
           {"Opponent = Rovers"}},
          {"what was the total attendance over the course of the season?", {"sum(Attendance)"}},
          {"what was the average attendance during the entire season", {"avg(Attendance)"}},
          // A season picked out by a number or a word is one of several.
          {"what was the total attendance in season 2?"},
          {"what was the total attendance in the previous season?"},
          {"what was the total attendance in the season's first month?"},
          // A season named by its years holds every date of the table.
          {"what was the total attendance during the 2009–2010 season?", {"sum(Attendance)"}},
          // The 2009 season leaves out the games of 2010; 2009-11 is no season.
          {"what was the total attendance in the 2009 season?"},
          {"what was the total attendance in the 2009-11 season?"},
      });
  ExpectSeasons(GamesOf(kOneYear),
                {{"what was the total attendance in the 1995 season?", {"sum(Attendance)"}},
                 {"what was the total attendance in the 1996 season?"}});
}

// A table with no dates and nothing naming seasons (a league's standings) is of one season.
TEST(ReaderSeason, ATableOfNoDatesIsOfOneSeason) {
  const Vocab standings = testing::FileVocab(R"({"ref": "standings", "rows": 12, "columns": [
      {"name": "Club", "kind": "text", "distinct": 12, "filled": 12,
       "samples": ["Rovers", "Albion", "United", "City"]},
      {"name": "Won", "kind": "number", "db_type": "BIGINT", "filled": 12},
      {"name": "Points", "kind": "number", "db_type": "BIGINT", "filled": 12}]})",
                                             6);
  ExpectSeasons(standings, {{"what was the total number of points this season?", {"sum(Points)"}},
                            // No date says which years the table is of.
                            {"what was the total number of points in the 2009 season?"}});
}

// Dates not all sampled whose first and last year are one year keep every game in it.
TEST(ReaderSeason, DatesOfOneMeasuredYearAreOneSeason) {
  ExpectSeasons(GamesOf(kOneYear, "", "date", false, R"("first_year": 1995, "last_year": 1995,)"),
                {
                    {"what was the total attendance for the season?", {"sum(Attendance)"}},
                    {"what was the total attendance in the 1995 season?", {"sum(Attendance)"}},
                });
}

TEST(ReaderSeason, ATableThatMayHoldSeveralSeasonsKeepsTheWordsUnread) {
  const std::vector<Vocab> tables = {
      GamesOf(kManyYears),
      // Dates that show no year, were not all sampled, or hold a week of no game could be of
      // any season.
      GamesOf(R"("12 September", "4 October", "22 November")"),
      GamesOf(kOneSeason, "", "date", false),
      GamesOf(kOneSeason, "", "date", false, R"("first_year": 2009, "last_year": 2010,)"),
      GamesOf(R"("September 13, 2009", "Bye", "January 3, 2010")", "", "text"),
      GamesOf(kOneSeason, R"({"name": "Season", "kind": "text", "distinct": 3, "filled": 16,
       "samples": ["2007–08", "2008–09", "2009–10"]},)"),
      GamesOf(kOneSeason, R"({"name": "Year", "kind": "number", "db_type": "BIGINT",
       "distinct": 3, "filled": 16, "samples": ["2008", "2009", "2010"]},)"),
      GamesOf(kOneSeason, R"({"name": "Competition", "kind": "text", "distinct": 2,
       "filled": 16, "samples": ["League", "Pre-season friendly"]},)"),
  };
  for (const Vocab& vocab : tables) {
    ExpectSeasons(vocab, {{"what was the total attendance this season?"},
                          {"what was the total attendance during the 2009–2010 season?"}});
  }
}

// "The games this team lost this season": "this team" is the one the table is of, not each of
// the Team column's values, so a breakdown by Team is no reading of it.
TEST(ReaderSeason, AGroupingSaidAfterThisIsNoReadingOfTheSeason) {
  ExpectSeasons(GamesOf(kOneSeason, R"({"name": "Team", "kind": "text", "distinct": 1,
       "filled": 16, "samples": ["Harbour"]},)"),
                {{"what was the average attendance of this team this season?"},
                 {"what was the average attendance by team this season?",
                  {"avg(Attendance)"},
                  {},
                  {"Team"}}});
}

}  // namespace
}  // namespace ks::answer
