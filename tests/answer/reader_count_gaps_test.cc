// The gap of two counts said with its counted noun ("how many more races did A win than B"):
// the noun names the rows counted for each side, as after a plain "how many", and the reading
// is left alone where the two sides stand one to a row (their counts would always tie).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// Race rounds, each won by one of a few drivers; and medal tallies, one row per nation.
Vocab GapTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 9,
    "tables": [
      {"ref": "rounds", "rows": 7, "columns": [
        {"name": "Round", "kind": "text", "distinct": 7, "filled": 7,
         "samples": ["Round 1", "Round 2", "Round 3", "Round 4", "Round 5", "Round 6", "Round 7"]},
        {"name": "Circuit", "kind": "text", "distinct": 7, "filled": 7,
         "samples": ["Amaroo", "Sandown", "Symmons", "Winton", "Lakeside", "Eastern", "Mallala"]},
        {"name": "Winner", "kind": "text", "distinct": 3, "filled": 7,
         "samples": ["Mark Skaife", "John Bowe", "Glenn Seton"]},
        {"name": "Team", "kind": "text", "distinct": 3, "filled": 7,
         "samples": ["Nissan", "Shell", "Holden"]}]}]})"));
}

Vocab OneNationARow() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 10,
    "tables": [
      {"ref": "nations", "rows": 3, "columns": [
        {"name": "Nation", "kind": "text", "distinct": 3, "filled": 3,
         "samples": ["Japan", "Iran", "China"]},
        {"name": "Rank", "kind": "number", "distinct": 3, "filled": 3}]}]})"));
}

const Calendar kCalendar{.today = absl::CivilDay(2025, 6, 15)};

TEST(CountGapNoun, CountsEachSidesRowsForTheGap) {
  static const Vocab kTables = GapTables();
  struct Case {
    const char* question;
    const char* filter;
    const char* top;
  };
  const Case cases[] = {
      {"how many more races did John Bowe win than Glenn Seton?", "Winner in John Bowe|Glenn Seton",
       "1"},
      {"how many fewer races did Glenn Seton win than John Bowe?",
       "Winner in Glenn Seton|John Bowe", "1 asc"},
      {"how many less races did Glenn Seton win compared to Mark Skaife?",
       "Winner in Glenn Seton|Mark Skaife", "1 asc"},
      {"how many more times did Mark Skaife win than Glenn Seton",
       "Winner in Mark Skaife|Glenn Seton", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(kTables, c.question, kCalendar);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "difference") << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Winner"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

// No count is answered without two sides of one column to set against each other, nor where
// the two sides stand one to a row (always a tie: the noun names a figure the table lacks).
TEST(CountGapNoun, LeavesOtherQuestionsUncounted) {
  static const Vocab kTables = GapTables();
  static const Vocab kNations = OneNationARow();
  const std::pair<const Vocab*, const char*> cases[] = {
      {&kTables, "how many more races did John Bowe win?"},
      {&kTables, "how many more races did John Bowe win than Nissan?"},
      {&kNations, "how many more medals did Japan win than Iran?"},
      {&kNations, "how many fewer athletes did China send than Japan?"},
  };
  for (const auto& [vocab, question] : cases) {
    const Parsed parsed = Parse(*vocab, question, kCalendar);
    const bool counted = MeasureTexts(parsed.choices) == std::vector<std::string>{"count(*)"};
    EXPECT_FALSE(parsed.complete && counted) << question << " " << parsed.Json().dump();
  }
}

// A table named for the rows' noun and a medal table with its figures: here the plain "how
// many" readings take the noun and the figure whatever stands around them, so nothing but the
// gap asked keeps a count or a total of one side from answering "how many more".
Vocab NamedForItsRows() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 11,
    "tables": [
      {"ref": "races", "rows": 6, "columns": [
        {"name": "Year", "kind": "number", "distinct": 6, "filled": 6},
        {"name": "Winner", "kind": "text", "distinct": 3, "filled": 6,
         "samples": ["Mark Skaife", "John Bowe", "Glenn Seton"]},
        {"name": "Team", "kind": "text", "distinct": 3, "filled": 6,
         "samples": ["Nissan", "Ford", "Holden"]}]},
      {"ref": "medals", "rows": 3, "columns": [
        {"name": "Nation", "kind": "text", "distinct": 3, "filled": 3,
         "samples": ["Kenya", "Ethiopia", "Jamaica"]},
        {"name": "Gold", "kind": "number", "distinct": 3, "filled": 3},
        {"name": "Silver", "kind": "number", "distinct": 3, "filled": 3}]}]})"));
}

TEST(CountGapNoun, LeavesAGapSetAgainstNothingUnsure) {
  static const Vocab kTables = NamedForItsRows();
  for (const char* question :
       {"how many more races did John Bowe win?",
        "how many more races did John Bowe win than Nissan?", "how much more gold did Kenya win?",
        "how many fewer silver medals did Jamaica win"}) {
    const Parsed parsed = Parse(kTables, question, kCalendar);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
  const Parsed gap =
      Parse(kTables, "how many more gold medals did Kenya win than Jamaica", kCalendar);
  EXPECT_TRUE(gap.complete) << gap.Json().dump();
  EXPECT_EQ(gap.choices.output, "difference");
}

}  // namespace
}  // namespace ks::answer
