/*
 * Fixes the results of helpers that give RE2 patterns, text handling and value formatting the
 * manner of Python. The tests are independent and mostly run tables of input and expected output.
 * One rule runs through several of them: an invalid UTF-8 byte counts as the single character
 * U+FFFD, which is not a word character, so word tests, upper-casing, quoting and decoding agree
 * on broken text.
 */
#include "files/ask/pycompat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ks::files::ask {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// RE2's own \d and \w cover ASCII only, so they are spelled out as Unicode classes; inside
// brackets just the members are inserted, without a second pair. \B is turned into a word end: one
// non-word character or the end of the text. RE2 has no lookahead, so that character becomes part
// of the match. A ] right after [ or [^ is a member and must not be taken for the end of the
// class.
TEST(PyRe, RewritesUnicodeClassesAndWordEnd) {
  struct Case {
    std::string_view pattern;
    std::string_view want;
  } cases[] = {
      {R"(\d)", R"([\p{Nd}])"},
      {R"([\d])", R"([\p{Nd}])"},
      {R"(\w+)", R"([\pL\pN_]+)"},
      {R"([^\w]+)", R"([^\pL\pN_]+)"},
      {R"(x\B)", R"(x(?:[^\pL\pN_]|\z))"},
      {R"([\B])", R"([\B])"},         // \B inside a class is kept
      {R"(\bx)", R"(\bx)"},           // the engine's own word boundary is kept
      {R"([]\w])", R"([]\pL\pN_])"},  // leading ] is a member
      {R"([^]\w]\w)", R"([^]\pL\pN_][\pL\pN_])"},
      {R"(a\)", R"(a\)"},  // trailing backslash copied
  };
  for (const auto& c : cases) EXPECT_EQ(PyRePattern(c.pattern), c.want) << c.pattern;
}

TEST(PyRe, CompiledPatternsMatchAsIntended) {
  // The word end accepts the space in "select x" and the end of "SELECT", but not a following
  // letter or underscore.
  auto select = PyRe(R"(\A(?i:SELECT)\B)");
  EXPECT_TRUE(RE2::PartialMatch("select x", *select));
  EXPECT_TRUE(RE2::PartialMatch("SELECT", *select));
  EXPECT_FALSE(RE2::PartialMatch("selectx", *select));
  EXPECT_FALSE(RE2::PartialMatch("select_", *select));
  auto space = PyRe(R"(\A[\s\-_/]+\z)");
  EXPECT_TRUE(RE2::PartialMatch("\u00a0-_/\u3000\x1c", *space));
  EXPECT_FALSE(RE2::PartialMatch("\u200b", *space));  // zero-width space is not white space
  auto digits = PyRe(R"(\A\d+\z)");
  // The text is the Arabic-Indic digits four and two, which a plain RE2 \d would not match.
  EXPECT_TRUE(RE2::PartialMatch("\u0664\u0662", *digits));
}

TEST(PyText, WordAndSpaceClasses) {
  EXPECT_TRUE(IsWord('_'));
  EXPECT_TRUE(IsWord(U'é'));
  EXPECT_TRUE(IsWord(U'\u0663'));  // Arabic-Indic three (Nd)
  EXPECT_TRUE(IsWord(U'\u2167'));  // Roman numeral eight (Nl)
  EXPECT_FALSE(IsWord('$'));
  EXPECT_FALSE(IsWord(0xFFFD));
  EXPECT_TRUE(IsSpace(0x1F));
  EXPECT_TRUE(IsSpace(0x3000));
  EXPECT_FALSE(IsSpace(0x200B));
  // Positions are byte offsets. WordBefore looks at the character that ends there and WordAt at
  // the one that starts there, so both are false where no such character exists.
  EXPECT_TRUE(WordBefore("ab", 2));
  EXPECT_FALSE(WordBefore("ab", 0));
  EXPECT_FALSE(WordAt("ab", 2));
  EXPECT_FALSE(WordBefore("a\xff", 2));  // an invalid byte is U+FFFD
}

