// Gaps between groups of rows picked by two values of one column ("how many more injuries did
// crew X have than crew Y", "at a dose of 2 than at a dose of 0.5"), and share words said of a
// figure that is the percentage asked already ("the lowest percentage of protestants").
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

Vocab GroupGapTable(std::string_view table) { return testing::FileVocab(table, 4); }

Parsed ReadGroupGap(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Injuries counted on each shift of a mill; each crew works many shifts.
constexpr std::string_view kMillShifts = R"({"ref": "mill_shifts", "rows": 12, "columns": [
    {"name": "injuries", "kind": "number", "role": "measure"},
    {"name": "hours", "kind": "number"},
    {"name": "crew", "kind": "text", "distinct": 2, "filled": 12, "samples": ["X", "Y"]},
    {"name": "speed", "kind": "text", "distinct": 2, "filled": 12, "samples": ["slow", "fast"]}]})";

// Plant height at several doses of two serums; the dose is a number with fractions.
constexpr std::string_view kDoseTrials = R"({"ref": "dose_trials", "rows": 18, "columns": [
    {"name": "height", "kind": "number", "role": "measure"},
    {"name": "serum", "kind": "text", "distinct": 2, "filled": 18, "samples": ["AB", "CD"]},
    {"name": "dose", "kind": "number"}]})";

struct GapCase {
  std::string_view question;
  std::vector<std::string> filters;  // the pair, in the order the gap takes them
  std::string measure;
  std::string top;  // "1" first less second, "1 asc" second less first, "" either way
};

TEST(GroupGaps, SetsTheGroupsOfTwoValuesAgainstEachOtherInTheOrderSaid) {
  const Vocab shifts = GroupGapTable(kMillShifts);
  const GapCase cases[] = {
      // Events counted add up over each crew's shifts.
      {"how many more injuries did crew X have than crew Y?",
       {"crew in X|Y"},
       "sum(injuries)",
       "1"},
      {"how many more injuries did crew Y have than crew X?",
       {"crew in Y|X"},
       "sum(injuries)",
       "1"},
      {"how many fewer injuries were there with crew Y than with crew X?",
       {"crew in Y|X"},
       "sum(injuries)",
       "1 asc"},
      // An average said is each crew's own, however many shifts it has.
      {"how much higher is the average hours of crew X than of crew Y?",
       {"crew in X|Y"},
       "avg(hours)",
       "1"},
      // Said apart before the gap, it asks each crew's mean of the figure read as a total.
      {"on average, how many more hours did crew X have than crew Y?",
       {"crew in X|Y"},
       "avg(hours)",
       "1"},
      {"on average, how many fewer injuries did crew Y have than crew X?",
       {"crew in Y|X"},
       "avg(injuries)",
       "1 asc"},
  };
  for (const GapCase& c : cases) {
    const Parsed parsed = ReadGroupGap(shifts, c.question);
    SCOPED_TRACE(c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"crew"});
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure});
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
}

TEST(GroupGaps, ReadsTwoNumbersSaidAfterTheirColumnAsTheTwoSides) {
  const Vocab doses = GroupGapTable(kDoseTrials);
  const GapCase cases[] = {
      {"how much higher was the average height at a dose of 2 than at a dose of 0.5?",
       {"dose in 2|0.5"},
       "avg(height)",
       "1"},
      {"how much lower was the average height at dose 0.5 than at dose 2?",
       {"dose in 0.5|2"},
       "avg(height)",
       "1 asc"},
      // The figure said again for the second side is the same figure.
      {"how much higher was the average height at dose 2 than the average height at dose 1?",
       {"dose in 2|1"},
       "avg(height)",
       "1"},
  };
  for (const GapCase& c : cases) {
    const Parsed parsed = ReadGroupGap(doses, c.question);
    SCOPED_TRACE(c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"dose"});
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure});
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
}

