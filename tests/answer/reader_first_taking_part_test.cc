// A closing verb of taking part after the edge of time: "the first competition this competitor
// competed in" over one athlete's record is the competition of the earliest year. A name the
// table does not say between ("the first competition Smith competed in") is left unread.
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// One athlete's competitions, a year to a row.
Vocab CompetitionRecord() {
  return testing::FileVocab(R"json(
      {"ref": "record", "rows": 8, "columns": [
        {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 8, "filled": 8,
         "least": 1991, "most": 2004, "samples": ["1991", "1992", "1996", "2004"]},
        {"name": "Competition", "kind": "text", "distinct": 8, "filled": 8,
         "samples": ["European Junior Championships", "World Junior Championships"]},
        {"name": "Venue", "kind": "text", "samples": ["Thessaloniki, Greece", "Seoul, South Korea"]},
        {"name": "Position", "kind": "text", "samples": ["10th", "1st", "14th (q)"]}]})json",
                            85);
}

TEST(ReaderTakingPartAtEdge, TakesTheVerbOfTheRecord) {
  testing::ExpectReadings(CompetitionRecord(),
                          {
                              {"what was the first competition this competitor competed in?",
                               "record",
                               {"min(Year)"},
                               {"Competition"},
                               {},
                               true,
                               "1 asc"},
                              {"what was the last competition he competed in?",
                               "record",
                               {"max(Year)"},
                               {"Competition"},
                               {},
                               true,
                               "1"},
                              {"what was the first competition he has ever worked on?",
                               "record",
                               {"min(Year)"},
                               {"Competition"},
                               {},
                               true,
                               "1 asc"},
                          });
}

TEST(ReaderTakingPartAtEdge, LeavesSomeoneElseNamed) {
  testing::ExpectReadings(CompetitionRecord(),
                          {
                              {"what was the first competition smith competed in?",
                               "record",
                               {"min(Year)"},
                               {"Competition"},
                               {},
                               false,
                               "1 asc"},
                              {"what was smith's first competition he competed in?",
                               "record",
                               {"min(Year)"},
                               {"Competition"},
                               {},
                               false,
                               "1 asc"},
                          });
}

}  // namespace
}  // namespace ks::answer
