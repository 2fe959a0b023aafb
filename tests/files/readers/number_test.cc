#include "files/readers/number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::files::readers {
namespace {

TEST(ParseNumber, WrittenForms) {
  struct Case {
    std::string_view in;
    std::string_view value;  // exact text
  } cases[] = {
      {"1,234.50", "1234.50"},
      {"₹ 1,24,500", "124500"},
      {"12,34,567", "1234567"},
      {"(1,234)", "-1234"},
      {"$-5", "-5"},
      {"+7", "7"},
      {"USD 12.5", "12.5"},
      {"1 234", "1234"},
      {"1_000", "1000"},
      {"1.5e3", "1500"},
      {"\u0661\u0662\u0663", "123"},  // Arabic-Indic digits
      {"5.", "5"},
      {".5", "0.5"},
      {"(-5)", "5"},
      {"Rs. 2,500/-", "2500"},
      {"500 /-", "500"},
      {"1500INR", "1500"},
      {"usd12", "12"},
      {"€1.234", "1.234"},
      // An amount with its currency closing with its scale.
      {"$1.2M", "1200000"},
      {"€850K", "850000"},
      {"USD 2.5bn", "2500000000"},
      {"$ 3 k", "3000"},
      {"-$1.5m", "-1500000"},
      // Accounting parentheses around an amount with its scale, the currency inside or out.
      {"($1.2M)", "-1200000"},
      {"$(850K)", "-850000"},
      {"( £ 2.5bn )", "-2500000000"},
      {"(1,234.50)", "-1234.50"},
      {"1e30", "1000000000000000000000000000000"},
      {"1e-30", "0.000000000000000000000000000001"},
      {"1234567890123456789012345678901", "1234567890123456789012345678901"},
      {"  -0.0  ", "0.0"},
      {"\u00a012\u00a0", "12"},
  };
  for (const Case& c : cases) {
    auto d = ParseNumber(c.in);
    ASSERT_TRUE(d.has_value()) << c.in;
    EXPECT_EQ(d->Text(), c.value) << c.in;
  }
}

TEST(ParseNumber, Refusals) {
  for (std::string_view in : {"",
                              "-",
                              ".",
                              "12,5",
                              "1,2345",
                              "0,123",
                              "1,234,56",
                              "1,234.5,6",
                              "12%",
                              "1e",
                              "1e31",
                              "1e-31",
                              "12345678901234567890123456789012",
                              "1\u00a0234",
                              "abc",
                              "EURO 5",
                              "12M",
                              "(12M)",
                              "($1.2M",
                              "$5km",
                              "$M",
                              "1e1099511627777",
                              "1..2",
                              "--5",
                              "()"}) {
    EXPECT_FALSE(ParseNumber(in).has_value()) << in;
  }
}

TEST(ParseNumber, CoefficientAndExponent) {
  auto d = ParseNumber("1.5e3");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->CoefficientText(), "15");
  EXPECT_EQ(d->Exponent(), 2);
  // A long fraction keeps every digit exactly.
  std::string long_fraction = "0." + std::string(40, '1');
  auto big = ParseNumber(long_fraction);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->CoefficientText(), std::string(40, '1'));
  EXPECT_FALSE(big->IsWhole());
  EXPECT_DOUBLE_EQ(Float(*big), 0.1111111111111111);
  std::string too_many = "0." + std::string(4301, '1');
  EXPECT_FALSE(ParseNumber(too_many));
}

TEST(Decimal, WholeBigintAndFloat) {
  struct Case {
    std::string_view in;
    bool whole;
    bool fits;
    double value;
  } cases[] = {
      {"1.0", true, true, 1.0},
      {"2.00", true, true, 2.0},
      {"1.5", false, true, 1.5},
      {"9223372036854775807", true, true, 9223372036854775807.0},
      {"9223372036854775808", true, false, 9223372036854775808.0},
      {"-9223372036854775808", true, false, -9223372036854775808.0},
      {"9223372036854775807.9", false, true, 9223372036854775807.9},
      {"1.5e3", true, true, 1500.0},
      {"0.1", false, true, 0.1},
      {"0", true, true, 0.0},
  };
  for (const Case& c : cases) {
    auto d = ParseNumber(c.in);
    ASSERT_TRUE(d) << c.in;
    EXPECT_EQ(d->IsWhole(), c.whole) << c.in;
    EXPECT_EQ(FitsBigint(*d), c.fits) << c.in;
    EXPECT_EQ(Float(*d), c.value) << c.in;
  }
}

