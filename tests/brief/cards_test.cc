/*
 * Feeds hand-built BriefFigures to BriefCards and checks which cards come back, in which order,
 * and the texts, signs, details and follow-up choices they carry. The tests start from the
 * fixture's Sales() figures and overwrite the fields under test, with ByRegion adding a grouping
 * and its groups. Cards are then read by position, since the expected order is total, attention,
 * growing, top. The additive flag that decides on the top card is set by hand here, and
 * IsAdditive, which judges a measure, is tested separately at the end.
 */
#include "brief/cards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brief_fixture.h"

namespace ks::brief {
namespace {

using std::nullopt;

// Joins kind and value text, so one comparison pins which cards exist, their order and what each
// names. For group cards the value is the group's name, as in "top:G2", and for the total card it
// is the figure.
std::vector<std::string> Summary(const std::vector<BriefCard>& cards) {
  std::vector<std::string> out;
  for (const BriefCard& card : cards) out.push_back(card.kind + ":" + card.value_text);
  return out;
}

// An empty list is allowed and gives a grouping that has no groups, which must yield the total
// card alone.
BriefFigures ByRegion(std::vector<GroupFigure> groups) {
  BriefFigures figures = Sales();
  figures.grouping = "region";
  figures.grouping_name = "Region";
  figures.groups = std::move(groups);
  return figures;
}

TEST(BriefCardsTest, WhichCardsAreMade) {
  struct Case {
    std::string name;
    BriefFigures figures;
    std::vector<std::string> cards;
  };
  // Each pair is the current figure and then the previous one, and groups are named G1, G2 and so
  // on by position. Here G1 fell by 40 and G2 grew by 20.
  BriefFigures not_additive = ByRegion(Groups({{60, 100}, {120, 100}}));
  not_additive.additive = false;
  BriefFigures no_compare = ByRegion(Groups({{60, 100}, {120, 100}}));
  no_compare.no_compare = true;
  BriefFigures no_base = Sales();
  no_base.base.reset();
  BriefFigures no_total = Sales();
  no_total.total.reset();
  // In the tiny-groups row G6 drops 4.5 from 5 and G1 triples from 1, yet the cards name G4 (down
  // 2) and G3 (up 10). G2 and G3 tie at 100 for the top and the first wins. In the row of equal
  // falls both groups lose 20, so G1 wins although G2 lost the same amount. A missing fall still
  // makes a "Nothing fell" card, while missing growth makes none.
  const Case cases[] = {
      {"no base", no_base, {}},
      {"no total", no_total, {}},
      {"no grouping", Sales(), {"total:100"}},
      {"a grouping without groups", ByRegion({}), {"total:100"}},
      {"fell, grew and top",
       ByRegion(Groups({{60, 100}, {120, 100}, {30, 30}})),
       {"total:100", "attention:G1", "growing:G2", "top:G2"}},
      {"tiny groups are never called out but the top may be any group",
       ByRegion(Groups({{3, 1}, {100, 100}, {100, 90}, {58, 60}, {30, 30}, {0.5, 5}})),
       {"total:100", "attention:G4", "growing:G3", "top:G2"}},
      {"two equal falls: the first returned",
       ByRegion(Groups({{80, 100}, {180, 200}})),
       {"total:100", "attention:G1", "top:G2"}},
      {"nothing fell",
       ByRegion(Groups({{100, 100}, {120, 100}})),
       {"total:100", "attention:Nothing fell", "growing:G2", "top:G2"}},
      {"growth needs a previous figure above zero",
       ByRegion(Groups({{50, 0}, {50, 50}})),
       {"total:100", "attention:Nothing fell", "top:G1"}},
      {"no top card for a measure that does not add up",
       not_additive,
       {"total:100", "attention:G1", "growing:G2"}},
      {"no top card when the largest group is not above zero",
       ByRegion(Groups({{0, 10}, {-5, 10}})),
       {"total:100", "attention:G2"}},
      {"without a comparison nothing fell or grew", no_compare, {"total:100", "top:G2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Summary(BriefCards(c.figures)), c.cards);
  }
}

TEST(BriefCardsTest, ChangeRule) {
  struct Case {
    std::string name;
    std::optional<double> total, prev;
    std::string delta_text;
    int sign;
  };
  // The change is divided by the size of the previous figure, so −50 against −100 is 50 / 100, a
  // rise of 50%. The sign follows the rounded text: 100.04 against 100 is 0.04%, shown as "+0.0%",
  // and so counts as no direction. A previous figure of zero or none leaves the text empty.
  const Case cases[] = {
      {"rise", 120, 100, "+20%", 1},
      {"fall", 97, 100, "−3.0%", -1},
      {"a tiny rise has text but no direction", 100.04, 100, "+0.0%", 0},
      {"previous of zero", 100, 0, "", 0},
      {"no previous", 100, nullopt, "", 0},
      {"against a negative previous", -50, -100, "+50%", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BriefFigures figures = Sales();
    figures.total = c.total;
    figures.prev = c.prev;
    // Taken by value, because front() refers into a vector that is gone at the end of this
    // statement.
    const BriefCard total = BriefCards(figures).front();
    EXPECT_EQ(total.delta_text, c.delta_text);
    EXPECT_EQ(total.delta_sign, c.sign);
    // The why choices exist exactly when the change has a direction, so a tiny rise offers no why.
    EXPECT_EQ(total.why.has_value(), c.sign != 0);
  }
}

TEST(BriefCardsTest, TotalCardAsksWhyAndKeepsCapitals) {
  struct Case {
    std::string measure;
    std::string why;
  };
  // Inside a sentence "Net sales" loses its capital, but "GST amount" keeps the capitals of its
  // abbreviation. The dig-in question starts with the measure name, so there it stays as given.
  const Case cases[] = {
      {"Net sales", "Why did net sales fall in Jul–Sep 2026?"},
      {"GST amount", "Why did GST amount fall in Jul–Sep 2026?"},
  };
  for (const Case& c : cases) {
    BriefFigures figures = Sales();
    figures.measure_name = c.measure;
    // 80 against the previous 100 is a fall, which puts "fall" in the question and makes the why
    // choices exist.
    figures.total = 80;
    // The month without a value must survive as null in the sparkline, so that the later points
    // keep their places.
    figures.trend = Trend({1, nullopt, 3});
    const BriefCard total = BriefCards(figures).front();
    EXPECT_EQ(total.title, c.measure);
    EXPECT_EQ(total.why_question, c.why);
    EXPECT_EQ(total.dig_in_question, c.measure + ", Jul–Sep 2026 vs Apr–Jun 2026");
    EXPECT_EQ(total.dig_in.output, "comparison");
    ASSERT_TRUE(total.why.has_value());
    // Without a grouping the why question looks month by month.
    EXPECT_EQ(total.why->groupings.at(0).column, "sold_on");
    EXPECT_EQ(total.why->groupings.at(0).grain, "month");
    EXPECT_EQ(total.why->groupings.at(0).from, "user");
    EXPECT_EQ(total.detail["previous"], 100.0);
    EXPECT_EQ(total.detail["sparkline"], (nlohmann::json{1.0, nullptr, 3.0}));
  }
}

TEST(BriefCardsTest, NoCompareCarriesTheNoteAndAsksForTheNumber) {
  BriefFigures figures = ByRegion(Groups({{60, 100}, {120, 100}}));
  figures.no_compare = true;
  figures.since = absl::CivilDay(2026, 9, 20);
  // Differs from the previous 100, so a change would show up if the comparison were not
  // suppressed.
  figures.total = 150;
  const BriefCard total = BriefCards(figures).front();
  EXPECT_EQ(total.delta_text, "");
  EXPECT_EQ(total.delta_sign, 0);
  EXPECT_FALSE(total.detail.contains("previous"));
  const std::string note = total.detail["note"];
  // The start, the day number and the ending are checked apart, which leaves the exact way the
  // date is written open.
  EXPECT_EQ(note.rfind("The data starts on ", 0), 0u) << note;
  EXPECT_NE(note.find("20"), std::string::npos) << note;
  EXPECT_NE(note.find(", so there is no full Apr–Jun 2026 to compare with."), std::string::npos);
  EXPECT_EQ(total.dig_in.output, "number");
  EXPECT_FALSE(total.dig_in.compare.has_value());
  EXPECT_EQ(total.dig_in_question, "Net sales, Jul–Sep 2026");
}

TEST(BriefCardsTest, GroupCards) {
  BriefFigures figures = ByRegion(Groups({{60, 100}, {120, 100}, {20, 20}}));
  // The groups add up to 200, so G2's 120 is the 60% share expected on the top card.
  figures.total = 200;
  // The attention card already filters on one region, so its why question has to break the figure
  // down by this next grouping instead.
  figures.next_grouping = "product";
  const std::vector<BriefCard> cards = BriefCards(figures);
  ASSERT_EQ(cards.size(), 4u);

  const BriefCard& attention = cards[1];
  EXPECT_EQ(attention.title, "Needs attention");
  EXPECT_EQ(attention.delta_text, "−40%");
  EXPECT_EQ(attention.delta_sign, -1);
  EXPECT_EQ(attention.dig_in_question, "Net sales for G1, Jul–Sep 2026 vs Apr–Jun 2026");
  ASSERT_EQ(attention.dig_in.filters.size(), 1u);
  EXPECT_EQ(attention.dig_in.filters[0].column, "region");
  EXPECT_EQ(attention.dig_in.filters[0].op, "=");
  EXPECT_EQ(attention.why_question, "Why did net sales fall in G1?");
  EXPECT_EQ(attention.why->groupings.at(0).column, "product");
  EXPECT_EQ(attention.detail["change_pct"], -40.0);
  EXPECT_EQ(attention.detail["change_text"], "−40");

  const BriefCard& growing = cards[2];
  EXPECT_EQ(growing.why_question, "Why did net sales grow in G2?");

  const BriefCard& top = cards[3];
  EXPECT_EQ(top.title, "Top performer");
  // The top card uses the change text for its share of the total. That is no change, hence the
  // sign of 0, no why choices and no comparison.
  EXPECT_EQ(top.delta_text, "60% of the total");
  EXPECT_EQ(top.delta_sign, 0);
  EXPECT_EQ(top.detail["share_pct"], 60.0);
  EXPECT_FALSE(top.why.has_value());
  EXPECT_EQ(top.dig_in.output, "ranking");
  EXPECT_EQ(top.dig_in.top->n, 10);
  EXPECT_FALSE(top.dig_in.compare.has_value());
  EXPECT_EQ(top.dig_in_question, "Top 10 region by net sales, Jul–Sep 2026");
}

TEST(BriefCardsTest, NothingFellCard) {
  // G1 is unchanged and G2 grew, so the card in the attention place reports that nothing fell and
  // digs into the change across all regions.
  const std::vector<BriefCard> cards = BriefCards(ByRegion(Groups({{100, 100}, {120, 100}})));
  const BriefCard& nothing = cards[1];
  EXPECT_EQ(nothing.delta_text, "");
  EXPECT_EQ(nothing.dig_in.output, "change");
  EXPECT_EQ(nothing.dig_in_question, "Net sales by region, Jul–Sep 2026 vs Apr–Jun 2026");
  EXPECT_EQ(nothing.detail["note"], "No region fell compared with Apr–Jun 2026.");
}

TEST(IsAdditiveTest, OnlyPlainSumsAndCounts) {
  struct Case {
    answer::Measure measure;
    bool additive;
  };
  // The last three rows are plain sums with one field added each, so each shows that its field
  // alone (per, over or measure_id) is enough to make a sum not additive.
  const Case cases[] = {
      {{.column = "amount", .agg = "sum"}, true},
      {{.column = "*", .agg = "count"}, true},
      {{.column = "amount", .agg = "avg"}, false},
      {{.column = "amount", .agg = "sum", .per = "customer"}, false},
      {{.column = "amount", .agg = "sum", .over = "cost"}, false},
      {{.column = "amount", .agg = "sum", .measure_id = 4}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAdditive(c.measure), c.additive) << c.measure.agg << c.measure.per;
  }
}

}  // namespace
}  // namespace ks::brief
