// Numbers named by what they measure or set: a setting of few values said after its column ("at
// a dose of 2"), an amount with its unit and the noun of its figure ("more than 10 grams of
// sugar"), and comparatives that name their figure ("deeper than 600 km").
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Vocab NumberWordsTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 6, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadNumberWords(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// A trial: each plant grown under one of three doses of feed, its height measured.
const Vocab& FeedTrial() {
  static const Vocab kTrial = NumberWordsTable(R"({"ref": "feed_trial", "rows": 90,
      "columns": [
      {"name": "height", "kind": "number", "db_type": "DOUBLE", "distinct": 80},
      {"name": "feed", "kind": "text", "samples": ["Kelp", "Bone"]},
      {"name": "dose", "kind": "number", "db_type": "DOUBLE", "distinct": 3},
      {"name": "level", "kind": "number", "db_type": "BIGINT", "distinct": 6}]})");
  return kTrial;
}

// Breakfast foods with their contents per serving.
const Vocab& Breakfasts() {
  static const Vocab kFoods = NumberWordsTable(R"({"ref": "breakfasts", "rows": 70,
      "columns": [
      {"name": "food", "kind": "text", "samples": ["Oat Rings", "Bran Bits"]},
      {"name": "sugars", "kind": "number", "db_type": "BIGINT", "distinct": 16},
      {"name": "fibre", "kind": "number", "db_type": "DOUBLE", "distinct": 20},
      {"name": "salt_mg", "kind": "number", "db_type": "BIGINT", "distinct": 40}]})");
  return kFoods;
}

// Wells with their depth and width.
const Vocab& Wells() {
  static const Vocab kWells = NumberWordsTable(R"({"ref": "wells", "rows": 200,
      "columns": [
      {"name": "site", "kind": "text", "samples": ["North", "South"]},
      {"name": "depth", "kind": "number", "db_type": "DOUBLE", "distinct": 180},
      {"name": "width", "kind": "number", "db_type": "DOUBLE", "distinct": 60}]})");
  return kWells;
}

TEST(NumberWords, NumbersSaidAsTheirFigure) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {FeedTrial(), "what was the average height at a dose of 2?", {"dose = 2"}},
      {FeedTrial(), "what was the average height at dose 0.5?", {"dose = 0.5"}},
      {FeedTrial(),
       "what was the tallest height with kelp at level 4?",
       {"feed = Kelp", "level = 4"}},
      {Breakfasts(), "how many foods have more than 10 grams of sugar?", {"sugars > 10"}},
      {Breakfasts(), "how many foods have at least 3 grams of fibre?", {"fibre >= 3"}},
      {Breakfasts(), "how many foods have under 2 grams of sugar?", {"sugars < 2"}},
      {Wells(), "how many wells are deeper than 600?", {"depth > 600"}},
      {Wells(), "how many wells are narrower than 2?", {"width < 2"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadNumberWords(c.vocab, c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

// Left unread: a figure measured on every row is no setting; two settings of one column set
// rows apart; a share of a whole; a unit the column's own name contradicts; a figure of many
// values asked by a bound.
TEST(NumberWords, NumbersLeftUnread) {
  struct Case {
    const Vocab& vocab;
    const char* question;
  };
  const Case cases[] = {
      {FeedTrial(), "how many plants were at a height of 20?"},
      {FeedTrial(), "how much taller were plants at a dose of 2 than at a dose of 0.5?"},
      {Breakfasts(), "how many foods have more than 10 percent of sugar?"},
      {Breakfasts(), "how many foods have more than 2 grams of salt?"},
      // A unit said of a figure whose name gives none may not be the unit it is kept in.
      {Wells(), "how many wells are deeper than 600 feet?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadNumberWords(c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