TEST(WrittenCurrency, SignsAndCodes) {
  struct Case {
    std::string_view in;
    std::string_view code;
  } cases[] = {
      {"\u00a31,200", "GBP"},
      {"\u20ac3.400,50", "EUR"},
      {"(\u00a3 1.2M)", "GBP"},
      {"12 EUR", "EUR"},
      {"gbp 5", "GBP"},
      {"\u20b9 1,24,500", "INR"},
      {"Rs. 2,500/-", "INR"},
      {"500 /-", "INR"},
      {"USD 12.5", "USD"},
      // Dollars and yen are the currencies of several countries; the sign alone names none.
      {"$1.2M", ""},
      {"\u00a5300", ""},
      {"1,234", ""},
      {"EURO 5", ""},
      // Two currencies in one cell name neither.
      {"\u00a35 (\u20ac6)", ""},
      {"\u00a35 EUR", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WrittenCurrency(c.in), c.code) << c.in;
}

TEST(StripCurrency, Forms) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"₹1,500", "1,500"},     {"Rs. 2,500/-", "2,500"}, {"rs 40", "40"}, {"Rs40", "Rs40"},
      {"INR 1,500", " 1,500"}, {"1500INR", "1500"},      {"usd12", "12"}, {"EURO 5", "EURO 5"},
      {"500 /-", "500"},       {" $5 ", " 5 "},          {"ab", "ab"},    {"GBP", "GBP"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripCurrency(c.in), c.want) << c.in;
}

TEST(ClassifySeparators, Classes) {
  struct Case {
    std::string_view in;
    SeparatorClass want;
  } cases[] = {
      {"abc", kNotNumber},
      {"12.", kNotNumber},
      {",5", kNotNumber},
      {"1,234,56", kNotNumber},
      {"%", kNotNumber},
      {"(", kNotNumber},
      {"1234", kNoSeparator},
      {"(1234)", kNoSeparator},
      {"-12%", kNoSeparator},
      {"1,5", kCommaDecimal},
      {"0,123", kCommaDecimal},
      {"1234,567", kCommaDecimal},
      {"1.234.567", kCommaDecimal},
      {"1.234,56", kCommaDecimal},
      {"1 234,5", kCommaDecimal},
      {"1.5", kPointDecimal},
      {".5", kPointDecimal},
      {"0.123", kPointDecimal},
      {"1234.567", kPointDecimal},
      {"1,234,567", kPointDecimal},
      {"1,234.56", kPointDecimal},
      {"1,234", kAmbiguousComma},
      {"12,345", kAmbiguousComma},
      {"123,456", kAmbiguousComma},
      {"1.234", kAmbiguousPoint},
      {"12.345", kAmbiguousPoint},
      {"123.456", kAmbiguousPoint},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifySeparators(c.in), c.want) << c.in;
}

// Trailing white space that trimming removes changes no class: the short
// ASCII cells take a quicker path than the others, to the same answer.
TEST(ClassifySeparators, QuickAndFullReadingsAgree) {
  for (std::string_view in :
       {"1/-", "1,5/-", "1.234 /-", "(12)/-", "Rs. 1,5", "usd 1,234", "1,5 INR", "12%"}) {
    EXPECT_EQ(ClassifySeparators(in), ClassifySeparators(std::string(in) + "\u3000")) << in;
  }
  // A "/-" suffix followed by a tab or a no-break space is still stripped.
  EXPECT_EQ(ClassifySeparators("Rs. 1,24,500/-\t"), kPointDecimal);
  EXPECT_EQ(ClassifySeparators("12,5/-\u00a0"), kCommaDecimal);
}

