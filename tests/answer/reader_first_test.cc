// "The first X", "the last X": the values of the asked column ranked by the table's year, with
// ties kept; declined where no one year column orders the rows in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// Finals with a year; a list of albums with no year; hosts with two year columns; matches with
// a date; voyages with two dates; signings with a year and a date; fixtures over several years;
// tour stops within one season.
Vocab Finals() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 4,
    "tables": [
      {"ref": "finals", "rows": 6, "columns": [
        {"name": "Year", "kind": "number"},
        {"name": "Champion", "kind": "text", "samples": ["Lions", "Hawks", "Otters"]},
        {"name": "Venue", "kind": "text", "samples": ["Mill Lane", "Old Quarry"]}]},
      {"ref": "albums", "rows": 5, "columns": [
        {"name": "Album", "kind": "text", "samples": ["Blue", "Red", "Green", "Grey", "Pink"]},
        {"name": "Label", "kind": "text", "samples": ["Acme", "Zeta"]}]},
      {"ref": "hosts", "rows": 4, "columns": [
        {"name": "Bid year", "kind": "number"},
        {"name": "Games year", "kind": "number"},
        {"name": "City", "kind": "text", "samples": ["Oslo", "Rome", "Lima", "Kyiv"]}]},
      {"ref": "matches", "rows": 5, "columns": [
        {"name": "Played on", "kind": "date", "role": "date"},
        {"name": "Opponent", "kind": "text", "samples": ["Rovers", "United", "Athletic"]}]},
      {"ref": "voyages", "rows": 4, "columns": [
        {"name": "Departed", "kind": "date", "role": "date"},
        {"name": "Returned", "kind": "date"},
        {"name": "Ship", "kind": "text", "samples": ["Aurora", "Endeavour", "Resolute"]}]},
      {"ref": "signings", "rows": 4, "columns": [
        {"name": "Season year", "kind": "number"},
        {"name": "Signed", "kind": "date", "role": "date"},
        {"name": "Player", "kind": "text", "samples": ["Ames", "Boyd", "Cruz"]}]},
      {"ref": "fixtures", "rows": 6, "columns": [
        {"name": "Kick off", "kind": "date", "role": "date",
         "samples": ["2001-08-18", "2003-09-02", "2005-05-14"]},
        {"name": "Rival", "kind": "text", "samples": ["Dons", "Saints", "Wolves"]}]},
      {"ref": "tours", "rows": 4, "columns": [
        {"name": "Tour date", "kind": "date", "role": "date",
         "samples": ["2019-10-02", "2020-01-15", "2020-03-30"]},
        {"name": "Stop", "kind": "text", "samples": ["Leeds", "Bath", "Hull", "York"]}]}]})"));
}

Parsed ReadFirst(std::string_view question) {
  static const Vocab kFinals = Finals();
  return Parse(kFinals, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(FirstOrLast, RanksTheAskedValuesByYear) {
  struct Case {
    const char* question;
    const char* measure;
    const char* top;
  };
  const Case cases[] = {
      {"who was the first champion?", "min(Year)", "1 asc"},
      {"which venue was the latest", "max(Year)", "1"},
      {"what was the last venue", "max(Year)", "1"},
      // With no year, the one date orders the rows.
      {"who was the first opponent?", "min(Played on)", "1 asc"},
      {"which opponent was the latest", "max(Played on)", "1"},
      // A year number is the table's own time axis, ahead of a date beside it.
      {"who was the last player", "max(Season year)", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadFirst(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
    EXPECT_EQ(parsed.choices.output, "ranking") << c.question;
  }
  EXPECT_EQ(GroupingTexts(ReadFirst("who was the first opponent").choices),
            std::vector<std::string>{"Opponent"});
  EXPECT_EQ(GroupingTexts(ReadFirst("who was the first champion").choices),
            std::vector<std::string>{"Champion"});
}

TEST(FirstOrLast, DeclinesWithoutOneYearToOrderBy) {
  const char* const cases[] = {
      "which was the first album",                // no year: row order means nothing
      "which city was the first",                 // two year columns
      "which ship was the first",                 // two dates
      "who was the first and the last champion",  // two rankings at once
  };
  for (const char* question : cases) EXPECT_FALSE(ReadFirst(question).complete) << question;
}

// "Of the season" after the edge row names the span of a table that tells no seasons apart; where
// a year or dates seen years apart tell them apart, each season has its own edge and the words
// are left unread, as are words after them. The first row is read only over dates seen within
// one season.
TEST(FirstOrLast, TakesTheSeasonOfATableOfOneSeason) {
  struct Case {
    const char* question;
    bool complete;
  };
  const Case cases[] = {
      {"who was the last opponent of the season?", true},
      {"who was the last opponent this season", true},
      {"what was the first stop of the season", true},  // tour dates seen within one season
      // Dates not seen may span seasons, whose first is the earliest of each.
      {"who was the first opponent in the season", false},
      {"what was the first champion of the season", false},  // a year per row
      {"what was the last venue of the season?", false},
      {"who was the last rival of the season", false},  // kick-offs years apart
      {"who was the last opponent of the season before the cup", false},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadFirst(c.question);
    EXPECT_EQ(parsed.complete, c.complete) << c.question << " " << parsed.Json().dump();
  }
  const Parsed last = ReadFirst("who was the last opponent of the season?");
  EXPECT_EQ(MeasureTexts(last.choices), std::vector<std::string>{"max(Played on)"});
  EXPECT_EQ(TopText(last.choices), "1");
}

// The file's own order is not kept, so a question about it is never read as a ranking by year
// or as a plain list, whatever the table holds.
TEST(RowOrder, DeclinesQuestionsAboutTheFilesOrder) {
  const char* const cases[] = {
      "which champion is listed first",        "who was the first champion in the table",
      "which venue is listed last?",           "what is the last album on the list",
      "which album is at the top of the list", "who is the first opponent listed",
  };
  for (const char* question : cases) {
    const Parsed parsed = ReadFirst(question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
    EXPECT_TRUE(std::any_of(parsed.hints.begin(), parsed.hints.end(),
                            [](const std::string& hint) {
                              return hint.find("order of the file's rows") != std::string::npos;
                            }))
        << question << " " << parsed.Json().dump();
  }
  // Time order is still read where no listing is said.
  EXPECT_TRUE(ReadFirst("who was the first champion").complete);
}

}  // namespace
}  // namespace ks::answer
