// The row beside a named one in the file, asked in more ways: with a noun of the rows after
// "who was the" ("who was the player before X"), and with the named row's own day said after it
// ("before X on August 8, 2007"), which names the row again and bounds nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FileVocab;
using testing::PeriodText;
using testing::RowPlaceText;

// A club's signings in the order they were made; two on one day, and one club sold twice, so
// neither the day nor the club names one row.
const Vocab& Signings() {
  static const Vocab kSignings = FileVocab(R"({"ref": "signings", "rows": 5, "columns": [
      {"name": "Date", "kind": "date", "distinct": 4, "filled": 5},
      {"name": "Name", "kind": "text", "distinct": 5, "filled": 5,
       "samples": ["Aaron Hughes", "Steven Davis", "Lee Cook", "Adrian Leijer",
                   "Hameur Bouazza"]},
      {"name": "From", "kind": "text", "distinct": 4, "filled": 5,
       "samples": ["Aston Villa", "QPR", "Melbourne Victory", "Watford"]}]})",
                                           61);
  return kSignings;
}

TEST(NeighbourInFile, ReadsTheRowBesideANamedOne) {
  struct Case {
    const char* question;
    const char* place;
  };
  const Case cases[] = {
      {"who was the player before hameur bouazza?", "before Name = Hameur Bouazza"},
      {"who was the previous player transferred before hameur bouazza?",
       "before Name = Hameur Bouazza"},
      {"who is the next player after adrian leijer?", "after Name = Adrian Leijer"},
      {"who was the signing right after lee cook?", "after Name = Lee Cook"},
      {"who was transferred before hameur bouazza on august 8, 2007?",
       "before Name = Hameur Bouazza"},
      {"who was the player signed after steven davis on 5 july 2007?", "after Name = Steven Davis"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(Signings(), c.question);
    SCOPED_TRACE(std::string(c.question) + " " + parsed.Json().dump());
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place);
    EXPECT_EQ(PeriodText(parsed.choices.period), "");
  }
}

// Words before the noun that the reading holds as a condition ("the next Watford player") keep
// the rows the neighbour is looked for among; the noun still only names the rows.
TEST(NeighbourInFile, KeepsAConditionSaidBeforeTheNoun) {
  struct Case {
    const char* question;
    const char* place;
    const char* kept;
  };
  const Case cases[] = {
      {"who was the next watford player after lee cook?", "after Name = Lee Cook",
       "From = Watford"},
      {"who was the previous aston villa signing before hameur bouazza?",
       "before Name = Hameur Bouazza", "From = Aston Villa"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(Signings(), c.question);
    SCOPED_TRACE(std::string(c.question) + " " + parsed.Json().dump());
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place);
    EXPECT_EQ(testing::FilterTexts(parsed.choices), std::vector<std::string>{c.kept});
  }
}

// A word before the noun, or a noun that begins a word of a cell, may be a condition the reading
// does not hold, and a word of a ranking ("the next tallest") steps along a figure, not the
// file: none is passed over.
TEST(NeighbourInFile, LeavesAWordBeforeTheNounUnread) {
  for (const char* question : {"who was the french player before hameur bouazza?",
                               "who was the last loan player before hameur bouazza?",
                               "who was the next tallest after adrian leijer?",
                               "who was the villa player before hameur bouazza?",
                               "who was the victor before hameur bouazza?"}) {
    const Parsed parsed = testing::ParseOnJune15(Signings(), question);
    SCOPED_TRACE(std::string(question) + " " + parsed.Json().dump());
    EXPECT_FALSE(parsed.complete);
  }
}

// States whose notes run to passages; the names are not sampled, so a name said alone is found
// only inside a passage, which names no row.
const Vocab& StatesWithNotes() {
  static const Vocab kStates = FileVocab(R"({"ref": "states", "rows": 3, "columns": [
      {"name": "Name", "kind": "text", "distinct": 3, "filled": 3},
      {"name": "Notes", "kind": "text", "distinct": 3, "filled": 3,
       "samples": ["1803: Mediatized to Bavaria",
                   "1060: 1st mention of the county\n1080: 1st use of the title\nDivision of the territory in two\n1261: the counts died out and their lands went to Urach",
                   "Split off from Habsburg"]}]})",
                                         62);
  return kStates;
}

TEST(NeighbourInFile, LeavesAWordOfAPassageUnread) {
  for (const char* question : {"which state comes after urach?", "what is the name after urach?"}) {
    const Parsed parsed = testing::ParseOnJune15(StatesWithNotes(), question);
    SCOPED_TRACE(std::string(question) + " " + parsed.Json().dump());
    EXPECT_EQ(RowPlaceText(parsed.choices), "");
  }
}

// A month or a year is no day of one row, and a club sold twice is told apart by its day: the
// period stays a bound, as it was read.
TEST(NeighbourInFile, KeepsAPeriodThatIsNoDayOfOneRow) {
  for (const char* question : {"who was transferred before hameur bouazza in august 2007?",
                               "who was signed after aston villa on 5 july 2007?"}) {
    const Parsed parsed = testing::ParseOnJune15(Signings(), question);
    SCOPED_TRACE(std::string(question) + " " + parsed.Json().dump());
    EXPECT_NE(PeriodText(parsed.choices.period), "");
  }
}

}  // namespace
}  // namespace ks::answer