TEST(PyText, HasWord) {
  // The first hit, inside "selected", is followed by a letter, so the search has to go on to the
  // second.
  EXPECT_TRUE(HasWord("selected, select x", "select"));
  EXPECT_FALSE(HasWord("selected preselect", "select"));
  EXPECT_TRUE(HasWord("SET", "SET"));
  EXPECT_FALSE(HasWord("OFFSET 5", "SET"));
  EXPECT_FALSE(HasWord("CREATED_AT", "CREATE"));
}

// The pattern is anchored with \A and tried at word starts. In "fork or" the match is at byte 5;
// in "fork_or" the same letters follow an underscore, which is a word character, so nothing is
// found.
TEST(PyText, SearchLeadBTriesOnlyWordStarts) {
  auto re = PyRe(R"(\A(?i:AND|OR)\B)");
  auto m = SearchLeadB(*re, "fork or", 0);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->begin, 5u);
  EXPECT_FALSE(SearchLeadB(*re, "fork_or", 0).has_value());
  auto groups = PyRe(R"(\A(a)|(b))");
  auto g = SearchLeadB(*groups, "x b", 0);
  ASSERT_TRUE(g.has_value());
  // Index 0 is the first capture group, not the whole match, and a group that took no part stays
  // empty. Offsets are half-open and count from the start of the full text: b is at 2 to 3.
  EXPECT_FALSE(g->groups[0].has_value());
  EXPECT_EQ(g->groups[1], std::make_pair(size_t{2}, size_t{3}));
}

TEST(PyText, Upper) {
  // The sharp s grows to two letters, so the number of characters can change.
  EXPECT_EQ(PyUpper("Straße"), "STRASSE");
  EXPECT_EQ(PyUpper("from_date"), "FROM_DATE");
  EXPECT_EQ(PyUpper("ǆ"), "Ǆ");  // simple mapping, one character to one
  EXPECT_EQ(PyUpper("é\xff"), "É\uFFFD");
}

// A line end closes a line rather than opening a new one, so a final newline adds no empty entry
// and "\n" alone gives one empty line. CR LF counts as one end.
TEST(PyText, Splitlines) {
  EXPECT_THAT(PySplitlines("a\r\nb\rc\n"), ElementsAre("a", "b", "c"));
  EXPECT_THAT(PySplitlines("\n"), ElementsAre(""));
  EXPECT_THAT(PySplitlines(""), IsEmpty());
  EXPECT_THAT(PySplitlines("a\n\nb"), ElementsAre("a", "", "b"));
  EXPECT_THAT(PySplitlines("a\vb\x1e"
                           "c\u2028d\u0085e"),
              ElementsAre("a", "b", "c", "d", "e"));
  EXPECT_THAT(PySplitlines("a\x1f"
                           "b"),
              ElementsAre("a\x1f"
                          "b"));  // U+001F ends no line
}

