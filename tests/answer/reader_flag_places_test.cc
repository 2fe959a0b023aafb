// Yes or no columns named by a place or a kind the rows are in: "live in the south", "are in a
// union", "do not work in the city", "the average pay in the north".
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// One row per worker: flags of 0 and 1 for where they live and whether they belong to a union,
// one flag with blanks, and text columns of sexes, departments and grades.
Vocab PlaceFlagWorkers() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 43, "tables": [
      {"ref": "staff", "rows": 500, "columns": [
        {"name": "pay", "kind": "number", "samples": ["7.5", "12.25", "30"]},
        {"name": "north", "kind": "number", "distinct": 2, "filled": 500, "samples": ["0", "1"]},
        {"name": "union", "kind": "number", "distinct": 2, "filled": 500, "samples": ["1", "0"]},
        {"name": "city", "kind": "number", "distinct": 2, "filled": 430, "samples": ["0", "1"]},
        {"name": "sex", "kind": "text", "distinct": 2, "filled": 500,
         "samples": ["female", "male"]},
        {"name": "dept", "kind": "text", "distinct": 3, "filled": 500,
         "samples": ["Sales", "Support", "Finance"]},
        {"name": "grade", "kind": "text", "distinct": 3, "filled": 500,
         "samples": ["Junior", "Senior", "Lead"]}]}]})"));
}

TEST(ReaderFlagPlaces, KeepsTheRowsInThePlace) {
  testing::ExpectReadings(
      PlaceFlagWorkers(),
      {
          {"how many workers live in the north?", "staff", {"count(*)"}, {}, {"north = 1"}, true},
          {"how many staff are in a union?", "staff", {"count(*)"}, {}, {"union = 1"}, true},
          {"how many workers do not live in the north?",
           "staff",
           {"count(*)"},
           {},
           {"north = 0"},
           true},
          {"how many staff are not in a union?", "staff", {"count(*)"}, {}, {"union = 0"}, true},
          {"what is the average pay of workers in the north?",
           "staff",
           {"avg(pay)"},
           {},
           {"north = 1"},
           true},
          {"how many senior staff work in the north?",
           "staff",
           {"count(*)"},
           {},
           {"grade = Senior", "north = 1"},
           true},
      });
}

TEST(ReaderFlagPlaces, PassesOverTheVerbBeforeAValue) {
  testing::ExpectReadings(
      PlaceFlagWorkers(),
      {
          {"how many staff work in sales?", "staff", {"count(*)"}, {}, {"dept = Sales"}, true},
          // The rows said as a value before the verb.
          {"how many women work in sales?",
           "staff",
           {"count(*)"},
           {},
           {"dept = Sales", "sex = female"},
           true},
          {"how many senior staff work in the finance department?",
           "staff",
           {"count(*)"},
           {},
           {"dept = Finance", "grade = Senior"},
           true},
      });
}

TEST(ReaderFlagPlaces, LeavesWhatItCannotSay) {
  testing::ExpectReadings(
      PlaceFlagWorkers(),
      {
          // Blanks in the flag leave the rows that are not in the city unknown.
          {"how many workers do not live in the city?", "staff", {"sum(city)"}, {}, {}, false},
          // The place word goes on into another name: not the flag's place.
          {"how many workers live in the north east region?",
           "staff",
           {"sum(north)"},
           {},
           {},
           false},
      });
}

}  // namespace
}  // namespace ks::answer
