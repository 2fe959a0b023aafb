// "The largest score listed", "which city had the most sites listed", "the coldest reading
// ever recorded in Oakham": a participle of showing said of what the reading took is read as if
// it were not there; beside a word of order, after a negation, before "as" or "under", or where a
// column is named by it, it keeps its meaning and the reading does not take it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::FileVocab;
using testing::ReadingCase;

// Historic sites by city with the date each was listed; weather readings by town; scores of
// dances.
constexpr const char* kShownRowsTables = R"json(
  {"ref": "sites", "rows": 8, "columns": [
    {"name": "Name", "kind": "text", "distinct": 8, "filled": 8,
     "samples": ["Old Mill", "Town Hall", "Stone Bridge", "Corn Exchange"]},
    {"name": "City", "kind": "text", "distinct": 3, "filled": 8,
     "samples": ["Ashby", "Elmford", "Oakham"]},
    {"name": "Listing date", "kind": "text", "distinct": 6, "filled": 8,
     "samples": ["March 3, 1977", "June 1, 1980", "May 9, 1985"]}]},
  {"ref": "readings", "rows": 9, "columns": [
    {"name": "Town", "kind": "text", "distinct": 3, "filled": 9,
     "samples": ["Pendle", "Marlow", "Whitby"]},
    {"name": "Day", "kind": "date", "db_type": "DATE", "distinct": 9, "filled": 9},
    {"name": "Temperature", "kind": "number", "db_type": "DOUBLE", "distinct": 9, "filled": 9}]},
  {"ref": "dances", "rows": 6, "columns": [
    {"name": "Dance", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Waltz", "Tango", "Foxtrot", "Rumba"]},
    {"name": "Dancer", "kind": "text", "distinct": 5, "filled": 6,
     "samples": ["Ada Moss", "Ben Hale", "Cal Reed"]},
    {"name": "Score", "kind": "number", "db_type": "BIGINT", "distinct": 6, "filled": 6}]}
)json";

const Vocab& ShownRowsVocab() {
  static const Vocab kVocab = FileVocab(kShownRowsTables, 7);
  return kVocab;
}

TEST(ShownRows, ReadsTheQuestionAsIfTheParticipleWereNotThere) {
  ExpectReadings(
      ShownRowsVocab(),
      {
          // Closing the question after the figure asked.
          {.question = "what is the largest score listed?",
           .table = "dances",
           .measures = {"max(Score)"},
           .complete = true},
          // After a ranking by the rows counted, with the list said after it; the column
          // "Listing date" is not named when nothing follows to be on it.
          {.question = "which city had the most sites listed?",
           .table = "sites",
           .measures = {"count(*)"},
           .groupings = {"City"},
           .complete = true,
           .top = "1"},
          {.question = "which city had the most sites listed on the chart?",
           .table = "sites",
           .measures = {"count(*)"},
           .groupings = {"City"},
           .complete = true,
           .top = "1"},
          // Past "ever", before a condition the reading took.
          {.question = "what was the lowest temperature ever recorded in marlow?",
           .table = "readings",
           .measures = {"min(Temperature)"},
           .filters = {"Town = Marlow"},
           .complete = true},
          // Of the rows counted, with the list said after the participle.
          {.question = "how many dances are shown on the chart?",
           .table = "dances",
           .measures = {"count(*)"},
           .complete = true},
          // Before a condition, the participle names the column "Listing date" that holds it.
          {.question = "which city had the most sites listed in 1977?",
           .table = "sites",
           .measures = {"count(*)"},
           .groupings = {"City"},
           .filters = {"Listing date contains 1977"},
           .complete = true,
           .top = "1"},
          {.question = "what was the highest score shown for the tango?",
           .table = "dances",
           .measures = {"max(Score)"},
           .filters = {"Dance = Tango"},
           .complete = true},
      });
}

TEST(ShownRows, LeavesTheParticipleWhereItKeepsItsMeaning) {
  const struct {
    const char* question;
    const char* why;
  } cases[] = {
      {"what is the next score listed?", "a place in the file's order"},
      {"what is the lowest score listed after the waltz?", "a place in the file's order"},
      {"what was the lowest temperature recorded as the town's record?", "\"as\" names a side"},
  };
  for (const auto& c : cases) {
    const Parsed parsed =
        Parse(ShownRowsVocab(), c.question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << c.question << " (" << c.why << ") " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
