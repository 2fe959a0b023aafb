/*
 * Checks how figures, dates and raw cells turn into the text a reader sees, through tables of
 * inputs and the exact strings wanted. A Unit carries kind, currency, style and decimals, and its
 * Short and Full take the region at each call; UnitOf derives such a unit from a measure. The
 * grouping, Sig3 and Pct tests pin the digit rules on their own. ToFloat and KeyLabel start from a
 * cell instead, one giving a number or nothing, the other a label by grain and calendar.
 */
#include "answer/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ks::answer {
namespace {

// Holds the defaults of RegionFacts. The cases rely on them for ₹, and for INR and Indian grouping
// where a measure names no currency, so changing those defaults breaks them.
const RegionFacts kIndia;

const Unit kRupees{.kind = "money", .currency = "INR", .style = "indian", .decimals = 2};
const Unit kDollars{.kind = "money", .currency = "USD", .style = "western", .decimals = 2};
// Decimals stay at their default, 0 in the JSON test. Short still writes 1234.5678 as 1234.57, so
// for plain numbers it does not go by this field; Full does.
const Unit kIndianNumber{.kind = "number", .style = "indian"};
const Unit kWesternNumber{.kind = "number", .style = "western"};
const Unit kPercent{.kind = "percent", .style = "indian", .decimals = 1};
const Unit kDays{.kind = "days", .style = "indian", .decimals = 1};

struct FormatCase {
  Unit unit;
  double value;
  std::string want;
};

// The scale is picked from the raw value and rounding comes after: 9,999,999 rupees is below a
// crore, so it is 99.99999 lakh and prints as ₹100 L. Rupees scale from 100,000 and dollars from
// 10,000, which leaves 9,999.5 dollars with its cents.
TEST(Unit, Short) {
  // A plain number with a fraction keeps two decimals at 1,234.5678 but is whole and grouped at
  // 100,000.5, where the half rounds up. 1e20 is beyond int64 and must still be grouped. An
  // unknown kind with an empty style reads as an Indian number.
  const FormatCase cases[] = {
      {kRupees, 12'345'678, "₹1.23 Cr"},
      {kRupees, 250'000, "₹2.5 L"},
      {kRupees, 100'000, "₹1 L"},
      {kRupees, 99'999.4, "₹99,999"},
      {kRupees, 1'234.56, "₹1,235"},
      {kRupees, -45'000'000, "-₹4.5 Cr"},
      {kRupees, 123'456'789'012, "₹12346 Cr"},
      {kRupees, 10'000'000, "₹1 Cr"},
      {kRupees, 9'999'999, "₹100 L"},
      {kRupees, -150'000, "-₹1.5 L"},
      {kRupees, 0, "₹0"},
      {kDollars, 1'234'567, "$1.23M"},
      {kDollars, 12'500, "$12.5K"},
      {kDollars, 10'000, "$10K"},
      {kDollars, 999'999, "$1000K"},
      {kDollars, 1'000'000, "$1M"},
      {kDollars, 9'999.5, "$9999.50"},
      {kDollars, 5, "$5.00"},
      {kDollars, 2'500'000'000, "$2.5B"},
      {kIndianNumber, 1'234'567, "12,34,567"},
      {kWesternNumber, 1'234'567, "1,234,567"},
      {kIndianNumber, 1'234.5678, "1234.57"},
      {kIndianNumber, 123'456.7, "1,23,457"},
      {kIndianNumber, 123.456, "123.46"},
      {kIndianNumber, 100'000.5, "1,00,001"},
      {kIndianNumber, -1'234'567, "-12,34,567"},
      {kIndianNumber, 1e20, "10,00,00,00,00,00,00,00,00,000"},
      {Unit{.kind = "whatever", .style = ""}, 1'234'567, "12,34,567"},
      {kPercent, 12.345, "12.3%"},
      {kPercent, -4, "-4.0%"},
      {kDays, 3.5, "3.5 days"},
      {kDays, 12, "12.0 days"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit.kind << " " << c.unit.style << " " << c.value);
    EXPECT_EQ(c.unit.Short(c.value, kIndia), c.want);
  }
}

// Money is rounded with carry, so 0.999 gives ₹1.00. A plain number with 0 decimals is cut
// instead: 2.999 gives 2, though with 2 decimals it gives 3.00. Days lose their word here, and
// 4.25, an exact tie in binary, goes to the even 4.2.
TEST(Unit, Full) {
  const FormatCase cases[] = {
      {kRupees, 1'234'567.891, "₹12,34,567.89"},
      {kRupees, 0.999, "₹1.00"},
      {kRupees, -1'234.5, "-₹1,234.50"},
      {kRupees, -0.001, "-₹0.00"},
      {kRupees, 2.999, "₹3.00"},
      {kDollars, 1'234'567.5, "$1,234,567.50"},
      {kPercent, 45.67, "45.7%"},
      {Unit{.kind = "number", .style = "indian", .decimals = 0}, 1'234.9, "1,234"},
      {Unit{.kind = "number", .style = "indian", .decimals = 2}, 2.999, "3.00"},
      {Unit{.kind = "number", .style = "indian", .decimals = 0}, 2.999, "2"},
      {kDays, 4.25, "4.2"},
  };
  for (const FormatCase& c : cases) {
    // Decimals are in the trace because two of the 2.999 rows differ in nothing else.
    SCOPED_TRACE(testing::Message() << c.unit.kind << " " << c.unit.decimals << " " << c.value);
    EXPECT_EQ(c.unit.Full(c.value, kIndia), c.want);
  }
}

TEST(Unit, NonFiniteValuesAreWords) {
  for (const Unit& unit : {kRupees, kDollars, kIndianNumber, kPercent}) {
    EXPECT_EQ(unit.Short(std::nan(""), kIndia), "NaN");
    EXPECT_EQ(unit.Full(std::numeric_limits<double>::infinity(), kIndia), "∞");
    EXPECT_EQ(unit.Full(-std::numeric_limits<double>::infinity(), kIndia), "-∞");
  }
}

TEST(Unit, SymbolFollowsTheRegionAtFormatTime) {
  // Canada's own symbol is $, so US dollars must read US$ there; under the default region the bare
  // $ is enough.
  RegionFacts canada{.currency = "CAD", .currency_symbol = "$", .number_style = "western"};
  EXPECT_EQ(kDollars.Short(12'500, canada), "US$12.5K");
  EXPECT_EQ(kDollars.Short(12'500, kIndia), "$12.5K");
  const Unit dirhams{.kind = "money", .currency = "AED", .style = "western", .decimals = 2};
  EXPECT_EQ(dirhams.Short(12'500, kIndia), "AED 12.5K");
  const Unit unknown{.kind = "money", .currency = "XYZ", .style = "western", .decimals = 2};
  EXPECT_EQ(unknown.Full(1.5, kIndia), "XYZ 1.50");
}

// Counting outranks the format: a count of money is a plain number without currency or decimals.
// The currency still settles the style, so count_distinct with USD is western.
TEST(UnitOf, FromMeasure) {
  struct Case {
    Measure measure;
    Unit want;
  } const cases[] = {
      {{.format = "money"}, {"money", "INR", "indian", 2}},
      {{.format = "money", .currency = "USD"}, {"money", "USD", "western", 2}},
      {{.agg = "count", .format = "money"}, {"number", "", "indian", 0}},
      {{.agg = "count_distinct", .format = "money", .currency = "USD"},
       {"number", "", "western", 0}},
      {{.format = "percent"}, {"percent", "", "indian", 1}},
      {{.format = "days"}, {"days", "", "indian", 1}},
      {{}, {"number", "", "indian", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measure.format + "/" + c.measure.agg + "/" + c.measure.currency);
    EXPECT_EQ(UnitOf(c.measure, kIndia), c.want);
  }
}

TEST(Unit, JsonLeavesOutEmptyCurrency) {
  // nlohmann::json sorts object keys, so this order does not depend on how the fields are written.
  EXPECT_EQ(nlohmann::json(kIndianNumber).dump(),
            R"({"decimals":0,"kind":"number","style":"indian"})");
  EXPECT_EQ(nlohmann::json(kRupees)["currency"], "INR");
}

// Indian grouping takes the last three digits, then pairs. The smallest int64 has no positive
// counterpart in its type, so negating it before grouping would overflow.
TEST(Grouping, IndianAndWestern) {
  struct Case {
    int64_t n;
    std::string indian, western;
  } const cases[] = {
      {999, "999", "999"},
      {1000, "1,000", "1,000"},
      {100000, "1,00,000", "100,000"},
      {12345678, "1,23,45,678", "12,345,678"},
      {-1234567, "-12,34,567", "-1,234,567"},
      {0, "0", "0"},
      {std::numeric_limits<int64_t>::min(), "-92,23,37,20,36,85,47,75,808",
       "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupIndian(c.n), c.indian) << c.n;
    EXPECT_EQ(GroupWestern(c.n), c.western) << c.n;
  }
}

// Decimals shrink as the value grows, then trailing zeros go: 9.999 becomes 10.00, then 10.
// Trimming must stop at the point, or 99.96 would end as 1. Of the ties, 1234.5 goes up to 1235
// but 0.125 to the even 0.12; 2.675 is stored slightly below its name.
TEST(Sig3, AboutThreeFigures) {
  struct Case {
    double value;
    std::string want;
  } const cases[] = {
      {1234.5, "1235"}, {12.5, "12.5"}, {10.04, "10"}, {99.96, "100"},  {2.5, "2.5"},    {1, "1"},
      {0.1, "0.1"},     {1.05, "1.05"}, {9.999, "10"}, {0.125, "0.12"}, {2.675, "2.67"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sig3(c.value), c.want) << c.value;
}

// The raw value decides whether a decimal is shown: 9.96 is under 10 and gives +10.0%, while 10
// gives +10%. The minus is the typographic sign, not the hyphen that Unit writes.
TEST(Pct, SignedChange) {
  struct Case {
    double value;
    std::string want;
  } const cases[] = {
      {12.5, "+13%"}, {10, "+10%"},    {9.96, "+10.0%"}, {-3.25, "−3.2%"},
      {0, "+0.0%"},   {9.95, "+9.9%"}, {-12.5, "−13%"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pct(c.value), c.want) << c.value;
}

// Text is trimmed and must then be a number to its last character, so "1e3" passes and "1,000"
// does not. A JsonNumber is not trimmed. NaN gives nullopt, like a null cell, and not 0.
TEST(ToFloat, WhichCellsAreNumbers) {
  struct Case {
    Cell cell;
    std::optional<double> want;
  } const cases[] = {
      {Cell{int64_t{42}}, 42.0},
      {Cell{std::string(" 12.5 ")}, 12.5},
      {Cell{std::string("1e3")}, 1000.0},
      {Cell{std::string("-7")}, -7.0},
      {Cell{std::string("1,000")}, std::nullopt},
      {Cell{std::string("12 apples")}, std::nullopt},
      {Cell{std::string("   ")}, std::nullopt},
      {Cell{2.5}, 2.5},
      {Cell{std::nan("")}, std::nullopt},
      {Cell{true}, 1.0},
      {Cell{false}, 0.0},
      {Cell{JsonNumber{"3.25"}}, 3.25},
      {Cell{JsonNumber{" 3"}}, std::nullopt},
      {Cell{std::monostate{}}, std::nullopt},
      {Cell{absl::UnixEpoch()}, std::nullopt},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ToFloat(cases[i].cell), cases[i].want) << "case " << i;
  }
}

TEST(KeyLabel, ByGrain) {
  // A fiscal year from April spans two calendar years, hence FY 2024-25; one from January is named
  // by a single year.
  const Calendar april{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const Calendar january{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  Calendar month_first = april;
  month_first.region.date_display = "mdy";
  const absl::Time march4 =
      absl::FromCivil(absl::CivilSecond(2024, 3, 4, 10, 0, 0), absl::UTCTimeZone());
  // Numeric keys pack their parts: 202403 is year and month, 20241 year and quarter, and weekdays
  // run from 1 for Monday to 7. A key that does not unpack, such as 202413 with its month 13, is
  // shown as it came, and so is text that is no date.
  struct Case {
    Cell key;
    std::string grain;
    const Calendar& calendar;
    std::string want;
  } const cases[] = {
      {Cell{std::monostate{}}, "month", april, "(blank)"},
      {Cell{int64_t{2024}}, "fy", april, "FY 2024-25"},
      {Cell{std::string("2024")}, "fy", january, "FY 2024"},
      {Cell{march4}, "day", april, "4 Mar 2024"},
      {Cell{march4}, "week", april, "Week of 4 Mar 2024"},
      {Cell{march4}, "day", month_first, "Mar 4, 2024"},
      {Cell{std::string("2024-03-04 00:00:00")}, "day", april, "4 Mar 2024"},
      {Cell{std::string("2024-03-04")}, "week", april, "Week of 4 Mar 2024"},
      {Cell{std::string("not a date")}, "day", april, "not a date"},
      {Cell{int64_t{2024}}, "year", april, "2024"},
      {Cell{202403.0}, "month", april, "Mar 2024"},
      {Cell{int64_t{202413}}, "month", april, "202413"},
      {Cell{int64_t{20241}}, "quarter", april, "Q1 FY 2024-25"},
      {Cell{int64_t{20241}}, "quarter", january, "Q1 2024"},
      {Cell{int64_t{1}}, "weekday", april, "Monday"},
      {Cell{7.0}, "weekday", april, "Sunday"},
      {Cell{int64_t{8}}, "weekday", april, "8"},
      {Cell{std::string("   ")}, "", april, "(blank)"},
      {Cell{std::string(" North ")}, "", april, "North"},
      {Cell{12.5}, "", april, "12.5"},
      {Cell{int64_t{-3}}, "", april, "-3"},
      {Cell{true}, "", april, "true"},
      {Cell{march4}, "", april, "4 Mar 2024"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(KeyLabel(cases[i].key, cases[i].grain, cases[i].calendar), cases[i].want)
        << "case " << i;
  }
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// Keys that number the months of the year are shown by the month's name; a number no month
// has stays a number.
TEST(KeyLabel, MonthNumbersByName) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  // A double counts when it is whole: 1.0 is January, while 2.5 stays as written.
  struct Case {
    Cell key;
    std::string want;
  } const cases[] = {
      {Cell{int64_t{8}}, "August"},        {Cell{1.0}, "January"},  {Cell{int64_t{12}}, "December"},
      {Cell{int64_t{13}}, "13"},           {Cell{int64_t{0}}, "0"}, {Cell{2.5}, "2.5"},
      {Cell{std::monostate{}}, "(blank)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyLabel(c.key, kMonthOfYear, calendar), c.want) << c.want;
  }
}

}  // namespace
}  // namespace ks::answer
