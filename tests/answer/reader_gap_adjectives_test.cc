// Gaps asked by an adjective of the figure ("how much longer", "how much heavier") whose figure
// the question names by a word the column's own name only shortens ("the average length" of a
// column len): the adjective sets the two sides against each other the way it says.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

Vocab GapAdjectiveTable(std::string_view table) { return testing::FileVocab(table, 6); }

Parsed ReadGapAdjective(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Sprouts measured after each of several soakings in two brines; len is the sprout's length.
constexpr std::string_view kSproutTrials = R"({"ref": "sprout_trials", "rows": 24, "columns": [
    {"name": "len", "kind": "number"},
    {"name": "brine", "kind": "text", "distinct": 2, "filled": 24, "samples": ["KL", "MN"]},
    {"name": "soak", "kind": "number"}]})";

struct GapAdjectiveCase {
  std::string_view question;
  std::string filter;  // the pair, in the order the gap takes them
  std::string grouping;
  std::string top;  // "1" first less second, "1 asc" second less first
};

TEST(GapAdjectives, AdjectiveOfTheFigureSaidSetsTheSidesTheWayItSays) {
  const Vocab sprouts = GapAdjectiveTable(kSproutTrials);
  const GapAdjectiveCase cases[] = {
      {"how much longer was the average length at a soak of 2 than at a soak of 0.5?",
       "soak in 2|0.5", "soak", "1"},
      {"how much longer was the average length at a soak of 0.5 than at a soak of 2?",
       "soak in 0.5|2", "soak", "1"},
      {"how much shorter was the average length at a soak of 0.5 than at a soak of 2?",
       "soak in 0.5|2", "soak", "1 asc"},
      {"how much longer is the average length with brine KL than with brine MN?", "brine in KL|MN",
       "brine", "1"},
      {"how much shorter is the average length with brine KL than with brine MN?", "brine in KL|MN",
       "brine", "1 asc"},
  };
  for (const GapAdjectiveCase& c : cases) {
    const Parsed parsed = ReadGapAdjective(sprouts, c.question);
    SCOPED_TRACE(c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter});
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping});
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"avg(len)"});
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
}

// Hens of two breeds, a row a hen; ewt is the weight of its eggs, nwt of its nest.
constexpr std::string_view kHenEggs = R"({"ref": "hens", "rows": 30, "columns": [
    {"name": "breed", "kind": "text", "distinct": 2, "filled": 30, "samples": ["Plain", "Speckled"]},
    {"name": "ewt", "kind": "number"},
    {"name": "nwt", "kind": "number"}]})";

TEST(GapAdjectives, AdjectiveOfAWordInsideATerseNameSetsTheSides) {
  const Vocab eggs = GapAdjectiveTable(kHenEggs);
  const GapAdjectiveCase cases[] = {
      {"how much heavier is the average egg weight of a plain hen than of a speckled hen?",
       "breed in Plain|Speckled", "breed", "1"},
      {"how much lighter is the average egg weight of a plain hen than of a speckled hen?",
       "breed in Plain|Speckled", "breed", "1 asc"},
      {"how much heavier is the average egg weight of a speckled hen than of a plain hen?",
       "breed in Speckled|Plain", "breed", "1"},
  };
  for (const GapAdjectiveCase& c : cases) {
    const Parsed parsed = ReadGapAdjective(eggs, c.question);
    SCOPED_TRACE(c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter});
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping});
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"avg(ewt)"});
    EXPECT_EQ(parsed.leftover, std::vector<std::string>{});
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
}

TEST(GapAdjectives, AdjectiveOfAnotherFigureSetsNothing) {
  const Vocab sprouts = GapAdjectiveTable(kSproutTrials);
  // "heavier" names a weight, which the length read is not.
  for (const std::string_view question :
       {"how much heavier was the average length at a soak of 2 than at a soak of 0.5?",
        "how much heavier is the average length with brine KL than with brine MN?"}) {
    const Parsed parsed = ReadGapAdjective(sprouts, question);
    SCOPED_TRACE(question);
    EXPECT_FALSE(parsed.complete && parsed.choices.output == "difference");
  }
}

}  // namespace
}  // namespace ks::answer
