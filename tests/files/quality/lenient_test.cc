#include "files/quality/lenient.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>

namespace ks::files::quality {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(LooseFloat, OneSignAsciiOnly) {
  struct Case {
    std::string_view in;
    std::optional<double> want;
  } cases[] = {
      {"1.5e3", 1500.0},      {"+7", 7.0},
      {"-INF", -kInf},        {"1e999", kInf},
      {"1e-999", 0.0},        {"", std::nullopt},
      {" 1", std::nullopt},   {"1_0", std::nullopt},
      {"--1", std::nullopt},  {"\u0661", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LooseFloat(c.in), c.want) << c.in;
  EXPECT_TRUE(std::isnan(*LooseFloat("NaN")));
}

TEST(Numbers, FirstReadingAndExactSecondTry) {
  std::vector<std::string_view> cells = {"1,234.50",
                                         "(1,234.50)",
                                         "₹ 1,23,456",
                                         "1.5e3",
                                         "+7",
                                         "inf",
                                         "nan",
                                         "1e30",
                                         "12,5",
                                         "abc",
                                         "1000000000000000000000000000000"};
  const Mask all(cells.size(), true);
  const Floats f = Numbers(cells, all);
  struct Want {
    bool ok;
    double v;
  } want[] = {{true, 1234.5}, {true, -1234.5}, {true, 123456.0}, {true, 1500.0},
              {true, 7.0},    {false, 0},      {false, 0},       {true, 1e30},
              {false, 0},     {false, 0},      {true, 1e30}};
  for (size_t row = 0; row < cells.size(); ++row) {
    EXPECT_EQ(f.ok[row], want[row].ok) << cells[row];
    EXPECT_EQ(f.v[row], want[row].v) << cells[row];
  }
  // Without the retry flag the 10^30 limit of the first reading holds.
  const Floats no_retry = Numbers(cells, Mask(cells.size(), false));
  EXPECT_FALSE(no_retry.ok[7]);
  EXPECT_FALSE(no_retry.ok[10]);
}

// A space or a no-break space groups digits; a line break, a tab or another
// space inside parts values, so such a cell is no number.
TEST(Numbers, OnlySpacesGroupDigits) {
  struct Case {
    std::string_view in;
    std::optional<double> want;
  } cases[] = {
      {"1 234", 1234.0},
      {"1\u00a0234", 1234.0},
      {"\n1234\r\n", 1234.0},
      {" 7\t", 7.0},
      {"1720\n1728", std::nullopt},
      {"1720\r\n1728", std::nullopt},
      {"7\t000", std::nullopt},
      {"1\u2009234", std::nullopt},
      {"1\u2028234", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string_view cell[] = {c.in};
    const Floats f = Numbers(cell, Mask(1, true));
    EXPECT_EQ(f.ok[0], c.want.has_value()) << c.in;
    if (c.want) EXPECT_EQ(f.v[0], *c.want) << c.in;
  }
}

TEST(Dates, FormatsMonthOnlyAndOrderEvidence) {
  std::vector<std::string_view> cells = {"2024-03-05", "25/12/2024",   "12/25/2024", "03/04/2024",
                                         "Mar-2024",   "January 2024", "31/04/2024", "29/02/2023",
                                         "hello",      "01/01/0999"};
  const DateColumn d = Dates(cells, Mask(cells.size(), false));
  struct Want {
    bool ok;
    core::Date date;
  } want[] = {{true, {2024, 3, 5}},
              {true, {2024, 12, 25}},
              {true, {2024, 12, 25}},
              {true, {2024, 4, 3}},
              {true, {2024, 3, 1}},
              {true, {2024, 1, 1}},
              {false, {}},
              {false, {}},
              {false, {}},
              {false, {}}};
  for (size_t row = 0; row < cells.size(); ++row) {
    EXPECT_EQ(d.dates.ok[row], want[row].ok) << cells[row];
    if (want[row].ok) {
      EXPECT_EQ(d.dates.v[row], want[row].date) << cells[row];
    }
  }
  EXPECT_EQ(d.order.day_first_only, 1);
  EXPECT_TRUE(d.order.day_first_mask[1]);
  EXPECT_EQ(d.order.month_first_only, 1);
  EXPECT_TRUE(d.order.month_first_mask[2]);
  EXPECT_EQ(d.order.either, 1);
  EXPECT_TRUE(d.order.either_mask[3]);
  EXPECT_EQ(d.order.month_only, 2);
}

// Texts are read once each, but every row counts.
TEST(Dates, RepeatedTextsCountPerRow) {
  std::vector<std::string_view> cells = {"25/12/2024", "Mar-2024", "25/12/2024",
                                         "x",          "Mar-2024", "25/12/2024"};
  const DateColumn d = Dates(cells, Mask(cells.size(), true));
  EXPECT_EQ(d.order.day_first_only, 3);
  EXPECT_EQ(d.order.month_only, 2);
  for (size_t row : {0, 2, 5}) EXPECT_EQ(d.dates.v[row], (core::Date{2024, 12, 25}));
  EXPECT_FALSE(d.dates.ok[3]);
}

TEST(DistinctOf, TextsInFirstOrderAndOneIndexPerRow) {
  const std::vector<std::string_view> cells = {"b", "a", "b", "", "a", "c"};
  const DistinctCells d = DistinctOf(cells);
  EXPECT_EQ(d.texts, (std::vector<std::string_view>{"b", "a", "", "c"}));
  EXPECT_EQ(d.of_row, (std::vector<uint32_t>{0, 1, 0, 2, 1, 3}));
  EXPECT_TRUE(DistinctOf({}).texts.empty());
}

// Equal texts in different places are one text, however many distinct texts the index holds
// as it grows.
TEST(DistinctOf, ManyTextsFromSeparateCopies) {
  std::vector<std::string> first, again;
  for (int i = 0; i < 50000; ++i) first.push_back(std::to_string(i * 7));
  for (int i = 49999; i >= 0; i -= 3) again.push_back(std::to_string(i * 7));
  std::vector<std::string_view> cells(first.begin(), first.end());
  cells.insert(cells.end(), again.begin(), again.end());
  const DistinctCells d = DistinctOf(cells);
  ASSERT_EQ(d.texts.size(), first.size());
  for (size_t row = 0; row < cells.size(); ++row) {
    ASSERT_EQ(d.texts[d.of_row[row]], cells[row]) << row;
  }
  EXPECT_EQ(d.of_row[first.size()], 49999u);
  EXPECT_EQ(d.texts[1].data(), first[1].data());  // the first appearance is kept
}

TEST(Dates, TwoDigitYearPivot) {
  std::vector<std::string_view> cells = {"01/02/69", "01/02/70"};
  const DateColumn d = Dates(cells, Mask(2, true));
  EXPECT_EQ(d.dates.v[0].y, 2069);
  EXPECT_EQ(d.dates.v[1].y, 1970);
}

TEST(Dates, YearFirstReadingsDroppedWhenYearsSpread) {
  std::vector<std::string_view> five = {"01-Jan", "15-Feb", "28-Mar", "10-Apr", "05-May"};
  const DateColumn spread = Dates(five, Mask(5, true));
  for (size_t row = 0; row < five.size(); ++row) EXPECT_FALSE(spread.dates.ok[row]) << five[row];
  EXPECT_EQ(spread.order.month_only, 0);
  std::vector<std::string_view> four = {"01-Jan", "15-Feb", "28-Mar", "10-Apr"};
  const DateColumn kept = Dates(four, Mask(4, true));
  for (size_t row = 0; row < four.size(); ++row) EXPECT_TRUE(kept.dates.ok[row]) << four[row];
  EXPECT_EQ(kept.order.month_only, 4);
}

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

// The straightforward statement of the block order, to check against.
double ReferenceSum(const std::vector<double>& v) {
  const size_t head = v.size() % 128;
  double running = -0.0;
  for (size_t i = 0; i < head; ++i) running += v[i];
  std::function<double(size_t, size_t)> pair = [&](size_t begin, size_t blocks) -> double {
    if (blocks > 1)
      return pair(begin, blocks / 2) + pair(begin + (blocks / 2) * 128, blocks - blocks / 2);
    double s[16];
    for (double& x : s) x = -0.0;
    for (size_t i = 0; i < 128; ++i) s[i % 16] += v[begin + i];
    for (int j = 0; j < 8; ++j) s[j] += s[j + 8];
    for (int j = 0; j < 4; ++j) s[j] += s[j + 4];
    for (int j = 0; j < 2; ++j) s[j] += s[j + 2];
    s[0] += s[1];
    return s[0];
  };
  const size_t blocks = (v.size() - head) / 128;
  return (blocks > 0 ? pair(head, blocks) : 0.0) + running;
}

TEST(FloatSum, BitExactBlockOrder) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> dist(-1e6, 1e6);
  for (size_t n : {0u, 1u, 127u, 128u, 129u, 256u, 300u, 1000u, 4096u, 5000u}) {
    std::vector<double> v(n);
    for (double& x : v) x = dist(rng);
    EXPECT_EQ(Bits(FloatSum(v)), Bits(ReferenceSum(v))) << n;
  }
  EXPECT_EQ(Bits(FloatSum({})), Bits(0.0));  // +0.0, not -0.0
  // 129 values: the first alone, the other 128 pairwise.
  std::vector<double> v(129, 0.1);
  v[0] = 1e16;
  EXPECT_EQ(Bits(FloatSum(v)), Bits(ReferenceSum(v)));
}

TEST(FloatSum, FlagsAndMean) {
  const std::vector<double> v = {1.0, 100.0, 3.0};
  const Mask flags = {true, false, true};
  EXPECT_EQ(FloatSum(v, &flags), 4.0);
  EXPECT_EQ(FloatMean(v, &flags), 2.0);
  EXPECT_EQ(FloatMean(v), 104.0 / 3);
  EXPECT_EQ(FloatMean({}), std::nullopt);
  const Mask none(3, false);
  EXPECT_EQ(FloatMean(v, &none), std::nullopt);
}

}  // namespace
}  // namespace ks::files::quality
