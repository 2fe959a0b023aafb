// Cells kept short and said in full: codes by the initials of the words said ("family therapy"
// for FT), by one word shortened ("control" for ctrl, "diet 2" for dt2), and cells of several
// words said with other forms of their words ("rural women" for Rural Female).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// One row per patient: a therapy arm kept as a code and the weight gained.
Vocab InFullTherapyTrial() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 71, "tables": [
      {"ref": "trial", "rows": 60, "columns": [
        {"name": "arm", "kind": "text", "distinct": 3, "filled": 60,
         "samples": ["CBT", "Cont", "FT"]},
        {"name": "gain", "kind": "number", "samples": ["1.5", "-2.1", "6"]}]}]})"));
}

// One row per pot: a feed group kept as a shortened word and a number, and a level of light
// whose cells are everyday words.
Vocab InFullFeedPots() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 72, "tables": [
      {"ref": "pots", "rows": 30, "columns": [
        {"name": "yield", "kind": "number", "samples": ["4.2", "5.5", "6.1"]},
        {"name": "feed", "kind": "text", "distinct": 3, "filled": 30,
         "samples": ["ctl", "dt1", "dt2"]},
        {"name": "light", "kind": "text", "distinct": 3, "filled": 30,
         "samples": ["High", "Low", "Medium"]}]}]})"));
}

// One row per band of ages and kind of people: cells of two words each.
Vocab InFullDeathRates() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 73, "tables": [
      {"ref": "deaths", "rows": 20, "columns": [
        {"name": "ages", "kind": "text", "distinct": 5, "filled": 20,
         "samples": ["50-54", "55-59", "60-64", "65-69", "70-74"]},
        {"name": "people", "kind": "text", "distinct": 4, "filled": 20,
         "samples": ["Rural Female", "Rural Male", "Urban Female", "Urban Male"]},
        {"name": "rate", "kind": "number", "samples": ["11.7", "18.1", "26.9"]}]}]})"));
}

TEST(ReaderCellsInFull, ReadsCodesSaidInFull) {
  testing::ExpectReadings(
      InFullTherapyTrial(),
      {
          {"how many patients had family therapy?", "trial", {"count(*)"}, {}, {"arm = FT"}, true},
          // "cognitive" holds the letters of Cont too, but is no shortening of it.
          {"what is the average gain for cognitive behavioural therapy patients?",
           "trial",
           {"avg(gain)"},
           {},
           {"arm = CBT"},
           true},
          {"how many patients were in the control arm?",
           "trial",
           {"count(*)"},
           {},
           {"arm = Cont"},
           true},
      });
  testing::ExpectReadings(InFullFeedPots(), {
                                                {"what is the average yield for the control feed?",
                                                 "pots",
                                                 {"avg(yield)"},
                                                 {},
                                                 {"feed = ctl"},
                                                 true},
                                                {"how many pots on diet 2 had a yield above 5?",
                                                 "pots",
                                                 {"count(*)"},
                                                 {},
                                                 {"feed = dt2", "yield > 5"},
                                                 true},
                                            });
  testing::ExpectReadings(InFullDeathRates(), {
                                                  {"what is the rate for urban women aged 65-69?",
                                                   "deaths",
                                                   {"avg(rate)"},
                                                   {},
                                                   {"ages = 65-69", "people = Urban Female"},
                                                   true},
                                                  {"what is the rate for rural men aged 50-54?",
                                                   "deaths",
                                                   {"avg(rate)"},
                                                   {},
                                                   {"ages = 50-54", "people = Rural Male"},
                                                   true},
                                              });
}

// Words a code's letters fit by chance name no cell: a shortened word with no number where the
// codes differ by theirs, a comparative of an everyday cell, initials of particles, a word
// shortened with no number nor the column's name beside it, one word of a cell of two.
TEST(ReaderCellsInFull, LeavesWordsThatNameNoCellSurely) {
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  const struct {
    Vocab vocab;
    const char* question;
    const char* column;
  } cases[] = {
      {InFullFeedPots(), "which diet gave the highest yield?", "feed"},
      {InFullFeedPots(), "how many pots on diet 3 had a yield above 5?", "feed"},
      {InFullFeedPots(), "how many pots had a lower yield than 5?", "light"},
      {InFullFeedPots(), "how many pots grew highest?", "light"},
      {InFullTherapyTrial(), "how many patients had a follow up treatment?", "arm"},
      {InFullTherapyTrial(), "how many patients were seen for treatment?", "arm"},
      // A cut word away from the column's name may be a word of its own.
      {InFullTherapyTrial(), "how many patients were under control?", "arm"},
      {InFullFeedPots(), "how many pots were under control?", "feed"},
      {InFullDeathRates(), "what is the rate for women aged 65-69?", "people"},
  };
  for (const auto& test : cases) {
    const std::vector<std::string> filters =
        testing::FilterTexts(Parse(test.vocab, test.question, calendar).choices);
    const bool on_column = std::any_of(filters.begin(), filters.end(), [&](const std::string& f) {
      return f.starts_with(std::string(test.column) + " ");
    });
    EXPECT_FALSE(on_column) << test.question;
  }
}

// Two cells that fit the same words: neither is read.
TEST(ReaderCellsInFull, DeclinesWordsFittingTwoCells) {
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 74,
    "tables": [{"ref": "plots", "rows": 40, "columns": [
      {"name": "count", "kind": "number", "samples": ["3", "12", "20"]},
      {"name": "soil", "kind": "text", "distinct": 3, "filled": 40,
       "samples": ["cly", "cla", "snd"]},
      {"name": "site", "kind": "text", "distinct": 2, "filled": 40,
       "samples": ["NF", "SF"]}]}]})"));
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  for (const char* question : {"how many plots have clay soil?", "how many plots are in clay?"}) {
    const std::vector<std::string> filters =
        testing::FilterTexts(Parse(vocab, question, calendar).choices);
    EXPECT_TRUE(std::none_of(filters.begin(), filters.end(), [](const std::string& f) {
      return f.starts_with("soil ");
    })) << question;
  }
  // Initials that fit one cell only are read.
  const std::vector<std::string> filters = testing::FilterTexts(
      Parse(vocab, "what is the total count at the north field?", calendar).choices);
  EXPECT_NE(std::find(filters.begin(), filters.end(), "site = NF"), filters.end());
}

}  // namespace
}  // namespace ks::answer
