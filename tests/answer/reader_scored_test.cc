// A verb of scoring and its unit said of the one figure read, whose column names the part of the
// contest it was scored in ("who scored the most points in the swimsuit competition").
#include <gtest/gtest.h>

#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Marks of a pageant, one row per state and one column per part of the contest.
Vocab PageantMarks() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 81, "tables": [
      {"ref": "pageant_marks", "rows": 12, "columns": [
        {"name": "state", "kind": "text", "distinct": 12, "samples": ["Iowa", "Kansas", "Ohio"]},
        {"name": "swimsuit", "kind": "number", "samples": ["9.267", "9.226", "9.221"]},
        {"name": "interview", "kind": "number", "samples": ["9.651", "9.309", "9.6"]},
        {"name": "evening_gown", "kind": "number", "samples": ["9.62", "9.487", "9.6"]}]}]})"));
}

// The same parts, with a column of points of its own that the unit names.
Vocab RoundPoints() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 82, "tables": [
      {"ref": "round_points", "rows": 12, "columns": [
        {"name": "state", "kind": "text", "distinct": 12, "samples": ["Iowa", "Kansas", "Ohio"]},
        {"name": "swimsuit", "kind": "number", "samples": ["9.267", "9.226", "9.221"]},
        {"name": "points", "kind": "number", "samples": ["40", "38", "35"]}]}]})"));
}

Parsed ReadScored(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(ScoringVerbOfFigure, ReadsTheFigureOfThePartNamed) {
  testing::ExpectReadings(PageantMarks(),
                          {
                              {"who scored the most points in the swimsuit competition?",
                               "pageant_marks",
                               {"sum(swimsuit)"},
                               {"state"},
                               {},
                               true,
                               "1"},
                              {"which state scored the highest in the interview round?",
                               "pageant_marks",
                               {"sum(interview)"},
                               {"state"},
                               {},
                               true,
                               "1"},
                              {"who scored the fewest points in the evening gown category?",
                               "pageant_marks",
                               {"sum(evening_gown)"},
                               {"state"},
                               {},
                               true,
                               "1 asc"},
                          });
}

TEST(ScoringVerbOfFigure, LeftWhereTheWordsSayMore) {
  // The unit names a column of its own: the points may be those, not the swimsuit's.
  const Parsed own_points =
      ReadScored(RoundPoints(), "who scored the most points in the swimsuit competition?");
  EXPECT_FALSE(own_points.complete && own_points.choices.measures.size() == 1 &&
               own_points.choices.measures.front().column == "swimsuit")
      << own_points.Json().dump();
  // The words after "in the" name no column.
  const Parsed unnamed =
      ReadScored(PageantMarks(), "who scored the most points in the talent competition?");
  EXPECT_FALSE(unnamed.complete) << unnamed.Json().dump();
}

}  // namespace
}  // namespace ks::answer