TEST(GroupGaps, LeavesUnsureSidesUnread) {
  const Vocab shifts = GroupGapTable(kMillShifts);
  const Vocab doses = GroupGapTable(kDoseTrials);
  struct Case {
    const Vocab* vocab;
    std::string_view question;
  };
  const Case cases[] = {
      // Hours worked are no events: a crew's total of them is no figure the question names.
      {&shifts, "how many more hours did crew X have than crew Y?"},
      // A figure that is neither counted nor averaged by name could be any one run's.
      {&doses, "how much higher was the height at a dose of 2 than at a dose of 1?"},
      // One number alone sets nothing against it.
      {&doses, "how much higher was the average height at a dose of 2 than serum CD?"},
      // The figure said twice before the first side is no figure of each side.
      {&doses, "how much higher was the average height at dose 2, the height, than at dose 1?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadGroupGap(*c.vocab, c.question);
    SCOPED_TRACE(c.question);
    EXPECT_FALSE(parsed.complete && parsed.choices.output == "difference");
  }
}

// Applicants tallied by outcome, sex and office: each row stands for Freq people.
constexpr std::string_view kApplicantTallies = R"({"ref": "applicant_tallies", "rows": 8,
  "columns": [
    {"name": "Outcome", "kind": "text", "distinct": 2, "filled": 8, "samples": ["Hired", "Turned down"]},
    {"name": "Sex", "kind": "text", "distinct": 2, "filled": 8, "samples": ["Male", "Female"]},
    {"name": "Office", "kind": "text", "distinct": 2, "filled": 8, "samples": ["Leeds", "York"]},
    {"name": "Freq", "kind": "number", "db_type": "BIGINT"}]})";

TEST(GroupGaps, CountsTheTalliedThingsOfEachOptionNotItsRows) {
  const Vocab tallies = GroupGapTable(kApplicantTallies);
  const GapCase cases[] = {
      {"how many more men than women were hired?",
       {"Outcome = Hired", "Sex in Male|Female"},
       "sum(Freq)",
       "1"},
      {"how many fewer women than men were there?", {"Sex in Female|Male"}, "sum(Freq)", "1 asc"},
  };
  for (const GapCase& c : cases) {
    const Parsed parsed = ReadGroupGap(tallies, c.question);
    SCOPED_TRACE(c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure});
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
  // The offices counted are no tallied things: no count of rows answers it.
  const Parsed offices = ReadGroupGap(tallies, "how many more offices did men have than women?");
  EXPECT_FALSE(offices.complete &&
               MeasureTexts(offices.choices) == std::vector<std::string>{"count(*)"});
}

// One row per canton: the shares of its people by faith, as percentages with no word saying so,
// and a column whose name says it holds percentages.
constexpr std::string_view kCantons = R"({"ref": "cantons", "rows": 4, "columns": [
    {"name": "canton", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Arlen", "Brevis", "Corra", "Dunmore"]},
    {"name": "Protestant", "kind": "number"},
    {"name": "urban_pct", "kind": "number"},
    {"name": "people", "kind": "number"}]})";

TEST(PercentFigures, ReadsTheShareWordBesideAPercentFigureAsTheFigureItself) {
  const Vocab cantons = GroupGapTable(kCantons);
  struct Case {
    std::string_view question;
    std::string output;
    std::string measure;
    std::string top;
  };
  const Case cases[] = {
      // Ranked over one row each, the cell stands in the order of its share of the total.
      {"which canton had the lowest percentage of protestants?", "ranking", "sum(Protestant)",
       "1 asc"},
      {"which canton had the highest protestant percentage?", "ranking", "sum(Protestant)", "1"},
      {"which 2 cantons had the highest percentage of protestants?", "ranking", "sum(Protestant)",
       "2"},
      // A column named as percentages is averaged, never added up.
      {"which canton has the smallest percentage of urban?", "ranking", "avg(urban_pct)", "1 asc"},
      {"what is the percentage of urban in Brevis?", "number", "avg(urban_pct)", ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadGroupGap(cantons, c.question);
    SCOPED_TRACE(c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, c.output);
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure});
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
}

// Orders of three regions, many a region: a share of sales is of the total over all of them.
constexpr std::string_view kRegionOrders = R"({"ref": "region_orders", "rows": 30, "columns": [
    {"name": "region", "kind": "text", "distinct": 3, "filled": 30,
     "samples": ["North", "South", "West"]},
    {"name": "sales", "kind": "number"}]})";

TEST(PercentFigures, NeverAnswersTheLargestShareForTheSmallest) {
  const Vocab orders = GroupGapTable(kRegionOrders);
  // Shares are shown largest first: a card would name the region with the most.
  for (std::string_view question : {"which region had the smallest share of sales?",
                                    "which region had the lowest percentage of sales?",
                                    "which region had the least share of sales?"}) {
    const Parsed parsed = ReadGroupGap(orders, question);
    SCOPED_TRACE(question);
    EXPECT_FALSE(parsed.complete);
  }
  const Parsed largest = ReadGroupGap(orders, "which region had the largest share of sales?");
  EXPECT_TRUE(largest.complete);
  EXPECT_EQ(largest.choices.output, "share");
}

}  // namespace
}  // namespace ks::answer
