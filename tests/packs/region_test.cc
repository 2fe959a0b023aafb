/*
 * Checks region lookup, switching the active region, and the number, currency and date forms each
 * region gives. The active region is shared by the whole process, so tests that change it must put
 * India back, either through the ActiveRegion fixture or by hand. Formatting tests avoid it
 * altogether by passing a region found with RegionOf.
 */
#include "packs/region.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/errors.h"
#include "packs/packs.h"

namespace ks::packs {
namespace {

// Finds a region without making it active, and throws on an unknown id so that a mistyped case
// fails by name.
const Region& RegionOf(std::string_view id) {
  for (const Region* region : Regions()) {
    if (region->id == id) return *region;
  }
  throw NotFound(std::string(id));
}

// Restores India after a test that switches the process-wide region.
class ActiveRegion : public ::testing::Test {
 protected:
  // GoogleTest runs this even when the test body stops at a failed ASSERT, so the switch does not
  // leak into later tests.
  void TearDown() override { SetActive("in"); }
};

TEST_F(ActiveRegion, IndiaUntilChosenAndUnknownIdChangesNothing) {
  Start();
  EXPECT_EQ(Active()->id, "in");
  SetActive("uk");
  try {
    SetActive("fr");
    ADD_FAILURE() << "fr accepted";
  } catch (const NotFound& e) {
    EXPECT_STREQ(e.what(), "no region pack \"fr\"");
  }
  // The refused fr must leave the earlier choice in place, neither cleared nor reset to India.
  EXPECT_EQ(Active()->id, "uk");
  SetActive("us");
  const absl::Time t = absl::FromCivil(absl::CivilDay(2026, 10, 21), absl::UTCTimeZone());
  EXPECT_EQ(ShortDate(*Active(), t, absl::UTCTimeZone()), "Oct 21, 2026");
}

TEST_F(ActiveRegion, ReadersKeepTheRecordTheyGotWhileOthersSwitch) {
  std::atomic<bool> stop = false;
  std::thread switcher([&] {
    // Flips between two regions while the main thread reads, so a record freed or altered by a
    // switch has many chances to show up.
    for (int round = 0; round < 2000; ++round) SetActive(round % 2 == 0 ? "us" : "au");
    stop = true;
  });
  while (!stop) {
    const Region* region = Active();
    // India is allowed too, because the reader can run before the first switch.
    ASSERT_TRUE(region->id == "in" || region->id == "us" || region->id == "au");
    EXPECT_EQ(region->currency.size(), 3u);
  }
  switcher.join();
}

TEST(Region, Group) {
  struct Case {
    std::string region;
    uint64_t n;
    std::string want;
  };
  // Indian grouping takes the last three digits and then pairs: 1234567 splits into 12, 34 and
  // 567. The others use threes throughout. The last number does not fit in 32 bits, which is why n
  // is 64 bits wide.
  const std::vector<Case> cases = {
      {"in", 0, "0"},
      {"in", 999, "999"},
      {"in", 1000, "1,000"},
      {"in", 100000, "1,00,000"},
      {"in", 1234567, "12,34,567"},
      {"in", 123456789, "12,34,56,789"},
      {"uk", 1000, "1,000"},
      {"uk", 1234567, "1,234,567"},
      {"uk", 123456789012, "123,456,789,012"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Group(RegionOf(c.region), c.n), c.want) << c.region << " " << c.n;
}

TEST(Region, Symbol) {
  struct Case {
    std::string region;
    std::string code;
    std::string want;
  };
  // The same code can be written differently by region: USD is a bare $ in India but US$ in
  // Australia and Canada, whose own currency already uses that sign. Codes without a sign are
  // written as the code and a space, as in "CHF ", so that an amount can follow directly.
  const std::vector<Case> cases = {
      {"in", "INR", "₹"}, {"in", "USD", "$"},    {"au", "USD", "US$"},  {"ca", "USD", "US$"},
      {"us", "USD", "$"}, {"intl", "USD", "$"},  {"au", "AUD", "$"},    {"uk", "AUD", "A$"},
      {"eu", "JPY", "¥"}, {"eu", "CHF", "CHF "}, {"eu", "AED", "AED "}, {"eu", "XOF", "XOF "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Symbol(RegionOf(c.region), c.code), c.want) << c.region << " " << c.code;
}

TEST(Region, Dates) {
  // The offset is in seconds, 5 hours 30 minutes, which moves 20:00 to 01:30 the next day.
  const absl::TimeZone kolkata = absl::FixedTimeZone(19800);
  // 20 October 2026, 20:00 UTC is already the 21st in India.
  const absl::Time t =
      absl::FromCivil(absl::CivilSecond(2026, 10, 20, 20, 0, 0), absl::UTCTimeZone());
  EXPECT_EQ(ShortDate(RegionOf("in"), t, kolkata), "21 Oct 2026");
  EXPECT_EQ(LongDate(RegionOf("in"), t, kolkata), "21 October 2026");
  EXPECT_EQ(ShortDate(RegionOf("ca"), t, kolkata), "Oct 21, 2026");
  EXPECT_EQ(LongDate(RegionOf("us"), t, kolkata), "October 21, 2026");
  EXPECT_EQ(ShortDate(RegionOf("in"), t, absl::UTCTimeZone()), "20 Oct 2026");
  const absl::Time may = absl::FromCivil(absl::CivilDay(2026, 5, 3), absl::UTCTimeZone());
  // Days below ten carry no leading zero.
  EXPECT_EQ(LongDate(RegionOf("uk"), may, absl::UTCTimeZone()), "3 May 2026");
}

TEST(Region, ExamplesInTitleOrder) {
  std::vector<std::string> rows;
  for (const Example& e : Examples()) {
    // Joining the fields into one string makes a failed comparison show the whole row.
    rows.push_back(absl::StrFormat("%s|%s|%s|%s|%d", e.id, e.title, e.money, e.date, e.fy_start));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "au|Australia|$1,234,567.89|21/10/2026|7",
                      "ca|Canada|$1,234,567.89|10/21/2026|1",
                      "eu|Europe (euro)|€1,234,567.89|21/10/2026|1",
                      "in|India|₹12,34,567.89|21/10/2026|4",
                      "intl|International (English)|$1,234,567.89|21/10/2026|1",
                      "uk|United Kingdom|£1,234,567.89|21/10/2026|4",
                      "us|United States|$1,234,567.89|10/21/2026|1",
                  }));
}

TEST(Region, FactsFollowTheActiveRegion) {
  const RegionFacts india = ActiveFacts();
  EXPECT_EQ(india.id, "in");
  EXPECT_EQ(india.fy_start_month, 4);
  EXPECT_EQ(india.number_style, "indian");
  SetActive("us");
  const RegionFacts us = ActiveFacts();
  // Put back before the checks, since this test does not use the fixture that would restore it.
  SetActive("in");
  EXPECT_EQ(us.currency_symbol, "$");
  EXPECT_EQ(us.date_order, "mdy");
  EXPECT_EQ(us.date_display, "mdy");
  EXPECT_EQ(us.fy_label, "end");
  EXPECT_EQ(us.week_start, "sunday");
  EXPECT_EQ(india.currency, "INR");  // a value kept from before the switch is unchanged
}

}  // namespace
}  // namespace ks::packs
