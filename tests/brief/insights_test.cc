/*
 * Checks which findings Insights makes from a set of brief figures, in what order, and with what
 * texts, figures and follow-up choices. The tests start from the fixture's Sales() figures, change
 * a few fields and read the returned list, which runs from the highest score down. The first test
 * pins thresholds and scores in one table; the later ones check the change, mover, concentration,
 * trend and unusual findings closely. Texts are compared in full, so a new wording in Insights
 * needs new strings here.
 */
#include "brief/insights.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "brief_fixture.h"

namespace ks::brief {
namespace {

using std::nullopt;
using std::optional;

// Keeps the order of the list, so comparing keys also checks the ranking. Tests that care only
// about which findings exist sort the result first.
std::vector<std::string> Keys(const std::vector<Insight>& insights) {
  std::vector<std::string> out;
  for (const Insight& insight : insights) out.push_back(insight.key);
  return out;
}

// The scores in the rows follow simple sums. A change scores 50 plus its percentage, up to 100:
// 10% gives 60 and 80% stays at 100. A mover scores 30 plus its percentage, up to 70: a rise of
// 25% gives 55. An unusual month scores 20 plus five times the size of z, so z of 2 gives 30. A
// top-three share of 40% gives 28; a run of three steps gives 29 and one of four gives 30.
TEST(InsightsTest, ThresholdsAndScores) {
  struct Case {
    std::string name;
    // A plain function pointer, so the lambda of a row cannot capture anything and works only on
    // the figures it is handed.
    void (*edit)(BriefFigures&);
    std::vector<std::string> keys;
    std::vector<double> scores;
  };
  const Case cases[] = {
      {"no base",
       [](BriefFigures& f) {
         // A total of 200 against a previous 100 would be a change scoring 100, so the empty
         // result comes from the absent base alone.
         f.base.reset();
         f.total = 200;
       },
       {},
       {}},
      {"no period",
       [](BriefFigures& f) {
         f.period.reset();
         f.total = 200;
       },
       {},
       {}},
      {"no total", [](BriefFigures& f) { f.total.reset(); }, {}, {}},
      {"change of 1.99%", [](BriefFigures& f) { f.total = 101.99; }, {}, {}},
      {"change of exactly 2%", [](BriefFigures& f) { f.total = 102; }, {"change:total"}, {52}},
      {"change of 50%", [](BriefFigures& f) { f.total = 150; }, {"change:total"}, {100}},
      {"change of 80% caps", [](BriefFigures& f) { f.total = 180; }, {"change:total"}, {100}},
      {"fall of 10%", [](BriefFigures& f) { f.total = 90; }, {"change:total"}, {60}},
      {"previous total of zero", [](BriefFigures& f) { f.prev = 0; }, {}, {}},
      {"no comparison period",
       [](BriefFigures& f) {
         f.total = 150;
         f.compare.reset();
       },
       {},
       {}},
      {"no compare",
       [](BriefFigures& f) {
         f.total = 150;
         // The comparison period is still set here; the flag by itself silences the change of 50%.
         f.no_compare = true;
       },
       {},
       {}},
      {"movers: fell first, then grew",
       [](BriefFigures& f) {
         f.grouping = "region";
         f.grouping_name = "Region";
         // G1 falls by 40 and G2 grows by 10, while G3 stands still. The key says true for the
         // fall and false for the rise.
         f.groups = Groups({{60, 100}, {50, 40}, {100, 100}});
       },
       {"mover:true:G1", "mover:false:G2"},
       {70, 55}},
      {"a group whose previous figure is zero is no mover",
       [](BriefFigures& f) {
         f.grouping = "region";
         // From 0 to 60 there is no percentage to give, and G2 does not move.
         f.groups = Groups({{60, 0}, {100, 100}});
       },
       {},
       {}},
      {"a group under 2% of the size is no mover",
       [](BriefFigures& f) {
         f.grouping = "region";
         // G1 loses two thirds and G3 grows fivefold. Both are past the 40% at which a mover's
         // score stops growing, hence 70 twice.
         f.groups = Groups({{1, 3}, {100, 100}, {5, 1}});  // size 109: 3 < 2.18 is false, 5 ≥ 2.18
       },
       {"mover:true:G1", "mover:false:G3"},
       {70, 70}},
      {"tiny groups are skipped however they move",
       [](BriefFigures& f) {
         f.grouping = "region";
         // G1 halves and G3 doubles, but 2% of a size around 1000 is about 20, far above either
         // group.
         f.groups = Groups({{0.5, 1}, {1000, 1000}, {2, 1}});
       },
       {},
       {}},
      {"two equal falls: the first wins",
       [](BriefFigures& f) {
         f.grouping = "region";
         // Both groups fall by 20 and the earlier one is kept: 30 + 16.67 for G1, where G2 with
         // its 10% would have scored 40.
         f.groups = Groups({{100, 120}, {180, 200}, {50, 50}});
       },
       {"mover:true:G1"},
       {46.67}},
      {"one group gives no movers",
       [](BriefFigures& f) {
         f.grouping = "region";
         f.groups = Groups({{60, 100}});
       },
       {},
       {}},
      {"movers need a comparison",
       [](BriefFigures& f) {
         f.grouping = "region";
         f.no_compare = true;
         f.groups = Groups({{60, 100}, {50, 40}});
       },
       {},
       {}},
      {"equal scores keep the order of making",
       [](BriefFigures& f) {
         f.total = 120;  // +20%: 70
         f.grouping = "region";
         // The change reaches 70 as 50 + 20 and the mover as 30 + 40. The change is made first, so
         // the sort by score has to be stable for this order to hold.
         f.groups = Groups({{70, 50}, {50, 50}});  // +40%: 70
       },
       {"change:total", "mover:false:G1"},
       {70, 70}},
      {"concentration at exactly 40%",
       [](BriefFigures& f) {
         f.grouping = "region";
         // The top three make 40 of the total of 100. The share is taken of the total and not of
         // the sum of the groups, which is 50 here and would give 80%.
         f.groups =
             Groups({{20, nullopt}, {10, nullopt}, {10, nullopt}, {5, nullopt}, {5, nullopt}});
       },
       {"concentration:top3"},
       {28}},
      {"concentration needs five groups",
       [](BriefFigures& f) {
         f.grouping = "region";
         // The top three hold 90%, so the number of groups is what decides.
         f.groups = Groups({{40, nullopt}, {30, nullopt}, {20, nullopt}, {10, nullopt}});
       },
       {},
       {}},
      {"concentration under 40%",
       [](BriefFigures& f) {
         f.grouping = "region";
         f.groups =
             Groups({{20, nullopt}, {10, nullopt}, {9, nullopt}, {5, nullopt}, {5, nullopt}});
       },
       {},
       {}},
      {"concentration needs an additive measure",
       [](BriefFigures& f) {
         // The parts of a measure that does not add up, such as an average, have no share in its
         // total, so even these 70% give nothing.
         f.additive = false;
         f.grouping = "region";
         f.groups =
             Groups({{50, nullopt}, {10, nullopt}, {10, nullopt}, {5, nullopt}, {5, nullopt}});
       },
       {},
       {}},
      {"trend rising 3 months",
       [](BriefFigures& f) {
         f.trend = Trend({10, 11, 12, 13});
       },
       {"trend:1"},
       {29}},
      {"trend falling",
       [](BriefFigures& f) {
         f.trend = Trend({20, 13, 12, 11, 10});
       },
       {"trend:-1"},
       {30}},
      {"an equal step ends the run",
       [](BriefFigures& f) {
         // Counted back from the last month there are two rises, then the step from 11 to 11 stops
         // the run. Two steps are too few.
         f.trend = Trend({10, 11, 11, 12, 13});
       },
       {},
       {}},
      {"a turn ends the run",
       [](BriefFigures& f) {
         // The fall from 10 to 9 is cut off, which leaves the three rises from 9 to 13.
         f.trend = Trend({10, 9, 11, 12, 13});
       },
       {"trend:1"},
       {29}},
      {"a month without a value does not break the run",
       [](BriefFigures& f) {
         // The empty month is stepped over, so 11 to 12 counts as one step and the run has three.
         f.trend = Trend({10, 11, nullopt, 12, 13});
       },
       {"trend:1"},
       {29}},
      {"five months are never unusual",
       [](BriefFigures& f) {
         f.trend = Trend({10, 10, 10, 10, 1000});
       },
       {},
       {}},
      {"z of exactly 2 is unusual",
       [](BriefFigures& f) {
         // A month is measured against the other months, itself left out. The other five average
         // 100, and their squared distances 9, 25, 9, 1 and 36 average 16, a spread of 4. So z is
         // (108 − 100) / 4 = 2.
         f.trend = Trend({97, 95, 103, 99, 106, 108});
       },
       {"unusual:M6"},
       {30}},
      {"z just under 2 is not",
       [](BriefFigures& f) {
         // z is 7.98 / 4 = 1.995, so the limit must be applied before any rounding to one decimal.
         f.trend = Trend({97, 95, 103, 99, 106, 107.98});
       },
       {},
       {}},
      {"two unusual months, two keys",
       [](BriefFigures& f) {
         // Without M9 the other nine average 88.9, without M10 they average 111.1, and the spread
         // is 31.4 both times. That gives z of 3.54 and −3.54. The sign does not matter to the
         // score, 20 + 5 × 3.54, and the earlier month comes first.
         f.trend = Trend({100, 100, 100, 100, 100, 100, 100, 100, 200, 0});
       },
       {"unusual:M9", "unusual:M10"},
       {37.68, 37.68}},
      {"a usual of zero is skipped",
       [](BriefFigures& f) {
         f.trend = Trend({0, 0, 0, 0, 0, 50});
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New figures for each row, so that the edit of one cannot leak into the next.
    BriefFigures figures = Sales();
    c.edit(figures);
    const std::vector<Insight> insights = Insights(figures);
    EXPECT_EQ(Keys(insights), c.keys);
    std::vector<double> scores;
    // The vectors are compared exactly, and a score such as 46.666… matches the 46.67 of its row
    // only after rounding.
    for (const Insight& insight : insights) scores.push_back(std::round(insight.score * 100) / 100);
    EXPECT_EQ(scores, c.scores);
  }
}

TEST(InsightsTest, ChangeWithGroupsDigsIntoTheGrouping) {
  BriefFigures figures = Sales();
  figures.total = 60;
  figures.grouping = "region";
  figures.grouping_name = "Region";
  // G1 and G2 both fall by 20, and the body names the first. The change scores 90 where a mover
  // gets 70 at most, so front() is the change.
  figures.groups = Groups({{10, 30}, {50, 70}, {0, 0}});
  const std::vector<Insight> insights = Insights(figures);
  ASSERT_FALSE(insights.empty());
  const Insight& change = insights.front();
  EXPECT_EQ(change.kind, "change");
  EXPECT_EQ(change.title, "Net sales fell 40% to 60 in Jul–Sep 2026");
  EXPECT_EQ(change.body, "Down 40 from 100 in Apr–Jun 2026. G1 moved most: −20.");
  EXPECT_EQ(change.question, "What moved net sales by region, Jul–Sep 2026 vs Apr–Jun 2026");
  EXPECT_EQ(change.chart, "waterfall");
  // The stored figure keeps its sign, while the title says "fell" and shows the bare 40%.
  EXPECT_EQ(change.figures["change_pct"], -40.0);
  EXPECT_EQ(change.figures["main_group"], "G1");
  EXPECT_EQ(change.choices.output, "change");
  ASSERT_EQ(change.choices.groupings.size(), 1u);
  EXPECT_EQ(change.choices.groupings[0].column, "region");
  EXPECT_EQ(change.choices.groupings[0].from, "user");
  ASSERT_TRUE(change.choices.compare.has_value());
  EXPECT_EQ(change.choices.table_from, "default");
}

// With no grouping there is nothing to split the change by, so it is drawn as bars and opens a
// comparison of the two totals.
TEST(InsightsTest, ChangeWithoutGroupsComparesTheTotals) {
  BriefFigures figures = Sales();
  figures.total = 105;
  const std::vector<Insight> insights = Insights(figures);
  ASSERT_EQ(insights.size(), 1u);
  EXPECT_EQ(insights[0].chart, "bars");
  EXPECT_EQ(insights[0].choices.output, "comparison");
  EXPECT_EQ(insights[0].question, "Net sales, Jul–Sep 2026 vs Apr–Jun 2026");
  EXPECT_EQ(insights[0].title, "Net sales rose 5.0% to 105 in Jul–Sep 2026");
  EXPECT_EQ(insights[0].figures["change_pct"], 5.0);
}

TEST(InsightsTest, MoverTextsAndChoices) {
  BriefFigures figures = Sales();
  figures.grouping = "region";
  figures.grouping_name = "Region";
  // The total equals the previous one and G2 stands still, so the fall of G1 is the only finding.
  figures.groups = Groups({{60, 100}, {100, 100}});
  std::vector<Insight> insights = Insights(figures);
  ASSERT_EQ(insights.size(), 1u);
  const Insight& fell = insights[0];
  EXPECT_EQ(fell.title, "G1 fell most: −40 (−40%)");
  EXPECT_EQ(fell.body, "Net sales of G1 was 60 in Jul–Sep 2026, against 100 in Apr–Jun 2026.");
  EXPECT_EQ(fell.question, "Net sales for G1, Jul–Sep 2026 vs Apr–Jun 2026");
  EXPECT_EQ(fell.chart, "bars");
  ASSERT_EQ(fell.choices.filters.size(), 1u);
  EXPECT_EQ(fell.choices.filters[0].column, "region");
  EXPECT_EQ(fell.choices.filters[0].values, std::vector<nlohmann::json>{"G1"});
  EXPECT_EQ(fell.choices.output, "comparison");

  figures.next_grouping = "product";
  // This replaces the elements of the vector, so `fell` must not be used from here on; the checks
  // below go through insights[0].
  insights = Insights(figures);
  EXPECT_EQ(insights[0].chart, "waterfall");
  EXPECT_EQ(insights[0].question, "What moved net sales in G1, Jul–Sep 2026 vs Apr–Jun 2026");
  EXPECT_EQ(insights[0].choices.groupings[0].column, "product");
}

TEST(InsightsTest, FindingFoundAgainKeepsItsKey) {
  BriefFigures figures = Sales();
  figures.grouping = "region";
  // The group's key goes into the finding's key, not its label: the number 1e6 shows up as 1e+06,
  // and "Big" does not appear.
  figures.groups = {{.key = 1e6, .label = "Big", .cur = 10, .prev = 50},
                    {.key = "North", .label = "North", .cur = 90, .prev = 50}};
  figures.trend = Trend({100, 90, 110, 100, 95, 300});
  const std::vector<std::string> first = Keys(Insights(figures));
  EXPECT_EQ(first,
            (std::vector<std::string>{"mover:true:1e+06", "mover:false:North", "unusual:M6"}));

  // Other amounts, but the same group falls, the same one grows and the same month stands out. The
  // keys must therefore not depend on any amount.
  figures.groups[0].cur = 20;
  figures.groups[1].cur = 95;
  figures.trend.back().value = 320;
  std::vector<std::string> again = Keys(Insights(figures));
  std::sort(again.begin(), again.end());
  std::vector<std::string> sorted_first = first;
  std::sort(sorted_first.begin(), sorted_first.end());
  EXPECT_EQ(again, sorted_first);
}

TEST(InsightsTest, ConcentrationWords) {
  struct Case {
    std::string grouping_name;
    std::string title;
  };
  // The group name is put in lower case and made plural: y after a consonant becomes ies, ch takes
  // es, and y after a vowel just takes s. An empty name gives "groups".
  const Case cases[] = {
      {"", "3 groups make up 60% of net sales"},
      {"Category", "3 categories make up 60% of net sales"},
      {"Branch", "3 branches make up 60% of net sales"},
      {"Region", "3 regions make up 60% of net sales"},
      {"Key", "3 keys make up 60% of net sales"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grouping_name);
    BriefFigures figures = Sales();
    figures.grouping = "g";
    figures.grouping_name = c.grouping_name;
    figures.groups = {{.key = "a", .label = "A", .cur = 10, .prev = 10},
                      {.key = "b", .label = "B", .cur = 30, .prev = 10},
                      {.key = "c", .label = "C", .cur = 5, .prev = 10},
                      {.key = "d", .label = "D", .cur = 20, .prev = 10},
                      {.key = "e", .label = "E", .cur = 5, .prev = 10}};
    const std::vector<Insight> insights = Insights(figures);
    const Insight* found = nullptr;
    // The groups moved against their previous 10 as well, so the list also holds movers and the
    // finding is looked up by kind.
    for (const Insight& insight : insights) {
      if (insight.kind == "concentration") found = &insight;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title, c.title);
    // Top three B, D, A: 60 of 100 now, 30 of 50 before: the same share, so no sentence.
    EXPECT_EQ(found->body, "B, D and A, in Jul–Sep 2026.");
    // The previous share is stored even when the body has no sentence about it.
    EXPECT_EQ(found->figures["previous_share_pct"], 60.0);
    EXPECT_EQ(found->choices.output, "share");
    EXPECT_EQ(found->choices.chart, "donut");
    EXPECT_FALSE(found->choices.compare.has_value());
  }
}

TEST(InsightsTest, ConcentrationComparesWithThePreviousShareUnlessNoCompare) {
  BriefFigures figures = Sales();
  figures.grouping = "region";
  figures.grouping_name = "Region";
  // The share is now 60 of 75, or 80%, against 30 of 50 before, so the body can say "Up from 60%".
  figures.total = 75;
  figures.groups = Groups({{30, 10}, {20, 10}, {10, 10}, {5, 10}, {5, 10}});
  // Returns a copy, because the list passed in is a temporary that is gone after the call. When
  // nothing is found, the empty Insight fails the text check.
  auto concentration = [](const std::vector<Insight>& insights) {
    for (const Insight& insight : insights) {
      if (insight.kind == "concentration") return insight;
    }
    return Insight{};
  };
  Insight found = concentration(Insights(figures));
  EXPECT_EQ(found.body, "G1, G2 and G3, in Jul–Sep 2026. Up from 60% in Apr–Jun 2026.");

  figures.no_compare = true;
  found = concentration(Insights(figures));
  EXPECT_EQ(found.body, "G1, G2 and G3, in Jul–Sep 2026.");
  EXPECT_FALSE(found.figures.contains("previous_share_pct"));
}

TEST(InsightsTest, TrendTextsAndMonthlyChoices) {
  BriefFigures figures = Sales();
  figures.trend = Trend({10, 11, 12, 13});
  figures.trend_period = MakePeriod("2025-10-01", "2026-10-01", "Oct 2025–Sep 2026");
  const std::vector<Insight> insights = Insights(figures);
  ASSERT_EQ(insights.size(), 1u);
  const Insight& trend = insights[0];
  EXPECT_EQ(trend.title, "Net sales rose 3 months in a row");
  EXPECT_EQ(trend.body, "From 10 in M1 to 13 in M4.");
  // The finding's own period covers just the run, while its choices open the whole trend period.
  EXPECT_EQ(trend.period, "M1 – M4");
  EXPECT_EQ(trend.question, "Net sales by month, last 12 months");
  EXPECT_EQ(trend.choices.output, "trend");
  ASSERT_EQ(trend.choices.groupings.size(), 1u);
  EXPECT_EQ(trend.choices.groupings[0].column, "sold_on");
  EXPECT_EQ(trend.choices.groupings[0].grain, "month");
  ASSERT_TRUE(trend.choices.period.has_value());
  EXPECT_EQ(trend.choices.period->start, "2025-10-01");
  EXPECT_FALSE(trend.choices.compare.has_value());
}

TEST(InsightsTest, UnusualMonthTexts) {
  BriefFigures figures = Sales();
  figures.trend = Trend({97, 95, 103, 99, 106, 108});
  // front() refers into a temporary list, so the finding has to be copied.
  const Insight unusual = Insights(figures).front();
  EXPECT_EQ(unusual.title, "Net sales was unusually high in M6");
  EXPECT_EQ(unusual.body, "108, against 100 in a usual month of the last 6.");
  EXPECT_EQ(unusual.figures["z"], 2.0);
  EXPECT_EQ(unusual.period, "M6");
}

TEST(InsightsTest, NoCompareLeavesOnlyConcentrationTrendAndUnusual) {
  BriefFigures figures = Sales();
  figures.no_compare = true;
  figures.total = 200;
  figures.grouping = "region";
  // G1 and G2 move enough to be movers and the total has doubled, but neither may show up without
  // a comparison. The top three hold 170 of 200.
  figures.groups = Groups({{90, 10}, {60, 90}, {20, 10}, {20, 10}, {10, 10}});
  figures.trend = Trend({1, 2, 3, 4, 5, 50});
  std::vector<std::string> kinds;
  for (const Insight& insight : Insights(figures)) kinds.push_back(insight.kind);
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"concentration", "trend", "unusual"}));
}

TEST(JoinAndTest, Forms) {
  EXPECT_EQ(JoinAnd({}), "");
  EXPECT_EQ(JoinAnd({"a"}), "a");
  EXPECT_EQ(JoinAnd({"a", "b"}), "a and b");
  EXPECT_EQ(JoinAnd({"a", "b", "c"}), "a, b and c");
}

}  // namespace
}  // namespace ks::brief
