// A finishing place said of the rows a reading picks ("X came in first. her points", "which
// driver was ranked first in the top ten", "a first place finish") keeps the rows at that place
// on the table's one place column; a place blank cells may stand for, a place no cell holds, two
// places said and a place beside a second place column are left unread. "Took place" says that
// something happened.
#include "answer/reader_place_said.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::MeasureTexts;

// A race listed by finishing place; a skier's season of results with places written as
// ordinals; heats whose medal places were left blank; games held in a Place of towns.
Vocab PlaceSaidTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 9,
    "tables": [
      {"ref": "race", "rows": 10, "columns": [
        {"name": "Pos", "kind": "number", "least": 1, "most": 10, "distinct": 10, "filled": 10},
        {"name": "Driver", "kind": "text",
         "samples": ["Ann Lee", "Bo Park", "Cy Dunn", "Di Moss", "Ed Hart", "Flo Tate"]},
        {"name": "Team", "kind": "text", "samples": ["Arrow", "Comet", "Delta"]},
        {"name": "Points", "kind": "number", "role": "measure"}]},
      {"ref": "season_results", "rows": 9, "columns": [
        {"name": "Season", "kind": "number"},
        {"name": "Location", "kind": "text",
         "samples": ["Oslo, Norway", "Bled, Slovenia", "Aare, Sweden", "Vail, USA"]},
        {"name": "Discipline", "kind": "text", "samples": ["Slalom", "Downhill"]},
        {"name": "Place", "kind": "text", "samples": ["1st", "2nd", "3rd"], "distinct": 3,
         "filled": 9}]},
      {"ref": "heats", "rows": 12, "columns": [
        {"name": "Rank", "kind": "number", "least": 4, "most": 12, "filled": 9},
        {"name": "Swimmer", "kind": "text", "samples": ["Gus Ward", "Hal Nye", "Ivo Roth"]},
        {"name": "Nationality", "kind": "text", "samples": ["Kenya", "Peru", "Chad"]},
        {"name": "Time", "kind": "number"}]},
      {"ref": "games", "rows": 8, "columns": [
        {"name": "Year", "kind": "number"},
        {"name": "Place", "kind": "text", "samples": ["Cairo", "Bologna", "Phoenix", "Lima"]},
        {"name": "Gold", "kind": "text", "samples": ["Ada Ruiz", "Mia Cole", "Una Pike"]}]}]})"));
}

Parsed ReadPlaceSaid(std::string_view question) {
  static const Vocab kTables = PlaceSaidTables();
  return Parse(kTables, question, Calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)});
}

TEST(PlaceSaid, KeepsTheRowsAtThePlaceBesideWhatIsAsked) {
  struct Case {
    const char* question;
    const char* table;
    std::vector<std::string> columns;
    std::vector<std::string> measures;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      // A place said of a named row checks it, and the figure asked is that row's.
      {"driver ann lee came in first. her total points were",
       "race",
       {},
       {"sum(Points)"},
       {"Driver = Ann Lee", "Pos = 1"}},
      // A count asked keeps counting the rows at the place.
      {"how many times did driver ann lee come in 3 place?",
       "race",
       {},
       {"count(*)"},
       {"Driver = Ann Lee", "Pos = 3"}},
      // First place lies in the top ten: the top says no more.
      {"which driver was ranked first in the top ten?", "race", {"Driver"}, {}, {"Pos = 1"}},
      // Places written as ordinals keep the cell of that place; "place" names no grouping.
      {"which location had a first place finish?",
       "season_results",
       {"Location"},
       {},
       {"Place = 1st"}},
      {"which location had a 2nd place finish?",
       "season_results",
       {"Location"},
       {},
       {"Place = 2nd"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPlaceSaid(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(parsed.choices.columns, c.columns) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
    EXPECT_FALSE(parsed.choices.top.has_value()) << c.question;
  }
}

TEST(PlaceSaid, LeavesUnsurePlacesUnread) {
  const char* const questions[] = {
      // Two places said in one question.
      "which driver came in 3rd place and finished first?",
      // No cell holds fourth place, and the samples are all the column's cells.
      "which location had a 4th place finish?",
      // Blank ranks stand for the medal places, so no row holds 1.
      "which swimmer had a first place finish?",
      // Finished in the passive is completed, and first the earliest.
      "which team was finished first in the top ten?",
      // "first" of the file's order.
      "which driver listed first came in first?",
  };
  for (const char* question : questions) {
    const Parsed parsed = ReadPlaceSaid(question);
    const std::vector<std::string> filters = FilterTexts(parsed.choices);
    for (const std::string& filter : filters) {
      EXPECT_TRUE(filter.rfind("Rank", 0) != 0 && filter != "Place = 4th")
          << question << " " << parsed.Json().dump();
    }
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

TEST(PlaceSaid, QuestionAfterAPlaceStatedIsReadAlone) {
  const Parsed parsed = ReadPlaceSaid("ann lee came in 3rd place, but which team came in first?");
  EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
  EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Team"}) << parsed.Json().dump();
  EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"Pos = 1"});

  struct Case {
    const char* question;
    std::optional<std::string> asked;
  };
  const Case cases[] = {
      {"Bo Park finished 2nd. Which team won?", "Which team won?"},
      {"ann lee came in 3 place, but who came in first?", "who came in first?"},
      {"cy dunn placed fifth; what team was first?", "what team was first?"},
      // No question of its own after the statement.
      {"ann lee came in first. her total points were", std::nullopt},
      // The question points back at the row stated.
      {"bo park placed 2nd. who finished next?", std::nullopt},
      {"ann lee came in 3rd, but who came in first that year?", std::nullopt},
      {"ann lee came in 3rd, but what was her time?", std::nullopt},
      // The clause keeps rows or supposes: the question needs it.
      {"of those who finished first, which team won most?", std::nullopt},
      {"if ann lee placed 2nd, who placed first?", std::nullopt},
      // Not a statement: the opening asks.
      {"who came in 3rd, and who came in first?", std::nullopt},
      {"which driver came in first?", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internal::QuestionAfterGivenPlace(c.question), c.asked) << c.question;
  }
}

TEST(PlaceSaid, TookPlaceSaysThatAnEventHappened) {
  const Parsed parsed = ReadPlaceSaid("which discipline took place in oslo, norway?");
  EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
  EXPECT_EQ(parsed.choices.table, "season_results");
  EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Discipline"}) << parsed.Json().dump();
  EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"Location = Oslo, Norway"})
      << parsed.Json().dump();
  // A Place of towns is where things took place: the column stays asked.
  const Parsed where = ReadPlaceSaid("where did the 1967 games take place?");
  const Choices& choices = where.choices;
  const bool place_asked =
      std::find(choices.columns.begin(), choices.columns.end(), "Place") != choices.columns.end() ||
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [](const Grouping& grouping) { return grouping.column == "Place"; });
  EXPECT_TRUE(place_asked || !where.complete) << where.Json().dump();
}

}  // namespace
}  // namespace ks::answer
