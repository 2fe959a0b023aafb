// The row after or before a named one over a table with one row to each year or date: it is the
// row of the nearest time past the named row's own, never the file's next row, unless the
// question speaks of the list's order or of a finish, or time cannot order the rows.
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

// A band's albums, one a year, listed from the latest down: the file's next row is the album
// before in time.
const Vocab& Albums() {
  static const Vocab kAlbums = FileVocab(R"({"ref": "albums", "rows": 4, "columns": [
      {"name": "Year", "kind": "number", "distinct": 4, "filled": 4,
       "samples": ["2011", "2008", "2004", "2001"]},
      {"name": "Album", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["Good Rain", "Pixiedust", "Low Tide", "First Light"]},
      {"name": "Label", "kind": "text", "distinct": 2, "filled": 4,
       "samples": ["Mute", "Rough Trade"]}]})",
                                         51);
  return kAlbums;
}

// Treaties, each dated, beside the body that drew each up.
const Vocab& Treaties() {
  static const Vocab kTreaties = FileVocab(R"({"ref": "treaties", "rows": 4, "columns": [
      {"name": "Treaty", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["Sea Accord", "River Pact", "Air Charter", "Land Treaty"]},
      {"name": "Signed", "kind": "date", "distinct": 4, "filled": 4},
      {"name": "Body", "kind": "text", "distinct": 2, "filled": 4,
       "samples": ["Council", "Assembly"]}]})",
                                           52);
  return kTreaties;
}

TEST(NeighbourInTime, OrdersByTheTimeColumnNotByTheFile) {
  struct Case {
    const Vocab* vocab;
    const char* question;
    std::vector<std::string> filters;
    std::vector<std::string> groupings;
    std::vector<std::string> measures;
    const char* top;
  };
  const Case cases[] = {
      {&Albums(),
       "what was the album after pixiedust?",
       {R"(Year > {"row":{"column":"Album","value":"Pixiedust"}})"},
       {"Album"},
       {"min(Year)"},
       "1 asc"},
      {&Albums(),
       "which album came before low tide?",
       {R"(Year < {"row":{"column":"Album","value":"Low Tide"}})"},
       {"Album"},
       {"max(Year)"},
       "1"},
      {&Albums(),
       "what album came right after first light?",
       {R"(Year > {"row":{"column":"Album","value":"First Light"}})"},
       {"Album"},
       {"min(Year)"},
       "1 asc"},
      // A statement naming the row is read the same way.
      {&Albums(),
       "pixiedust was released in 2008, what was the next album?",
       {R"(Year > {"row":{"column":"Album","value":"Pixiedust"}})"},
       {"Album"},
       {"min(Year)"},
       "1 asc"},
      {&Treaties(),
       "which treaty was signed before the river pact?",
       {R"(Signed < {"row":{"column":"Treaty","value":"River Pact"}})"},
       {"Treaty"},
       {"max(Signed)"},
       "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(*c.vocab, c.question);
    SCOPED_TRACE(std::string(c.question) + " " + parsed.Json().dump());
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(RowPlaceText(parsed.choices), "");
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings);
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures);
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
}

// The list's own order, a finishing order, or two rows of one year keep the neighbour in the
// file, as it was read.
TEST(NeighbourInTime, KeepsTheFileOrderWhereTimeDoesNotOrderTheRows) {
  const Vocab two_a_year = FileVocab(R"({"ref": "singles", "rows": 4, "columns": [
      {"name": "Year", "kind": "number", "distinct": 2, "filled": 4,
       "samples": ["1990", "1991"]},
      {"name": "Single", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["Red Door", "Blue Sky", "Green Field", "Grey Town"]}]})",
                                     53);
  const Vocab results = FileVocab(R"({"ref": "marathon", "rows": 3, "columns": [
      {"name": "Year", "kind": "number", "distinct": 3, "filled": 3,
       "samples": ["1990", "1991", "1992"]},
      {"name": "Runner", "kind": "text", "distinct": 3, "filled": 3,
       "samples": ["Ada Moss", "Ben Ruiz", "Cal Ng"]}]})",
                                  54);
  struct Case {
    const Vocab* vocab;
    const char* question;
    const char* place;
  };
  const Case cases[] = {
      {&Albums(), "what is the next album listed after pixiedust?", "after Album = Pixiedust"},
      {&Albums(), "which album is below low tide on the list?", "after Album = Low Tide"},
      {&results, "who finished after ben ruiz?", "after Runner = Ben Ruiz"},
      {&two_a_year, "what single came after blue sky?", "after Single = Blue Sky"},
      {&results, "who placed right before cal ng?", "before Runner = Cal Ng"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(*c.vocab, c.question);
    SCOPED_TRACE(std::string(c.question) + " " + parsed.Json().dump());
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place);
    EXPECT_TRUE(parsed.choices.measures.empty());
  }
}

}  // namespace
}  // namespace ks::answer
