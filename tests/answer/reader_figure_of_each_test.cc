// A figure asked of each thing ("the girth of each tree") is one figure a thing, never one over
// all the rows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

Vocab TreeTable(std::string_view table_json) { return testing::FileVocab(table_json, 91); }

// Trees numbered 1, 2, 3, each measured once.
constexpr std::string_view kTreesMeasuredOnce = R"({"ref": "trees", "rows": 31, "columns": [
    {"name": "tree", "kind": "number", "distinct": 31, "samples": ["1", "2", "3"]},
    {"name": "girth", "kind": "number", "samples": ["8.3", "8.6", "8.8"]},
    {"name": "height", "kind": "number", "samples": ["70", "65", "63"]}]})";

// Trees numbered 1, 2, 3, each measured at several ages, every number a figure of the
// dictionary as a file's upload makes it.
constexpr std::string_view kTreeAges = R"({"ref": "orange", "rows": 35, "columns": [
    {"name": "tree", "kind": "number", "role": "measure", "dict": true, "distinct": 5,
     "samples": ["1", "2", "3"]},
    {"name": "age", "kind": "number", "role": "measure", "dict": true,
     "samples": ["118", "484", "664"]},
    {"name": "girth", "kind": "number", "role": "measure", "dict": true,
     "samples": ["30", "58", "87"]}]})";

TEST(FigureOfEach, IsNoOneFigureOverAllTheRows) {
  const struct {
    std::string_view table;
    const char* question;
  } cases[] = {
      {kTreesMeasuredOnce, "what was the girth of each tree?"},
      {kTreesMeasuredOnce, "what is the height of every tree?"},
      {kTreeAges, "what was the girth of each tree?"},
      {kTreeAges, "what is the girth for each tree at age 484?"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(TreeTable(c.table), c.question, Calendar{});
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
  // An average of each thing is one figure over the things.
  testing::ExpectReadings(
      TreeTable(kTreesMeasuredOnce),
      {
          {"what is the average girth of each tree?", "trees", {"avg(girth)"}, {}, {}, true},
      });
}

}  // namespace
}  // namespace ks::answer
