// The outcome of a game or a contest said as a verb or a plural ("how many did they win", "how
// many losses") is the cell of a result column that holds it in another form ("Win", "Loss"),
// and "against" names the opponent where the table has a column of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::MeasureTexts;

// Bouts with one cell per outcome; awards whose result column holds both "Lost" and "Loss".
Vocab Outcomes() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 8,
    "tables": [
      {"ref": "bouts", "rows": 9, "columns": [
        {"name": "Opponent", "kind": "text", "samples": ["Ames", "Boyd", "Cruz"]},
        {"name": "Result", "kind": "text", "samples": ["Win", "Loss", "Draw"]},
        {"name": "Method", "kind": "text", "samples": ["Decision", "Knockout"]}]},
      {"ref": "awards", "rows": 5, "columns": [
        {"name": "Award", "kind": "text", "samples": ["Best Film", "Best Score"]},
        {"name": "Outcome", "kind": "text", "samples": ["Won", "Lost", "Loss", "Nominated"]}]}]})"));
}

Parsed ReadOutcome(std::string_view question) {
  static const Vocab kOutcomes = Outcomes();
  return Parse(kOutcomes, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(OutcomeWords, FilterTheResultCellTheyName) {
  struct Case {
    const char* question;
    const char* filter;
  };
  const Case cases[] = {
      {"how many bouts did they win?", "Result = Win"},
      {"how many bouts were won by knockout", "Result = Win"},
      {"how many losses were there", "Result = Loss"},
      {"how many bouts were lost by decision", "Result = Loss"},
      {"how many draws", "Result = Draw"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadOutcome(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, "bouts") << c.question;
    const std::vector<std::string> filters = FilterTexts(parsed.choices);
    EXPECT_TRUE(std::find(filters.begin(), filters.end(), c.filter) != filters.end())
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"}) << c.question;
  }
}

TEST(AgainstAnOpponent, NamesWhoTheGameWasPlayedAgainst) {
  const Parsed parsed = ReadOutcome("how many bouts did they lose against Boyd?");
  EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
  EXPECT_FALSE(parsed.wants_change);
  std::vector<std::string> filters = FilterTexts(parsed.choices);
  std::sort(filters.begin(), filters.end());
  EXPECT_EQ(filters, (std::vector<std::string>{"Opponent = Boyd", "Result = Loss"}));
  // Without a column of opponents "against" still asks for a comparison, which is not read here.
  EXPECT_FALSE(ReadOutcome("how many awards were won against Best Film").complete);
  // Another change word beside it keeps the change.
  EXPECT_TRUE(ReadOutcome("how did the wins against Boyd change").wants_change);
}

TEST(OutcomeWords, LeaveAColumnHoldingTwoFormsOfOneOutcome) {
  // "lose" would name either "Lost" or "Loss": neither is picked for it.
  const Parsed parsed = ReadOutcome("how many awards did they lose");
  EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
  EXPECT_TRUE(FilterTexts(parsed.choices).empty()) << parsed.Json().dump();
}

}  // namespace
}  // namespace ks::answer
