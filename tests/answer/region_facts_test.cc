/*
 * Holds a default RegionFacts equal to the facts of the region pack with id "in", and checks the
 * text Symbol gives for a currency code as seen from different home regions.
 */
#include "answer/region_facts.h"

#include <gtest/gtest.h>

#include <string>

#include "packs/packs.h"

namespace ks::answer {
namespace {

// The value a default RegionFacts stands for must be the India pack as built, field by field.
TEST(RegionFacts, DefaultIsTheIndiaPack) {
  packs::Start();
  const packs::Region* india = nullptr;
  for (const packs::Region* region : packs::Regions()) {
    if (region->id == "in") india = region;
  }
  // Ends the test when no pack has that id, since the next step dereferences the pointer.
  ASSERT_NE(india, nullptr);
  const RegionFacts want = packs::FactsOf(*india);
  const RegionFacts got;
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.currency, want.currency);
  EXPECT_EQ(got.currency_symbol, want.currency_symbol);
  EXPECT_EQ(got.number_style, want.number_style);
  EXPECT_EQ(got.fy_start_month, want.fy_start_month);
  EXPECT_EQ(got.date_order, want.date_order);
  EXPECT_EQ(got.date_display, want.date_display);
  EXPECT_EQ(got.fy_label, want.fy_label);
  EXPECT_EQ(got.week_start, want.week_start);
}

// USD is "$" until the home currency uses that sign too: canada shows it as "US$". A code without
// a symbol, such as XYZ, comes back with a space after it.
TEST(RegionFacts, SymbolFollowsTheHomeCurrency) {
  const RegionFacts india;
  // Fields not named here keep their defaults, so only the currency and its symbol differ from
  // india.
  const RegionFacts us{.currency = "USD", .currency_symbol = "$"};
  const RegionFacts canada{.currency = "CAD", .currency_symbol = "$"};
  struct Case {
    const RegionFacts& region;
    std::string code;
    std::string want;
  } const cases[] = {
      {india, "INR", "₹"},    {india, "USD", "$"},    {us, "USD", "$"},
      {canada, "CAD", "$"},   {canada, "USD", "US$"}, {india, "AED", "AED "},
      {india, "XYZ", "XYZ "}, {us, "INR", "₹"},       {india, "", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Symbol(c.region, c.code), c.want) << c.region.currency << " " << c.code;
  }
}

}  // namespace
}  // namespace ks::answer
