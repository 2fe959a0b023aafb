// A bound said of a place ("a position higher than ten", "finished better than 5th", "the
// position was less than 5th") speaks of the place: higher, better and above are the smaller
// number. Over places written as ordinals it keeps the places on that side; over a number column
// named for places it is the condition turned round, or, said with a verb of finishing, the
// numbers on that side; where the column is not surely one of places, or the word ("lower") may
// mean either side, it is left unread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::MeasureTexts;

// Results whose places are ordinals, every one sampled; standings whose rank is a number; a draw
// whose seed is a number that places nothing by itself.
Vocab PlaceBoundTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"json({
    "source_id": 11,
    "tables": [
      {"ref": "results", "rows": 6, "columns": [
        {"name": "Year", "kind": "number", "least": 1999, "most": 2008},
        {"name": "Competition", "kind": "text", "samples": ["Cup", "Games", "Open"]},
        {"name": "Position", "kind": "text", "distinct": 5,
         "samples": ["3rd", "6th", "9th", "10th", "12th (q)"]},
        {"name": "Distance", "kind": "number", "least": 40, "most": 70}]},
      {"ref": "standings", "rows": 8, "columns": [
        {"name": "Club", "kind": "text", "samples": ["Ajax", "Benfica", "Celtic"]},
        {"name": "Rank", "kind": "number", "least": 1, "most": 20},
        {"name": "Wins", "kind": "number", "least": 0, "most": 30}]},
      {"ref": "draws", "rows": 8, "columns": [
        {"name": "Player", "kind": "text", "samples": ["Ames", "Boyd", "Cruz"]},
        {"name": "Seed", "kind": "number", "least": 1, "most": 16},
        {"name": "Prize", "kind": "number", "least": 100, "most": 9000}]}]})json"));
}

Parsed ReadPlaceBound(std::string_view question) {
  static const Vocab kTables = PlaceBoundTables();
  return Parse(kTables, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(PlaceBounds, KeepThePlacesOnTheSideSaid) {
  struct Case {
    const char* question;
    std::vector<std::string> filters;
    const char* measure = "count(*)";
  };
  const Case cases[] = {
      // Over ordinals: the cells on that side of the place, the place itself left out.
      {"how many times was a position higher than ten earned?", {"Position in 3rd|6th|9th"}},
      {"how many times was the position better than 10th?", {"Position in 3rd|6th|9th"}},
      {"how many times did he finish in a position higher than 10?", {"Position in 3rd|6th|9th"}},
      {"how many times did they finish better than 9th?", {"Position in 3rd|6th"}},
      {"how many times was the position less than 10th?", {"Position in 3rd|6th|9th"}},
      {"how many times was the position worse than 9th?", {"Position in 10th|12th (q)"}},
      {"how many times did they finish below 6th?", {"Position in 9th|10th|12th (q)"}},
      // Over a number named for places: the condition turned round.
      {"how many clubs had a rank higher than 5?", {"Rank < 5"}, "count_distinct(Club)"},
      {"how many clubs had a rank above 5?", {"Rank < 5"}, "count_distinct(Club)"},
      {"how many clubs had a rank below 5?", {"Rank > 5"}, "count_distinct(Club)"},
      // Said with a verb of finishing, of the table's one number of places.
      {"how many clubs finished better than 5th?", {"Rank <= 4"}, "count_distinct(Club)"},
      {"how many clubs ranked higher than 5?", {"Rank <= 4"}, "count_distinct(Club)"},
      {"how many clubs finished worse than 5th?", {"Rank > 5"}, "count_distinct(Club)"},
      {"how many times was a rank higher than ten earned?", {"Rank < 10"}},
      // Words of number say the number.
      {"how many clubs had a rank of more than 5?", {"Rank > 5"}, "count_distinct(Club)"},
      {"how many clubs had a rank of at least 5?", {"Rank >= 5"}, "count_distinct(Club)"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPlaceBound(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    // What is counted is what the question names: the bound's number is no figure asked for.
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure})
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
  }
}

TEST(PlaceBounds, LeaveUnreadWhatMayMeanEitherSide) {
  const char* const questions[] = {
      // "Lower" is a worse place to some and a smaller number to others.
      "how many clubs had a rank lower than 5?",
      "how many times was the position lower than 10th?",
      // A seed orders a draw but is not surely a place: "higher" may be either side.
      "how many players had a seed higher than 4?",
      "how many players finished better than 5th?",
      // The number after the bound counts something else than places.
      "how many times did they finish higher than 10 seconds?",
      "how many clubs did finish more than 3 times?",
  };
  for (const char* question : questions) {
    const Parsed parsed = ReadPlaceBound(question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
    // Nor is any bound read, which a reading left to the rest would show; the place said may
    // still be read as its own cell ("10th").
    for (const std::string& filter : FilterTexts(parsed.choices)) {
      for (const char* bound : {" < ", " <= ", " > ", " >= ", " in "}) {
        EXPECT_EQ(filter.find(bound), std::string::npos) << question << " " << parsed.Json().dump();
      }
    }
  }
  // A bound said of the place is never moved onto the table's other figure.
  const Parsed moved = ReadPlaceBound("how many times was the position lower than 60?");
  for (const std::string& filter : FilterTexts(moved.choices)) {
    EXPECT_EQ(filter.find("Distance"), std::string::npos) << moved.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
