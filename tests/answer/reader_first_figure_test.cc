// The figure right after the edge word: "the first recorded price for GOOG" is the price the
// earliest row for GOOG holds, ranked by the one date. A figure numbering the rows, a table with
// no one time, and a figure asked beside another are left to other readings.
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// One team's seasons, each numbered, with two dates of its own.
Vocab DatedSeasons() {
  return testing::FileVocab(R"json(
      {"ref": "seasons", "rows": 12, "columns": [
        {"name": "No", "kind": "number", "db_type": "BIGINT", "distinct": 12, "filled": 12},
        {"name": "Started", "kind": "date", "distinct": 12, "filled": 12,
         "samples": ["2001-08-01", "2002-08-03"]},
        {"name": "Ended", "kind": "date", "distinct": 12, "filled": 12,
         "samples": ["2002-05-20", "2003-05-18"]},
        {"name": "Attendance", "kind": "number", "db_type": "BIGINT", "filled": 12}]})json",
                            83);
}

// Drafts of several years, the picks of each numbered from 1.
Vocab Drafts() {
  return testing::FileVocab(R"json(
      {"ref": "drafts", "rows": 40, "columns": [
        {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 40,
         "least": 2001, "most": 2004, "samples": ["2001", "2002", "2003", "2004"]},
        {"name": "Pick", "kind": "number", "db_type": "BIGINT", "distinct": 10, "filled": 40,
         "least": 1, "most": 10},
        {"name": "Player", "kind": "text", "distinct": 40, "filled": 40,
         "samples": ["Eric Fraser", "Tristan Black"]}]})json",
                            84);
}

TEST(ReaderFigureAtTimeEdge, ReadsTheFigureOfTheEdgeRow) {
  testing::ExpectReadings(testing::MonthlyStockPrices(),
                          {
                              {"what was the first recorded price for GOOG?",
                               "stocks",
                               {"min(date)"},
                               {"price"},
                               {"symbol = GOOG"},
                               true,
                               "1 asc"},
                              {"what was the last price for GOOG?",
                               "stocks",
                               {"max(date)"},
                               {"price"},
                               {"symbol = GOOG"},
                               true,
                               "1"},
                          });
}

TEST(ReaderFigureAtTimeEdge, LeavesOtherFigures) {
  testing::ExpectReadings(
      DatedSeasons(),
      {
          // Two dates: which orders the seasons is not known.
          {"what was the last attendance?", "seasons", {"sum(Attendance)"}, {}, {}, false},
      });
  testing::ExpectReadings(Drafts(),
                          {
                              // The picks of the latest year would all tie.
                              {"what was the last pick?", "drafts", {"sum(Pick)"}, {}, {}, false},
                          });
  testing::ExpectReadings(testing::MonthlyStockPrices(),
                          {
                              // Not said right after the edge word.
                              {"what was the first year's price for GOOG?",
                               "stocks",
                               {"avg(price)"},
                               {},
                               {"symbol = GOOG"},
                               false},
                          });
}

}  // namespace
}  // namespace ks::answer
