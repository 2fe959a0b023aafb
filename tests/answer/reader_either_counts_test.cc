// Two options set against each other by a count word said bare ("who manufactured more, A or
// B", "which year had more, 2003 or 1997"): each option's rows are counted, and the reading is
// left alone where the options stand one to a row (they would always tie) or a figure follows.
#include <gtest/gtest.h>

#include <string>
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

// Race results with a maker repeated over riders (one row per rider).
Vocab BareCountTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 9,
    "tables": [
      {"ref": "results", "rows": 7, "columns": [
        {"name": "Rider", "kind": "text", "distinct": 7, "filled": 7,
         "samples": ["Ann Lee", "Bea Moss", "Cara Diaz", "Dana Fox", "Eve Hart", "Fay Ng",
                     "Gil Roe"]},
        {"name": "Manufacturer", "kind": "text", "distinct": 3, "filled": 7,
         "samples": ["Honda", "Yamaha", "Suzuki"]},
        {"name": "Laps", "kind": "number"}]}]})"));
}

// Releases with several rows in some years.
Vocab ReleasesByYear() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 11,
    "tables": [
      {"ref": "releases", "rows": 6, "columns": [
        {"name": "Year", "kind": "number", "distinct": 3, "filled": 6},
        {"name": "Title", "kind": "text", "distinct": 6, "filled": 6,
         "samples": ["Blue Hour", "Cold Sun", "Dry Land", "Far Shore", "Grey Day", "High Tide"]},
        {"name": "Label", "kind": "text", "distinct": 2, "filled": 6,
         "samples": ["Arc", "Bell"]}]}]})"));
}

// One row per year: counting two years' rows would always tie.
Vocab OneSeasonAYear() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 10,
    "tables": [
      {"ref": "seasons", "rows": 3, "columns": [
        {"name": "Year", "kind": "number", "distinct": 3, "filled": 3},
        {"name": "Champion", "kind": "text", "distinct": 3, "filled": 3,
         "samples": ["Reds", "Blues", "Greens"]}]}]})"));
}

Parsed ReadBareCount(std::string_view question) {
  static const Vocab kTables = BareCountTables();
  static const Vocab kReleases = ReleasesByYear();
  static const Vocab kSeasons = OneSeasonAYear();
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  const std::string_view asked(question);
  // Each question is asked of the table it speaks of: labels and 2003 of the releases, 2019 of
  // the seasons.
  if (asked.find("2003") != std::string_view::npos ||
      asked.find("label") != std::string_view::npos) {
    return Parse(kReleases, question, calendar);
  }
  if (asked.find("2019") != std::string_view::npos) return Parse(kSeasons, question, calendar);
  return Parse(kTables, question, calendar);
}

TEST(BareCountOfTwo, CountsTheRowsOfEachOption) {
  struct Case {
    const char* question;
    const char* filter;
    const char* grouping;
    const char* top;
  };
  const Case cases[] = {
      {"who manufactured more, honda or yamaha?", "Manufacturer in Honda|Yamaha", "Manufacturer",
       "1"},
      {"which manufacturer appears more often, suzuki or honda?", "Manufacturer in Suzuki|Honda",
       "Manufacturer", "1"},
      {"did honda or yamaha have fewer?", "Manufacturer in Honda|Yamaha", "Manufacturer", "1 asc"},
      {"which label had more, arc or bell?", "Label in Arc|Bell", "Label", "1"},
      {"which year had more, 2003 or 1997?", "Year in 2003|1997", "Year", "1"},
      {"which year had fewer, 2003 or 1997?", "Year in 2003|1997", "Year", "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadBareCount(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "ranking") << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

// No count of rows where each option stands on one row (a tie whatever the data), where both
// ways are said, or where a word after "more" may name a figure the table lacks.
TEST(BareCountOfTwo, LeavesOtherQuestionsUncounted) {
  const char* const questions[] = {
      "who had more, ann lee or bea moss?",
      "which year had more, 2019 or 2020?",
      "which manufacturer had more or fewer, honda or yamaha?",
      "who scored more goals, honda or yamaha?",
  };
  for (const char* question : questions) {
    const Parsed parsed = ReadBareCount(question);
    const bool counted = MeasureTexts(parsed.choices) == std::vector<std::string>{"count(*)"} &&
                         parsed.choices.output == "ranking";
    EXPECT_FALSE(parsed.complete && counted) << question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
