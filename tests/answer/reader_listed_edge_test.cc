// "What college had the first pick in the table": a column of one value a row named between the
// edge word and the list words only says which row of the file is meant, and the other column
// named is the cell shown; declined where the value may stand on several rows, the place may be a
// time, a count asks for several rows, or two cells are asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::RowPlaceText;

// Grounds of a league, one row a team, venues shared and one left blank, with the years the
// teams first met; picks of a draft; a
// season's fixtures by year.
constexpr const char* kListedEdgeTables = R"json([
  {"ref": "grounds", "rows": 4, "columns": [
    {"name": "Team", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Rovers", "Albion", "United", "Wanderers"]},
    {"name": "Town", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["Oakham", "Elmford", "Ashby"]},
    {"name": "Venue", "kind": "text", "distinct": 2, "filled": 3,
     "samples": ["Park Lane", "Mill Road"]},
    {"name": "Capacity", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 4},
    {"name": "First met", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["1921", "1930 (cup)", "1948"]}]},
  {"ref": "draft", "rows": 4, "columns": [
    {"name": "Pick", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Club", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["Hawks", "Owls", "Kites"]},
    {"name": "Player", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Ada Moss", "Ben Hale", "Cal Reed", "Dan Vine"]},
    {"name": "College", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["Brookfield", "Westmoor", "Eastgate"]}]},
  {"ref": "fixtures", "rows": 3, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Ground", "kind": "text", "distinct": 2, "filled": 3,
     "samples": ["Fen Park", "Hill Top"]},
    {"name": "Rival", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Larks", "Finches", "Wrens"]}]}
])json";

Vocab ListedEdgeVocab(const char* kind) {
  return reader::VocabFromJson(nlohmann::json::parse(std::string(R"({"source_id": 9, "kind": ")") +
                                                     kind + R"(", "engine": "duckdb", "tables": )" +
                                                     kListedEdgeTables + "}"));
}

Parsed ReadListedEdge(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(ListedEdge, ShowsTheColumnAskedOfTheRowTheOtherColumnPlaces) {
  static const Vocab kFile = ListedEdgeVocab("file");
  const struct {
    const char* question;
    const char* table;
    std::vector<std::string> columns;
    const char* place;
    std::vector<std::string> filters;
  } cases[] = {
      // A number column placed, blank on a row that holds no pick; a text column asked, said as
      // "the name of".
      {"what is the name of the club who had the last pick on the list?",
       "draft",
       {"Club"},
       "last",
       {"Pick not_null "}},
      {"what college had the first pick in the table",
       "draft",
       {"College"},
       "first",
       {"Pick not_null "}},
      // A text column of one value a row placed, said after the column asked.
      {"what college is the last player on the list from?", "draft", {"College"}, "last", {}},
  };
  for (const auto& c : cases) {
    const Parsed parsed = ReadListedEdge(kFile, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(parsed.choices.columns, c.columns) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_TRUE(parsed.choices.measures.empty()) << c.question;
    EXPECT_TRUE(parsed.choices.groupings.empty()) << c.question;
  }
}

TEST(ListedEdge, LeavesUnsurePlacesUnread) {
  static const Vocab kFile = ListedEdgeVocab("file");
  static const Vocab kDatabase = ListedEdgeVocab("database");
  const struct {
    const Vocab* vocab;
    const char* question;
  } cases[] = {
      // A venue stands on several rows, which may not agree on what is asked of it.
      {&kFile, "what was the capacity of the first venue on this chart?"},
      {&kFile, "what is the town of the last venue on the list"},
      // A count after the edge word asks for more than one row.
      {&kFile, "what college did the first three players in the table go to?"},
      {&kFile, "what is the total capacity of the first 2 teams on the list"},
      // The first year may be the earliest as well as the top row.
      {&kFile, "what was the ground of the first year on the table?"},
      // Two cells asked of the row.
      {&kFile, "what were the club and college of the last pick on the list?"},
      // A database keeps no order of its own.
      {&kDatabase, "what is the name of the club who had the last pick on the list?"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = ReadListedEdge(*c.vocab, c.question);
    EXPECT_FALSE(parsed.complete && parsed.choices.row_place.has_value())
        << c.question << " " << parsed.Json().dump();
  }
}

// "Column" after the name of the column shown only names it.
TEST(ListedEdge, TakesTheColumnWordAfterTheColumnShown) {
  static const Vocab kFile = ListedEdgeVocab("file");
  for (const char* question : {"which college is listed first under the college column?",
                               "what is the last player listed in the player column"}) {
    const Parsed parsed = ReadListedEdge(kFile, question);
    EXPECT_TRUE(parsed.complete) << question << " " << parsed.Json().dump();
    EXPECT_TRUE(parsed.choices.row_place.has_value()) << question;
    EXPECT_EQ(parsed.choices.columns.size(), 1u) << question;
  }
  // "What year" over a column of years asks for its cell.
  const Parsed year =
      ReadListedEdge(kFile, "what year is listed first under the first met column?");
  EXPECT_TRUE(year.complete) << year.Json().dump();
  EXPECT_EQ(year.choices.columns, std::vector<std::string>{"First met"}) << year.Json().dump();
  EXPECT_EQ(RowPlaceText(year.choices), "first");
  // "Column" said of another column is not taken.
  const Parsed other =
      ReadListedEdge(kFile, "which college is listed first under the player column?");
  EXPECT_FALSE(other.complete && other.choices.row_place.has_value()) << other.Json().dump();
}

}  // namespace
}  // namespace ks::answer