core::DecimalDecision Decide(std::vector<std::string_view> values, bool semicolon,
                             bool workbook = false) {
  return DecideDecimals(values, semicolon, workbook);
}

TEST(DecideDecimals, Conventions) {
  auto comma = Decide({"1,5", "2,25", "3"}, false);
  EXPECT_EQ(comma.convention, "comma");
  EXPECT_EQ(comma.comma, 2);
  EXPECT_EQ(comma.comma_example, "1,5");
  EXPECT_EQ(Decide({"1,234", "2,5"}, false).convention, "mixed");
  EXPECT_EQ(Decide({"1,234", "2,5"}, true).convention, "comma");
  auto ambiguous = Decide({"1,234", "5,678"}, true);
  EXPECT_EQ(ambiguous.convention, "ambiguous");
  EXPECT_EQ(ambiguous.ambiguous, 2);
  auto undecided = Decide({"1,234", "5,678"}, false);
  EXPECT_EQ(undecided.convention, "");
  EXPECT_EQ(undecided.ambiguous, 2);
  EXPECT_EQ(Decide({"1.5", "2,5"}, false).convention, "mixed");
  auto too_few = Decide({"1,5", "2,5", "x", "y", "z"}, false);
  EXPECT_EQ(too_few.convention, "");
  EXPECT_EQ(too_few.comma, 0);
  auto workbook = Decide({"1.234", "1.5"}, false, true);
  EXPECT_EQ(workbook.convention, "");
  EXPECT_EQ(workbook.point + workbook.ambiguous + workbook.comma, 0);
}

TEST(ToDecimalPoint, Rewrites) {
  EXPECT_EQ(ToDecimalPoint("1.234,56", false), "1234.56");
  EXPECT_EQ(ToDecimalPoint("1,234", false), "1.234");
  EXPECT_EQ(ToDecimalPoint("1.234.567", false), "1234567");
  EXPECT_EQ(ToDecimalPoint("1,234.56", false), "1,234.56");
  EXPECT_EQ(ToDecimalPoint("1.234", false), "1234");
  EXPECT_EQ(ToDecimalPoint("1.234", true), "1.234");
  EXPECT_EQ(ToDecimalPoint("Rs. 1,5", false), "Rs 1.5");
  auto d = ParseNumber(ToDecimalPoint("Rs. 1,5", false));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Text(), "1.5");
}

TEST(ParseBool, Words) {
  EXPECT_EQ(ParseBool(" YES "), true);
  EXPECT_EQ(ParseBool("N"), false);
  EXPECT_EQ(ParseBool("2"), std::nullopt);
  EXPECT_EQ(ParseBool("on"), std::nullopt);
}

TEST(DigitValue, Scripts) {
  EXPECT_EQ(DigitValue(U'7'), 7);
  EXPECT_EQ(DigitValue(U'\u0669'), 9);  // Arabic-Indic nine
  EXPECT_EQ(DigitValue(U'\u096A'), 4);  // Devanagari four
  EXPECT_EQ(DigitValue(U'\uFF10'), 0);  // full-width zero
  EXPECT_EQ(DigitValue(U'a'), -1);
  EXPECT_EQ(DigitValue(U'\u00B2'), -1);  // superscript two is not Nd
}

TEST(ReadDecimal, StrictLoaderReading) {
  struct Case {
    std::string_view in;
    std::optional<std::string_view> want;  // exact text
  } cases[] = {
      {" 42 ", "42"},
      {"1.50", "1.50"},
      {"1e3", "1000"},
      {"1_000", "1000"},
      {"-7", "-7"},
      {"4 2", std::nullopt},
      {"(5)", std::nullopt},
      {"1,000", std::nullopt},
      {"Rs.500", std::nullopt},
      {"500/-", std::nullopt},
      {"USD5", std::nullopt},
      {"\u20B95", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto d = ReadDecimal(c.in);
    ASSERT_EQ(d.has_value(), c.want.has_value()) << c.in;
    if (d) {
      EXPECT_EQ(d->Text(), *c.want) << c.in;
    }
  }
}

}  // namespace
}  // namespace ks::files::readers
