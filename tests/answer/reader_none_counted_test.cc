// None of a counted thing said of a number column of counts ("did not score points", "have no
// titles"): the rows whose count is 0 are counted, or those whose cell is empty where the column
// writes none so; where an empty cell stands beside a 0 it may mean not known, and the words are
// left unread.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

// Results of one race whose Points column is `points`, the JSON of the column's figures.
std::string RaceResults(std::string_view ref, std::string_view points) {
  return StrCat(R"({"ref": ")", ref, R"(", "rows": 6, "columns": [
    {"name": "Rider", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Ada Berg", "Lia Moss", "Eve Stark", "Pia Lund", "Kim Roe", "Tom Ash"]},
    {"name": "Team", "kind": "text", "distinct": 3, "filled": 6,
     "samples": ["Falcon", "Orca", "Lynx"]},
    {"name": "Points", "kind": "number", "db_type": "BIGINT", )",
                points, "}]}");
}

// Points only for the riders who scored: the least figure is above 0 and two cells are empty.
const std::string kBlankForNone =
    RaceResults("blank_for_none", R"("distinct": 4, "filled": 4, "least": 1, "most": 25)");
// Two riders scored 0 and two cells are empty: an empty one may be a rider not yet scored.
const std::string kZeroBesideBlank =
    RaceResults("zero_beside_blank", R"("distinct": 3, "filled": 4, "least": 0, "most": 25)");
// Empty cells whose least figure was never measured.
const std::string kBlankUnmeasured =
    RaceResults("blank_unmeasured", R"("distinct": 4, "filled": 4)");
// Every rider has a figure, the ones who scored none a 0.
const std::string kZeroForNone =
    RaceResults("zero_for_none", R"("distinct": 5, "filled": 6, "least": 0, "most": 25)");

TEST(NoneCounted, EmptyCellsCountAsNoneWhereNoCellIsZero) {
  ExpectReadings(testing::FileVocab(kBlankForNone, 1),
                 {{"how many riders did not score points?",
                   "blank_for_none",
                   {"count_distinct(Rider)"},
                   {},
                   {"Points is_null "},
                   true},
                  {"how many riders did not score any points at all?",
                   "blank_for_none",
                   {"count_distinct(Rider)"},
                   {},
                   {"Points is_null "},
                   true},
                  {"how many riders have no points?",
                   "blank_for_none",
                   {"count_distinct(Rider)"},
                   {},
                   {"Points is_null "},
                   true},
                  // "no points" before other words is read by the figure said after "no".
                  {"how many riders with no points are on team Orca?",
                   "blank_for_none",
                   {"count_distinct(Rider)"},
                   {},
                   {"Points is_null ", "Team = Orca"},
                   true}});
}

TEST(NoneCounted, ZerosAreNoneWhereEveryRowHasAFigure) {
  ExpectReadings(testing::FileVocab(kZeroForNone, 1),
                 {{"how many riders did not score points?",
                   "zero_for_none",
                   {"count_distinct(Rider)"},
                   {},
                   {"Points = 0"},
                   true},
                  {"how many riders had no points at all?",
                   "zero_for_none",
                   {"count_distinct(Rider)"},
                   {},
                   {"Points = 0"},
                   true},
                  {"how many riders with no points are on team Orca?",
                   "zero_for_none",
                   {"count_distinct(Rider)"},
                   {},
                   {"Points = 0", "Team = Orca"},
                   true},
                  {"how many riders on team Orca are without any points?",
                   "zero_for_none",
                   {"count_distinct(Rider)"},
                   {},
                   {"Points = 0", "Team = Orca"},
                   true}});
}

// "Without" is said of the points before the verb, never of the value after it ("without
// points are on team Orca" is no rider off Orca): the value stays kept, and the word is read
// once, as none of the points.
TEST(NoneCounted, WithoutBeforeAVerbLeavesTheLaterValueKept) {
  const Parsed parsed =
      Parse(testing::FileVocab(kZeroForNone, 1), "how many riders without points are on team Orca?",
            Calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)});
  ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
  ASSERT_EQ(parsed.choices.filters.size(), 2u) << parsed.Json().dump();
  for (const Filter& filter : parsed.choices.filters) EXPECT_EQ(filter.op, "=");
}

// Where an empty cell may mean not known, neither the zeros nor the empty cells alone are sure
// to be the riders with none.
TEST(NoneCounted, EmptyCellsThatMayBeUnknownLeaveTheWordsUnread) {
  const Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  for (const std::string& table : {kZeroBesideBlank, kBlankUnmeasured}) {
    const Vocab vocab = testing::FileVocab(table, 1);
    for (const char* question :
         {"how many riders did not score points?", "how many riders have no points?",
          "how many riders with no points are on team Orca?"}) {
      const Parsed parsed = Parse(vocab, question, kCalendar);
      EXPECT_FALSE(parsed.complete) << table << "\n" << question << "\n" << parsed.Json().dump();
    }
  }
}

// "Which riders ..." lists the riders with none, one row each; the teams a rider's row names
// repeat, so the rows with none are not the teams with none.
TEST(NoneCounted, WhichListsTheRowsWithNone) {
  const Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const struct {
    const std::string* table;
    std::string question;
    std::string filter;  // empty: the reading is not complete
  } cases[] = {
      {&kBlankForNone, "which riders did not score points?", "Points is_null "},
      {&kBlankForNone, "what riders have no points at all?", "Points is_null "},
      {&kZeroForNone, "which riders have no points?", "Points = 0"},
      {&kZeroBesideBlank, "which riders did not score points?", ""},
      {&kZeroForNone, "which teams have no points?", ""},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(testing::FileVocab(*c.table, 1), c.question, kCalendar);
    SCOPED_TRACE(c.question + "\n" + parsed.Json().dump());
    if (c.filter.empty()) {
      EXPECT_FALSE(parsed.complete);
      continue;
    }
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(testing::FilterTexts(parsed.choices), std::vector<std::string>{c.filter});
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Rider"});
    EXPECT_TRUE(parsed.choices.measures.empty());
    EXPECT_TRUE(parsed.choices.groupings.empty());
    EXPECT_EQ(parsed.choices.output, "list");
  }
}

}  // namespace
}  // namespace ks::answer
