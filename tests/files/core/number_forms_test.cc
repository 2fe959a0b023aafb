/*
 * Pins down the exact text that numbers, strings and JSON values turn into, and which texts are
 * read back as numbers. Most tests are tables of input and expected result, since the edge cases
 * are the contract here. NaN results are checked with isnan, as NaN never equals itself and would
 * fail a plain comparison.
 */
#include "files/core/number_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "files/core/text_forms.h"

namespace ks::files::core {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// 0.125 is stored exactly, so it is a true tie and goes to the even 0.12. 2.675 and 1.005 are
// stored slightly below their written values, so they are no ties and round down to 2.67 and 1.0.
TEST(RoundHalfEven, TiesGoToEvenOnTheStoredValue) {
  struct Case {
    double x;
    int places;
    double want;
  } cases[] = {
      {2.5, 0, 2.0},    {3.5, 0, 4.0},   {0.125, 2, 0.12}, {0.375, 2, 0.38},
      {2.675, 2, 2.67}, {1.005, 2, 1.0}, {-2.5, 0, -2.0},  {12.345678, 1, 12.3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoundHalfEven(c.places, c.x), c.want) << c.x << " " << c.places;
  EXPECT_TRUE(std::isnan(RoundHalfEven(2, kNan)));
  EXPECT_EQ(RoundHalfEven(2, -kInf), -kInf);
}

TEST(RoundTripFloat, ShortestFormAndExponentSwitch) {
  struct Case {
    double x;
    std::string_view want;
  } cases[] = {
      {2.0, "2.0"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1.234e-7, "1.234e-07"},
      {1e100, "1e+100"},
      {-0.0, "-0.0"},
      {12345678901234567890.0, "1.2345678901234567e+19"},
      {5e-324, "5e-324"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNan, "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTripFloat(c.x), c.want) << c.want;
}

// Rounding to six digits happens before the notation is chosen: 999999.5 rounds up to a
// seven-digit number and so prints as 1e+06. 99999.95 is stored slightly below that value and
// gives 99999.9. Unlike RoundTripFloat, whole numbers get no ".0".
TEST(FormatG, SixSignificantDigits) {
  struct Case {
    double x;
    std::string_view want;
  } cases[] = {
      {0.1, "0.1"},
      {2.5, "2.5"},
      {100.0, "100"},
      {123456.0, "123456"},
      {1234567.0, "1.23457e+06"},
      {999999.5, "1e+06"},
      {99999.95, "99999.9"},
      {0.0001, "0.0001"},
      {0.00001234, "1.234e-05"},
      {-0.0, "-0"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNan, "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatG(c.x), c.want) << c.want;
}

// Commas must go in after rounding, because rounding can add a digit: 999.999 at two places
// becomes 1000.00 and then 1,000.00. Ties go to even (1234.5 gives 1,234 but 1235.5 gives 1,236),
// and a negative value that rounds to zero keeps its sign.
TEST(CommaForms, GroupsAndRegroupsAfterRounding) {
  EXPECT_EQ(Group("123"), "123");
  EXPECT_EQ(Group("1234567"), "1,234,567");
  struct Case {
    int places;
    double x;
    std::string_view want;
  } cases[] = {
      {2, 1234567.891, "1,234,567.89"},
      {2, 999.999, "1,000.00"},
      {0, 1234.5, "1,234"},
      {0, 1235.5, "1,236"},
      {2, -0.001, "-0.00"},
      {2, kNan, "nan"},
      {0, -1e21, "-1,000,000,000,000,000,000,000"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommaFloat(c.places, c.x), c.want) << c.want;
}

TEST(ReprText, QuoteChoiceAndEscapes) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"abc", "'abc'"},
      {"", "''"},
      {"it's", "\"it's\""},
      {"say \"x\"", "'say \"x\"'"},
      {"it's \"x\"", "'it\\'s \"x\"'"},
      {"a\tb", "'a\\tb'"},
      {"\\", "'\\\\'"},
      {std::string_view("\0", 1), "'\\x00'"},
      {"\x7f", "'\\x7f'"},
      {"\u00A0", "'\\xa0'"},
      {"é", "'é'"},
      {"\u200B", "'\\u200b'"},
      {"\u2028", "'\\u2028'"},
      {"\uE000", "'\\ue000'"},
      {"\U000F0000", "'\\U000f0000'"},
      {"\U0001F600", "'\U0001F600'"},
      {"\xFF", "'\uFFFD'"},  // an invalid byte reads as U+FFFD, a printable symbol
  };
  for (const Case& c : cases) EXPECT_EQ(ReprText(c.in), c.want) << c.in;
}

// A string stands bare at the top level but is quoted inside an array. Floats with a whole value
// lose their fraction, so 2.0 reads as 2 and -0.0 as 0, and 1e20 is written out in full.
TEST(ValueText, EveryKind) {
  using nlohmann::json;
  struct Case {
    json value;
    std::string_view want;
  } cases[] = {
      {nullptr, "None"},
      {true, "True"},
      {false, "False"},
      {-42, "-42"},
      {json(uint64_t{18446744073709551615u}), "18446744073709551615"},
      {2.0, "2"},
      {-0.0, "0"},
      {2.5, "2.5"},
      {1e-7, "1e-07"},
      {1e20, "100000000000000000000"},
      {kInf, "inf"},
      {"text", "text"},
      {json::array({"a", 1, nullptr, 2.0}), "['a', 1, None, 2]"},
      {json::array({json::array({"it's"})}), "[[\"it's\"]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueText(c.value), c.want) << c.want;
  EXPECT_EQ(ValueText(nlohmann::ordered_json(3.0)), "3");
  // ItemText writes a lone string the way it appears inside an array, with quotes.
  EXPECT_EQ(ItemText(json("x")), "'x'");
  EXPECT_EQ(ItemText(json(1.5)), "1.5");
}

TEST(IntString, ExactDigitsOfLargeIntegralFloats) {
  EXPECT_EQ(IntString(1e20), "100000000000000000000");
  EXPECT_EQ(IntString(-123.0), "-123");
  const std::string big = IntString(1e300);
  // A 1 followed by 300 more digits makes 301.
  EXPECT_EQ(big.size(), 301u);
  EXPECT_NE(big.substr(1), std::string(300, '0'));  // the exact value, not a 1 and zeros
  EXPECT_EQ(big.substr(0, 17), "10000000000000000");
}

// Spaces around the number are dropped, but an underscore must stand between two digits. Digits of
// other scripts are read, yet the Unicode minus sign U+2212 is refused. Values out of range do not
// fail: 1e400 gives infinity and 1e-400 gives zero.
TEST(TextFloat, StrictReading) {
  struct Case {
    std::string_view in;
    std::optional<double> want;
  } cases[] = {
      {"  12.5 ", 12.5},
      {"1_000", 1000.0},
      {"1__000", std::nullopt},
      {"_1", std::nullopt},
      {"1_", std::nullopt},
      {"1_.5", std::nullopt},
      {"\u0661\u0662\u0663", 123.0},
      {"1E5", 100000.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"-Infinity", -kInf},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"1,000", std::nullopt},
      {"1 000", std::nullopt},
      {"0x10", std::nullopt},
      {"\u22125", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFloat(c.in), c.want) << c.in;
  const auto nan = TextFloat("+nan");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

// Signs and spaces are not part of this syntax. A digit is needed on at least one side of the
// point, and another after the exponent mark and its sign.
TEST(FloatSyntax, Table) {
  struct Case {
    std::string_view in;
    bool want;
  } cases[] = {
      {"5", true},   {"5.", true},  {".5", true},  {"1e5", true},  {"1.5E-3", true}, {".", false},
      {"e5", false}, {"1e", false}, {"+5", false}, {"1e+", false}, {" 5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatSyntax(c.in), c.want) << c.in;
}

TEST(UpperText, FullMappingWithoutLanguageRules) {
  EXPECT_EQ(UpperText("straße"), "STRASSE");
  EXPECT_EQ(UpperText("abc-1"), "ABC-1");
  EXPECT_EQ(UpperText("istanbul"), "ISTANBUL");
  EXPECT_EQ(UpperText("οδος"), "ΟΔΟΣ");
}

// A symbol above U+FFFF is written as a surrogate pair. For U+1F600, taking away 0x10000 leaves
// 0xF600, whose upper ten bits give d83d and lower ten de00. The lone lead byte C3 becomes U+FFFD.
TEST(WriteStringJson, EscapesEverythingOutsidePrintableAscii) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"café", "\"caf\\u00e9\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {"\x01\x7f", "\"\\u0001\\u007f\""},
      {"\U0001F600", "\"\\ud83d\\ude00\""},
      {"\xC3", "\"\\ufffd\""},
  };
  for (const Case& c : cases) {
    std::string out;
    WriteStringJson(out, c.in);
    EXPECT_EQ(out, c.want) << c.in;
  }
}

TEST(DigitVal, AnyScript) {
  EXPECT_EQ(DigitVal('7'), 7);
  EXPECT_EQ(DigitVal(0x663), 3);  // Arabic-Indic three
  EXPECT_EQ(DigitVal(0x96F), 9);  // Devanagari nine
  EXPECT_EQ(DigitVal('a'), -1);
  EXPECT_EQ(DigitVal(0x2163), -1);  // Roman numeral four is no decimal digit
}

// Underscores, other scripts and overflow are read as in TextFloat. Thousands commas, currency
// signs and hex forms are refused, and so is a signed "-nan", although "NaN" is read.
TEST(ReadFloat, LoaderReading) {
  struct Case {
    std::string_view in;
    std::optional<double> want;
  } cases[] = {
      {"1_000.5", 1000.5},    {" \u0663.5 ", 3.5},     {"1e400", kInf},
      {"-inf", -kInf},        {"1,000", std::nullopt}, {"$5", std::nullopt},
      {"0x10", std::nullopt}, {"_1", std::nullopt},    {"1__0", std::nullopt},
      {"-nan", std::nullopt}, {"1p3", std::nullopt},   {"--1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFloat(c.in), c.want) << c.in;
  ASSERT_TRUE(ReadFloat("NaN").has_value());
  EXPECT_TRUE(std::isnan(*ReadFloat("NaN")));
}

// Eighteen digits are accepted and nineteen refused, even though 1234567890123456789 would fit in
// an int64_t.
TEST(PlainInt, Table) {
  struct Case {
    std::string_view in;
    std::optional<int64_t> want;
  } cases[] = {
      {"+5", 5},
      {"-42", -42},
      {"123456789012345678", 123456789012345678},
      {"-", std::nullopt},
      {"1234567890123456789", std::nullopt},
      {" 5", std::nullopt},
      {"", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainInt(c.in), c.want) << c.in;
  EXPECT_EQ(Commas("1234567"), "1,234,567");
  // The minus sign is not counted as a digit when the groups of three are formed.
  EXPECT_EQ(Commas("-1234"), "-1,234");
  EXPECT_EQ(Commas("123"), "123");
}

// 9007199254740991 is 2^53 - 1, the last value written as an integer. From 2^53 on the text takes
// the float form with ".0" or an exponent, whereas ValueText writes 1e20 in full.
TEST(LoadValueText, IntegersOnlyBelowTwoTo53) {
  using nlohmann::json;
  EXPECT_EQ(LoadValueText(json(3.0)), "3");
  EXPECT_EQ(LoadValueText(json(-0.0)), "0");
  EXPECT_EQ(LoadValueText(json(9007199254740991.0)), "9007199254740991");
  EXPECT_EQ(LoadValueText(json(9007199254740992.0)), "9007199254740992.0");
  EXPECT_EQ(LoadValueText(json(1e16)), "1e+16");
  EXPECT_EQ(LoadValueText(json::array({"a", 1.0, nullptr, true})), "['a', 1, None, True]");
  // Nulls are dropped, so the result can be shorter than the array; a value that is no array gives
  // an empty list.
  EXPECT_EQ(Strs(json::array({"a", nullptr, 2.5, 3})), (std::vector<std::string>{"a", "2.5", "3"}));
  EXPECT_TRUE(Strs(json("x")).empty());
}

// Separators are followed by one space, and NaN and -Infinity are written as bare words, which
// strict JSON does not allow. Key "a" comes first here because nlohmann::json keeps its keys
// sorted.
TEST(WriteValueJson, FixedForm) {
  using nlohmann::json;
  struct Case {
    json value;
    std::string_view want;
  } cases[] = {
      {nullptr, "null"},
      {json::object({{"b", 1}, {"a", "café"}}), R"({"a": "caf\u00e9", "b": 1})"},
      {json::array({1.0, 1e16, true, "x"}), R"([1.0, 1e+16, true, "x"])"},
      {json(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {json(-kInf), "-Infinity"},
      {json::object(), "{}"},
  };
  for (const Case& c : cases) {
    std::string out;
    WriteValueJson(out, c.value);
    EXPECT_EQ(out, c.want);
  }
  // ordered_json keeps insertion order, so "b" stays ahead of "a".
  nlohmann::ordered_json ordered = {{"b", 1}, {"a", 2}};
  std::string out;
  WriteValueJson(out, ordered);
  EXPECT_EQ(out, R"({"b": 1, "a": 2})");
}

}  // namespace
}  // namespace ks::files::core
