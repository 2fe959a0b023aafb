// The row beside one named by a value, said as "after the game at X" (an occasion and a
// preposition before the value) or "comes on after X", and asked with "where" of a column of
// places. Declined where "where" asks for a column not shown, or a word before the column shown
// says more than the rows' kind.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// A season's schedule, a series of races by place, and a day's programs.
Vocab Season() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 9, "kind": "file", "engine": "duckdb",
    "tables": [
      {"ref": "schedule", "rows": 4, "columns": [
        {"name": "Week", "kind": "number", "distinct": 4},
        {"name": "Opponent", "kind": "text", "distinct": 3,
         "samples": ["Rovers", "Wanderers", "Athletic"]},
        {"name": "Game site", "kind": "text", "distinct": 4,
         "samples": ["Mill Lane", "Old Quarry", "Harbour Park", "Castle Ground"]},
        {"name": "Result", "kind": "text", "distinct": 2, "samples": ["W", "L"]}]},
      {"ref": "series", "rows": 4, "columns": [
        {"name": "Round", "kind": "number", "distinct": 4},
        {"name": "Title", "kind": "text", "distinct": 4,
         "samples": ["Spring Cup", "Summer Trophy", "Autumn Classic", "Winter Dash"]},
        {"name": "Location", "kind": "text", "distinct": 4,
         "samples": ["Riverton", "Lakeside", "Eastport", "Hillcrest"]}]},
      {"ref": "listings", "rows": 3, "columns": [
        {"name": "Slot", "kind": "text", "distinct": 3, "samples": ["9am", "10am", "11am"]},
        {"name": "Program", "kind": "text", "distinct": 3,
         "samples": ["Noon Report", "Market Watch", "Garden Hour"]}]}]})"));
}

TEST(NamedBeside, ReadsTheRowBesideAValueSaidAfterTheRowsNounOrAskedWithWhere) {
  static const Vocab kSeason = Season();
  const struct {
    const char* question;
    std::string table;
    std::string shown;
    std::string place;
    std::string column;
    std::string value;
  } cases[] = {
      {"where was the game held after the game at old quarry?", "schedule", "Game site", "after",
       "Game site", "Old Quarry"},
      {"who was the opponent before the game at harbour park?", "schedule", "Opponent", "before",
       "Game site", "Harbour Park"},
      {"where was the previous race location before lakeside?", "series", "Location", "before",
       "Location", "Lakeside"},
      {"where was the next location after riverton", "series", "Location", "after", "Location",
       "Riverton"},
      // A show comes on in the order it is listed.
      {"what program comes on after market watch?", "listings", "Program", "after", "Program",
       "Market Watch"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(kSeason, c.question, Calendar{});
    ASSERT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{c.shown}) << c.question;
    ASSERT_TRUE(parsed.choices.row_place.has_value()) << c.question;
    EXPECT_EQ(parsed.choices.row_place->place, c.place) << c.question;
    EXPECT_EQ(parsed.choices.row_place->column, c.column) << c.question;
    EXPECT_EQ(parsed.choices.row_place->value, c.value) << c.question;
  }
}

TEST(NamedBeside, LeavesWhereAndUnknownWordsUnreadBesideANamedRow) {
  static const Vocab kSeason = Season();
  for (const char* question : {
           // "where" asks for a place, not the race's title.
           "where was the next title after the race at eastport?",
           // "home" may keep the rows to home races, which nothing read says.
           "where was the previous home location before lakeside?",
           // "the opponent at" is no row's noun: Opponent is a column.
           "where was the game held after the opponent at old quarry?",
           // A place rather than an occasion: the rows of a place may be what is asked about.
           "who was the opponent after the ground at old quarry?",
       }) {
    const Parsed parsed = Parse(kSeason, question, Calendar{});
    EXPECT_FALSE(parsed.complete && parsed.choices.row_place.has_value())
        << question << " " << parsed.Json().dump();
  }
}

// Keepers by year, one of them in goal twice; `distinct` keepers in all, of which three are
// sampled.
Vocab Keepers(int distinct) {
  nlohmann::json vocab = nlohmann::json::parse(R"({
    "source_id": 9, "kind": "file", "engine": "duckdb",
    "tables": [
      {"ref": "keepers", "rows": 4, "columns": [
        {"name": "Year", "kind": "number", "distinct": 4},
        {"name": "Keeper", "kind": "text",
         "samples": ["Ann Lee, Yale", "Bo Cruz, Duke", "Cy Dunn, Rice"]}]}]})");
  vocab["tables"][0]["columns"][1]["distinct"] = distinct;
  return reader::VocabFromJson(vocab);
}

// "before Bo Cruz" names the cell "Bo Cruz, Duke" by its first words; with every cell seen it is
// that cell, though another keeper stands on two rows. With cells unseen, the words may stand in
// one of those too.
TEST(NamedBeside, NamesACellByItsFirstWordsOnlyWhereEveryCellWasSeen) {
  const Parsed seen = Parse(Keepers(3), "who was the keeper before bo cruz?", Calendar{});
  ASSERT_TRUE(seen.complete) << seen.Json().dump();
  ASSERT_TRUE(seen.choices.row_place.has_value());
  EXPECT_EQ(seen.choices.row_place->place, "before");
  EXPECT_EQ(seen.choices.row_place->column, "Keeper");
  EXPECT_EQ(seen.choices.row_place->value, "Bo Cruz, Duke");
  EXPECT_EQ(seen.choices.columns, std::vector<std::string>{"Keeper"});
  const Parsed unseen = Parse(Keepers(4), "who was the keeper before bo cruz?", Calendar{});
  EXPECT_FALSE(unseen.complete && unseen.choices.row_place.has_value()) << unseen.Json().dump();
}

}  // namespace
}  // namespace ks::answer