// Exponent form starts at 1e16 and below 0.0001, with at least two exponent digits; whole numbers
// outside it keep a ".0".
TEST(PyFloatRepr, Forms) {
  struct Case {
    double v;
    std::string_view want;
  } cases[] = {
      {1, "1.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {2.5e15, "2500000000000000.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e300, "1.5e+300"},
      {1e100, "1e+100"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(PyFloatRepr(c.v), c.want) << c.want;
  // The float is widened to double before printing, which exposes digits that 0.1 as a double does
  // not show.
  EXPECT_EQ(PyStr(Value::Float32(0.1f)), "0.10000000149011612");
}

TEST(PyRepr, QuotesAndEscapes) {
  struct Case {
    std::string_view text;
    std::string_view want;
  } cases[] = {
      {"it's", R"("it's")"},
      {"it's \"x\"", R"('it\'s "x"')"},
      {"\n", R"('\n')"},
      {"a\\b", R"('a\\b')"},
      {"\x01\x7f", R"('\x01\x7f')"},
      {"\u00a0", R"('\xa0')"},
      {"\u200b", R"('\u200b')"},
      {"\ue000", R"('\ue000')"},
      {"\U000F0000", R"('\U000f0000')"},
      {"é", "'é'"},
      {"\xff", "'\uFFFD'"},
  };
  for (const auto& c : cases) EXPECT_EQ(PyReprText(c.text), c.want) << c.want;
}

TEST(PyStr, Values) {
  EXPECT_EQ(PyStr(Value::Null()), "None");
  EXPECT_EQ(PyStr(Value::Bool(true)), "True");
  EXPECT_EQ(PyStr(Value::Int(-5)), "-5");
  EXPECT_EQ(PyStr(Value::Uint(18446744073709551615u)), "18446744073709551615");
  EXPECT_EQ(PyStr(Value::Decimal("123456789012345678901234")), "123456789012345678901234");
  EXPECT_EQ(PyStr(Value::List({})), "[]");
  // Elements inside a list are written in their quoted form, while a text on its own is printed
  // bare.
  EXPECT_EQ(PyStr(Value::List({Value::Text("a"), Value::Int(1), Value::Null()})), "['a', 1, None]");
  // Keys come out sorted: b is given first but printed second.
  EXPECT_EQ(PyStr(Value::Map({{"b", Value::Int(2)}, {"a", Value::Text("x")}})),
            "{'a': 'x', 'b': 2}");
  EXPECT_EQ(PyStr(Value::Map({})), "{}");
  EXPECT_EQ(PyRepr(Value::Text("x")), "'x'");
  EXPECT_EQ(PyRepr(Value::Int(3)), "3");
}

// Underscores are skipped wherever they stand, and a sign counts only in front. Values outside the
// int64 range give no result instead of wrapping; the lowest value must still parse, although its
// magnitude is one above the maximum.
TEST(PyInt, Reads) {
  struct Case {
    std::string_view text;
    std::optional<int64_t> want;
  } cases[] = {
      {" 1_000 ", 1000},
      {"__1__0_", 10},
      {"+5", 5},
      {"-7", -7},
      {"5-", std::nullopt},
      {"\u0664\u0662", 42},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.5", std::nullopt},
      {"\U0001D7D9", 1},  // double-struck one
  };
  for (const auto& c : cases) EXPECT_EQ(PyInt(c.text), c.want) << c.text;
  EXPECT_EQ(DigitVal(U'7'), 7);
  EXPECT_EQ(DigitVal(U'\u0663'), 3);
}

TEST(ToInt64, Kinds) {
  EXPECT_EQ(ToInt64(Value::Int(-3)), -3);
  // The unsigned maximum keeps its 64 bits and so reads as -1, whereas decimals and doubles out of
  // range stop at the nearest limit.
  EXPECT_EQ(ToInt64(Value::Uint(18446744073709551615u)), -1);
  EXPECT_EQ(ToInt64(Value::Decimal("42")), 42);
  EXPECT_EQ(ToInt64(Value::Decimal("x")), 0);
  EXPECT_EQ(ToInt64(Value::Decimal("99999999999999999999")), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(ToInt64(Value::Decimal("-99999999999999999999")), std::numeric_limits<int64_t>::min());
  // Fractions are cut toward zero, not rounded down, which would give -3.
  EXPECT_EQ(ToInt64(Value::Float64(-2.9)), -2);
  EXPECT_EQ(ToInt64(Value::Float64(1e300)), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(ToInt64(Value::Float32(2.0f)), 0);
  EXPECT_EQ(ToInt64(Value::Text("5")), 0);
  EXPECT_EQ(ToInt64(Value::Null()), 0);
}

// The second value is the number of bytes consumed. Malformed input consumes one byte, so a
// decoding loop still advances; empty input is the case that returns 0.
TEST(DecodeRune, Forms) {
  EXPECT_EQ(DecodeRune(""), std::make_pair(char32_t{0xFFFD}, size_t{0}));
  EXPECT_EQ(DecodeRune("\xff"
                       "a"),
            std::make_pair(char32_t{0xFFFD}, size_t{1}));
  // The lead byte C3 gives 3 and the next byte gives 0x29, so the result is 3 * 64 + 0x29 = 0xE9.
  EXPECT_EQ(DecodeRune("\xc3\xa9"), std::make_pair(char32_t{0xE9}, size_t{2}));
  EXPECT_EQ(DecodeRune("\xed\xa0\x80"), std::make_pair(char32_t{0xFFFD}, size_t{1}));  // surrogate
  EXPECT_EQ(DecodeRune("\xc0\xaf"), std::make_pair(char32_t{0xFFFD}, size_t{1}));      // overlong
}

}  // namespace
}  // namespace ks::files::ask
