// "What was the status of the last ship": one column of the row at an edge, ordered by the
// table's time column, else its places, else the file's own order; declined where that order
// is unsure or the noun after the edge word names no rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::RowPlaceText;
using testing::TopText;

// Tables of a loaded file: ships in the file's order; notes numbered by their position; ships
// launched by year; voyages with two dates and no one time; racers with a year and a place.
constexpr const char* kTables = R"([
  {"ref": "fleet", "rows": 4, "columns": [
    {"name": "Ship", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Aurora", "Endeavour", "Resolute", "Beagle"]},
    {"name": "Status", "kind": "text", "distinct": 2, "filled": 4, "samples": ["Sunk", "Afloat"]},
    {"name": "Berth", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["North pier", "Dry dock", "South pier"]}]},
  {"ref": "scale", "rows": 3, "columns": [
    {"name": "Position", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Note", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Tonic", "Second", "Third"]},
    {"name": "Short name", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Do", "Re", "Mi"]}]},
  {"ref": "launches", "rows": 3, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Vessel", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Kestrel", "Osprey", "Merlin"]},
    {"name": "Yard", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Clyde", "Tyne"]}]},
  {"ref": "voyages", "rows": 3, "columns": [
    {"name": "Departed", "kind": "date", "distinct": 3, "filled": 3},
    {"name": "Returned", "kind": "date", "distinct": 3, "filled": 3},
    {"name": "Barque", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Swift", "Gannet", "Petrel"]},
    {"name": "Captain", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Hale", "Rook"]}]},
  {"ref": "racers", "rows": 3, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Rank", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Racer", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Ash", "Birch", "Cedar"]},
    {"name": "Stable", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Elm", "Oak"]}]}
])";

Vocab FileVocab(const char* kind) {
  return reader::VocabFromJson(nlohmann::json::parse(std::string(R"({"source_id": 9, "kind": ")") +
                                                     kind + R"(", "engine": "duckdb", "tables": )" +
                                                     kTables + "}"));
}

Parsed Read(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(CellOfEdgeRow, ShowsTheColumnOfTheRowAtTheEdge) {
  static const Vocab kFile = FileVocab("file");
  struct Case {
    const char* question;
    const char* table;
    std::vector<std::string> columns;  // shown at the file's place, when read so
    const char* place;
    std::vector<std::string> measures;  // the ordering, when ranked
    std::vector<std::string> groupings;
    const char* top;
  };
  const Case cases[] = {
      // No time and no places: the file's order.
      {"what was the status of the last ship?", "fleet", {"Status"}, "last", {}, {}, ""},
      {"what is the berth of the very first ship", "fleet", {"Berth"}, "first", {}, {}, ""},
      // A column of places orders the rows, the first the lowest.
      {"what is the short name of the last note?",
       "scale",
       {},
       "",
       {"max(Position)"},
       {"Short name"},
       "1"},
      {"what is the short name of the first note",
       "scale",
       {},
       "",
       {"min(Position)"},
       {"Short name"},
       "1 asc"},
      // A year orders them in time.
      {"what was the yard of the first vessel?",
       "launches",
       {},
       "",
       {"min(Year)"},
       {"Yard"},
       "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Read(kFile, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(parsed.choices.columns, c.columns) << c.question;
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(CellOfEdgeRow, DeclinesWhereTheOrderOrTheRowsAreUnsure) {
  static const Vocab kFile = FileVocab("file");
  static const Vocab kDatabase = FileVocab("database");
  const struct {
    const Vocab* vocab;
    const char* question;
  } cases[] = {
      // Two dates and no one of them ordering the rows.
      {&kFile, "what was the captain of the last barque?"},
      // A year and a rank: the first in time or the best placed.
      {&kFile, "what was the stable of the first racer?"},
      // A part of an event, not the rows.
      {&kFile, "what was the status of the last round?"},
      // A database keeps no order of its own.
      {&kDatabase, "what was the status of the last ship?"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Read(*c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_FALSE(parsed.choices.row_place.has_value()) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
