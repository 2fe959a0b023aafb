// Whole numbers said right after the name of a column that numbers its rows in turn: "tree 3",
// "plot 12", never a figure whose values leave gaps ("age 30" over ages measured here and there).
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Trees numbered 1 to 5 (kept as figures, as a file of numbers is read), each measured at seven
// ages; the ages leave gaps, and a column of batches numbered from 3 does not start a numbering.
Vocab NumberedTrees() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 45, "tables": [
      {"ref": "growth", "rows": 35, "columns": [
        {"name": "tree", "kind": "number", "role": "measure", "distinct": 5, "least": 1, "most": 5,
         "samples": ["1", "2", "3"]},
        {"name": "age", "kind": "number", "distinct": 7, "least": 118, "most": 1582,
         "samples": ["118", "484", "664"]},
        {"name": "batch", "kind": "number", "role": "measure", "distinct": 3, "least": 3, "most": 5,
         "samples": ["3", "4", "5"]},
        {"name": "girth", "kind": "number", "samples": ["30", "58", "87"]}]}]})"));
}

TEST(ReaderNumberedLabels, ReadsTheRowsOfTheNumber) {
  testing::ExpectReadings(
      NumberedTrees(),
      {
          {"what is the average girth of tree 3?",
           "growth",
           {"avg(girth)"},
           {},
           {"tree = 3"},
           true},
          {"what is the largest girth of tree 5?",
           "growth",
           {"max(girth)"},
           {},
           {"tree = 5"},
           true},
          {"how many rows are there for tree 2?", "growth", {"count(*)"}, {}, {"tree = 2"}, true},
          // Said as a word, the number names the same rows.
          {"what is the average girth of tree four?",
           "growth",
           {"avg(girth)"},
           {},
           {"tree = 4"},
           true},
          // A tree measured several times has no one girth: read, the engine answers only
          // where tree 3 keeps one row (its one-row check is asked; reader_numbered_times_test).
          {"what is the girth of tree 3?", "growth", {"sum(girth)"}, {}, {"tree = 3"}, true},
      });
}

TEST(ReaderNumberedLabels, LeavesWhatANumberingDoesNotSay) {
  testing::ExpectReadings(
      NumberedTrees(),
      {
          // Past the last tree.
          {"what is the average girth of tree 9?", "growth", {"sum(tree)"}, {"girth"}, {}, false},
          {"what is the average girth of tree nine?",
           "growth",
           {"sum(tree)"},
           {"girth"},
           {},
           false},
          // Numbers from 3 up do not number the rows in turn.
          {"what is the average girth of batch 4?", "growth", {"sum(batch)"}, {"girth"}, {}, false},
      });
}

}  // namespace
}  // namespace ks::answer
