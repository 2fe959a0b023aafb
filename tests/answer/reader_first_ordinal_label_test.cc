// An ordinal word before the name of a column numbering things in turn: "the fourth round" keeps
// the rows of round 4, where each round stands on several rows; a numbering of the rows one by
// one ("the first pick"), a number past the last, and a clause after the noun are left to other
// readings.
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// Ten picks of a draft over four rounds, the picks numbered one by one.
Vocab Draft() {
  return testing::FileVocab(R"(
      {"ref": "draft", "rows": 10, "columns": [
        {"name": "Round", "kind": "number", "db_type": "BIGINT", "distinct": 4, "least": 1,
         "most": 4, "filled": 10, "samples": ["1", "2", "3", "4"]},
        {"name": "Pick", "kind": "number", "db_type": "BIGINT", "distinct": 10, "least": 1,
         "most": 10, "filled": 10, "samples": ["1", "2", "3"]},
        {"name": "Player", "kind": "text", "distinct": 10, "filled": 10,
         "samples": ["Eric Fraser", "Tristan Black", "Ryan Hay"]},
        {"name": "Position", "kind": "text", "samples": ["S", "LB", "QB"]}]})",
                            61);
}

// The same draft under terse headers: "Rnd." is said in full as "round".
Vocab TerseDraft() {
  return testing::FileVocab(R"(
      {"ref": "draft", "rows": 10, "columns": [
        {"name": "Rnd.", "kind": "number", "db_type": "BIGINT", "distinct": 4, "least": 1,
         "most": 4, "filled": 10, "samples": ["1", "2", "3", "4"]},
        {"name": "Pick #", "kind": "number", "db_type": "BIGINT", "distinct": 10, "least": 1,
         "most": 10, "filled": 10, "samples": ["1", "2", "3"]},
        {"name": "Player", "kind": "text", "distinct": 10, "filled": 10,
         "samples": ["Eric Fraser", "Tristan Black", "Ryan Hay"]}]})",
                            61);
}

TEST(ReaderOrdinalLabels, ReadsTheRowsOfTheNumberSaidAsAnOrdinal) {
  testing::ExpectReadings(TerseDraft(), {
                                            {"how many players were picked in the third round?",
                                             "draft",
                                             {"count_distinct(Player)"},
                                             {},
                                             {"Rnd. = 3"},
                                             true},
                                        });
  testing::ExpectReadings(Draft(), {
                                       {"how many players were picked in the fourth round?",
                                        "draft",
                                        {"count_distinct(Player)"},
                                        {},
                                        {"Round = 4"},
                                        true},
                                       {"how many players were picked in the 2nd round",
                                        "draft",
                                        {"count_distinct(Player)"},
                                        {},
                                        {"Round = 2"},
                                        true},
                                   });
}

TEST(ReaderOrdinalLabels, LeavesOtherOrdinals) {
  testing::ExpectReadings(
      Draft(), {
                   // A pick numbers the rows one by one: the first is the lowest, not a condition.
                   {"which player was the first pick?",
                    "draft",
                    {"min(Pick)"},
                    {"Player"},
                    {},
                    true,
                    "1 asc"},
                   // Past the last round.
                   {"how many players were picked in the fifth round?",
                    "draft",
                    {"count_distinct(Player)"},
                    {"Round"},
                    {},
                    false},
                   // The first of the rows the clause picks, not round 1.
                   {"how many players were picked in the first round in which a safety went?",
                    "draft",
                    {"count_distinct(Player)"},
                    {"Round"},
                    {},
                    false},
               });
}

}  // namespace
}  // namespace ks::answer
