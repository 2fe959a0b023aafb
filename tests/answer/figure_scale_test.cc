/*
 * Checks how the scale of a number column, such as 1e9 for "sales_bn", is read from the texts that
 * describe it, and how a bound is brought into the units its cells hold. A scale of 1 means that
 * no text says one, while an empty result means that the answer is not sure and must not be used
 * as a number.
 */
#include "answer/figure_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ks::answer {
namespace {

// Chat name and meaning default to empty, so a case fills in just the text it takes the scale
// from.
VColumn Figure(std::string name, std::string chat = "", std::string meaning = "") {
  VColumn column;
  column.name = std::move(name);
  column.kind = "number";
  column.chat = std::move(chat);
  column.meaning = std::move(meaning);
  return column;
}

TEST(FigureScale, NamesSayTheScaleTheirFiguresAreCountedIn) {
  const struct {
    VColumn column;
    std::optional<double> scale;
  } cases[] = {
      {Figure("sales_bn"), 1e9},
      {Figure("revenue_millions"), 1e6},
      {Figure("gdp_mn"), 1e6},
      {Figure("staff_k"), 1e3},
      {Figure("population_000s"), 1e3},
      {Figure("sales", "Sales ($ billions)"), 1e9},
      {Figure("assets", "", "Total assets, in billions of US dollars"), 1e9},
      {Figure("sales"), 1},
      // A column called "K" counts strikeouts; a rate per million is no scale.
      {Figure("k"), 1},
      {Figure("price_per_million_tokens"), 1},
      {Figure("deaths", "", "deaths per thousand people"), 1},
      // A description says units only as "in millions" or "($ millions)", never in passing.
      {Figure("revenue", "", "Revenue ($ millions)"), 1e6},
      {Figure("visitors", "", "visitors, rounded to the nearest thousand"), 1},
      {Figure("sales", "", "sales of titles that sold over one million copies"), 1},
      // A bare "m" may be metres: only a bound in millions reads it (below).
      {Figure("viewers_m"), 1},
      // Two scales said: neither is sure.
      {Figure("sales_bn", "", "sales in millions"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column.name + " / " + c.column.meaning);
    EXPECT_EQ(NamedScale(c.column), c.scale);
  }
  // The column's comment is a further source of scale, set by hand because the helper takes no
  // such argument.
  VColumn commented = Figure("amount");
  commented.comment = "Amount in thousands of euros";
  EXPECT_EQ(NamedScale(commented), 1e3);
}

// The value is divided by the column's scale: 50 billion arrives as 5e10, and over 1e9 that is 50.
// Without a scale word the bound is taken to be in the column's units already, so 90 stays 90. The
// suffix "_m" counts as millions when the bound says millions (5e6 gives 5), but a bound in
// thousands leaves it open, and so does a column whose texts disagree.
TEST(FigureScale, BoundsAreComparedInTheColumnsUnits) {
  const struct {
    std::string said;
    double value;  // as read, its scale word multiplied in
    VColumn column;
    std::optional<double> bound;
  } cases[] = {
      {"50 billion", 5e10, Figure("sales_bn"), 50},
      {"62.3 billion", 62.3e9, Figure("sales_bn"), 62.3},
      {"10 billion", 1e10, Figure("revenue_millions"), 10000},
      {"500 million", 5e8, Figure("sales_bn"), 0.5},
      {"5 million", 5e6, Figure("viewers_m"), 5},
      {"2,500 thousand", 2.5e6, Figure("pop_m"), std::nullopt},
      {"2 thousand", 2e3, Figure("height_m"), std::nullopt},
      {"10 million", 1e7, Figure("population"), 1e7},
      {"more than 90", 90, Figure("sales_bn"), 90},
      {"1 million", 1e6, Figure("sales_bn", "", "sales in millions"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said + " of " + c.column.name);
    EXPECT_EQ(BoundInColumnScale(c.said, c.value, c.column), c.bound);
  }
}

// Both conditions must hold: a scale word in the bound and no scale in the column. SaidScale
// returns the factor alone, so "2.5 million" gives 1e6 and not 2.5e6, and text without a scale
// word gives 1.
TEST(FigureScale, OnlyABoundWithAScaleWordOnANameSayingNoneIsLeftToTheCells) {
  EXPECT_TRUE(ScaleUnsaidByName("over 50 billion", Figure("sales")));
  EXPECT_FALSE(ScaleUnsaidByName("over 50", Figure("sales")));
  EXPECT_FALSE(ScaleUnsaidByName("over 50 billion", Figure("sales_bn")));
  EXPECT_FALSE(ScaleUnsaidByName("over 5 million", Figure("viewers_m")));
  EXPECT_EQ(SaidScale("more than 2.5 million"), 1e6);
  EXPECT_EQ(SaidScale("more than 2.5"), 1);
}

}  // namespace
}  // namespace ks::answer
