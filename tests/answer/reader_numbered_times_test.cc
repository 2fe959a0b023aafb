// Times said by their number over tables that keep no dates ("day 21", "at 1004 days"), and the
// one-row check asked of a label that stands on many rows where no word says how they combine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Chicks weighed at times 0, 2, ... 21 (days, though the file does not say so), on four diets.
Vocab WeighingsVocab(bool dated) {
  nlohmann::json tables = nlohmann::json::parse(R"([
      {"ref": "weighings", "rows": 120, "columns": [
        {"name": "weight", "kind": "number", "role": "measure", "distinct": 90, "least": 35,
         "most": 373, "samples": ["42", "51", "59"]},
        {"name": "time", "kind": "number", "distinct": 12, "least": 0, "most": 21,
         "samples": ["0", "2", "4"]},
        {"name": "diet", "kind": "text", "distinct": 4, "samples": ["A", "B", "C", "D"]}]}])");
  if (dated) {
    tables[0]["columns"].push_back(
        nlohmann::json::parse(R"({"name": "weighed_on", "kind": "date", "role": "date"})"));
  }
  return reader::VocabFromJson(nlohmann::json{{"source_id", 61}, {"tables", tables}});
}

// Two days of readings kept by day number and clock time; trees numbered 1 to 5 each measured
// at seven ages, beside a column of times that also spans those ages; and calls by weekday and
// hour, where a day is a weekday's name and never the hour.
Vocab ReadingsVocab() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 62, "tables": [
      {"ref": "readings", "rows": 114, "columns": [
        {"name": "day", "kind": "number", "distinct": 2, "least": 346, "most": 347,
         "samples": ["346", "347"]},
        {"name": "time", "kind": "number", "distinct": 110, "least": 0, "most": 2350,
         "samples": ["840", "850", "900"]},
        {"name": "temp", "kind": "number", "role": "measure", "distinct": 80, "least": 36.3,
         "most": 37.5, "samples": ["36.33", "36.34"]}]},
      {"ref": "growth", "rows": 35, "columns": [
        {"name": "tree", "kind": "number", "role": "measure", "distinct": 5, "least": 1, "most": 5,
         "samples": ["1", "2", "3"]},
        {"name": "age", "kind": "number", "distinct": 7, "least": 118, "most": 1582,
         "samples": ["118", "484", "664"]},
        {"name": "girth", "kind": "number", "samples": ["30", "58", "87"]}]},
      {"ref": "growth_timed", "rows": 35, "columns": [
        {"name": "plant", "kind": "text", "distinct": 5, "samples": ["p1", "p2", "p3"]},
        {"name": "age", "kind": "number", "distinct": 7, "least": 118, "most": 1582,
         "samples": ["118", "484", "664"]},
        {"name": "time", "kind": "number", "distinct": 7, "least": 100, "most": 1600,
         "samples": ["100", "500", "900"]},
        {"name": "height", "kind": "number", "samples": ["30", "58", "87"]}]},
      {"ref": "shifts", "rows": 168, "columns": [
        {"name": "day", "kind": "text", "distinct": 7, "samples": ["Monday", "Tuesday"]},
        {"name": "time", "kind": "number", "distinct": 24, "least": 0, "most": 23,
         "samples": ["0", "1", "2"]},
        {"name": "calls", "kind": "number", "role": "measure", "distinct": 60, "least": 0,
         "most": 95, "samples": ["12", "40"]}]}]})"));
}

TEST(ReaderNumberedTimes, ReadsADayNumberAsTheTimeColumn) {
  testing::ExpectReadings(
      WeighingsVocab(/*dated=*/false),
      {
          {"what was the average weight on day 21?",
           "weighings",
           {"avg(weight)"},
           {},
           {"time = 21"},
           true},
          {"which diet had the highest average weight on day 21?",
           "weighings",
           {"avg(weight)"},
           {"diet"},
           {"time = 21"},
           true,
           "1"},
          {"what was the average weight at time 21?",
           "weighings",
           {"avg(weight)"},
           {},
           {"time = 21"},
           true},
          // Past the last time weighed, a range, and a table with dates of its own.
          {"what was the average weight on day 30?", "weighings", {"avg(weight)"}, {}, {}, false},
          {"what was the average weight on day 3 to 5?",
           "weighings",
           {"avg(weight)"},
           {},
           {},
           false},
      });
  testing::ExpectReadings(
      WeighingsVocab(/*dated=*/true),
      {{"what was the average weight on day 21?", "weighings", {"avg(weight)"}, {}, {}, false}});
}

TEST(ReaderNumberedTimes, PrefersTheColumnNamedForTheUnit) {
  testing::ExpectReadings(
      ReadingsVocab(),
      {
          {"what was the average temp on day 346?",
           "readings",
           {"avg(temp)"},
           {},
           {"day = 346"},
           true},
          {"what were the average calls on day 3?", "shifts", {"avg(calls)"}, {}, {}, false},
      });
}

TEST(ReaderNumberedTimes, ReadsAnAmountAtItsAgeOrTime) {
  testing::ExpectReadings(ReadingsVocab(),
                          {
                              {"what was the girth of tree 3 at 1004 days?",
                               "growth",
                               {"sum(girth)"},
                               {},
                               {"age = 1004", "tree = 3"},
                               true},
                              {"what was the average girth of tree 3 at 1004 days old?",
                               "growth",
                               {"avg(girth)"},
                               {},
                               {"age = 1004", "tree = 3"},
                               true},
                              // An age of four digits is never cut to its first three.
                              {"what was the girth of tree 3 aged 1004 days?",
                               "growth",
                               {"sum(girth)"},
                               {},
                               {"tree = 3"},
                               false},
                              // Older than any tree measured.
                              {"what was the girth of tree 3 at 2000 days?",
                               "growth",
                               {"sum(girth)"},
                               {},
                               {"tree = 3"},
                               false},
                              // Both the age and the time could be 1004 days.
                              {"what was the average height of plant p2 at 1004 days?",
                               "growth_timed",
                               {"avg(height)"},
                               {},
                               {"plant = p2"},
                               false},
                          });
}

// A label on many rows read where nothing says how its rows combine answers only where the
// rows kept are one each (of the label, or of each group asked); an average or a count says how
// and needs no such check.
TEST(ReaderNumberedTimes, AsksForOneRowOfALabelOnManyRows) {
  struct Case {
    bool weighings;  // over the chicks weighed, else over the trees
    std::string question;
    std::string one_row_per;  // "" when no check is asked
  };
  const std::vector<Case> cases = {
      {false, "what was the girth of tree 3 at 1004 days?", "tree"},
      {false, "what is the girth of tree 3?", "tree"},
      // A bound takes no rows together.
      {false, "what was the girth of tree 3 when it was at least 500 days old?", "tree"},
      {false, "what is the average girth of tree 3?", ""},
      {false, "how many rows are there for tree 2?", ""},
      {true, "what was the weight on day 12?", "time"},
      {true, "what was the weight of each diet on day 12?", "diet"},
      {true, "what was the average weight of each diet on day 12?", ""},
  };
  for (const Case& c : cases) {
    const Vocab vocab = c.weighings ? WeighingsVocab(/*dated=*/false) : ReadingsVocab();
    const Parsed parsed = Parse(vocab, c.question, Calendar{});
    if (c.one_row_per.empty()) {
      EXPECT_FALSE(parsed.one_row_per) << c.question;
    } else {
      ASSERT_TRUE(parsed.one_row_per) << c.question;
      EXPECT_EQ(parsed.one_row_per->column, c.one_row_per) << c.question;
    }
  }
}

}  // namespace
}  // namespace ks::answer
