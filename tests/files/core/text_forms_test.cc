/*
 * Pins the exact text produced by lowercasing, case folding, quoting and the printable forms of
 * strings, bytes and floating-point numbers. The tests are mainly tables of input and expected
 * output, and a failing row prints its input or expected text so that it can be found.
 */
#include "files/core/text_forms.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ks::files::core {
namespace {

// Sigma depends on its neighbours: it becomes ς after a letter when no letter follows, and full
// stops are skipped in that search, so "Α.Σ." ends in ς while "ΣΑ" starts with σ.
TEST(LowerText, FinalSigmaAndDottedCapitalI) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"HELLO", "hello"}, {"ΟΔΟΣ", "οδος"},  // final sigma at the end
      {"ΣΑ", "σα"},       {"Α.Σ.", "α.ς."}, {"ΑΣΑ", "ασα"}, {"İstanbul", "i\u0307stanbul"},
      {"\xFF", "\uFFFD"}, {"ÀÉ", "àé"},
  };
  for (const Case& c : cases) EXPECT_EQ(LowerText(c.in), c.want) << c.in;
  EXPECT_EQ(LowerText("ΟΔΟΣ"), "ο\u03B4ο\u03C2");
}

TEST(Casefold, FullFolding) {
  EXPECT_EQ(Casefold("Straße"), "strasse");
  EXPECT_EQ(Casefold("ABC"), "abc");
  EXPECT_EQ(Casefold("\uFB01le"), "file");
  EXPECT_EQ(Casefold("\u212A"), "k");
  // Folding ignores position, so the last sigma stays σ where lowercasing would give ς.
  EXPECT_EQ(Casefold("ΣΑΣ"), "σασ");
}

TEST(QuoteText, EscapesOnlyFiveCharacters) {
  EXPECT_EQ(QuoteText(";"), "';'");
  EXPECT_EQ(QuoteText("it's"), "'it\\'s'");
  EXPECT_EQ(QuoteText("\t"), "'\\t'");
  EXPECT_EQ(QuoteText("\\"), "'\\\\'");
  // Neither a non-ASCII letter nor a control byte such as 0x01 is escaped here, unlike in
  // ReprText.
  EXPECT_EQ(QuoteText("é\x01"), "'é\x01'");
}

TEST(ReprText, ReaderMessageForms) {
  struct Case {
    std::string text, want;
  };
  // Escapes widen with the code point: two hex digits for U+00AD, four for U+FEFF, eight for
  // U+E0001.
  const Case cases[] = {
      {"Workbook", "'Workbook'"},
      {"x (from SSCS)", "'x (from SSCS)'"},
      {"\u00E9t\u00E9 \u4E2D\u03B1", "'\u00E9t\u00E9 \u4E2D\u03B1'"},
      {"\u00AD", R"('\xad')"},  // a format character, not printable
      {"\uFEFFx", R"('\ufeffx')"},
      {"\U000E0001", R"('\U000e0001')"},
      {"\t\x01", R"('\t\x01')"},
      {"\xEF\xBF\xBD", "'\uFFFD'"},
      {"a\xE2\x82", "'a\uFFFD\uFFFD'"},  // each byte of a cut character is one U+FFFD
  };
  for (const Case& c : cases) EXPECT_EQ(ReprText(c.text), c.want) << c.want;
}

TEST(ReprTextLen, MatchesReprText) {
  for (std::string_view s :
       {"", "abc", "it's", "it's \"x\"", "a\\b", "\t\n\r", "\x01\x7f", "\xC2\xA0", "\xE2\x80\xA8",
        "\xF0\x9F\x98\x80", "\xFF", "\xEF\xBF\xBD", "\xF3\xA0\x80\x81", "\xE2\x82"}) {
    // The length counts UTF-8 bytes of the output, not characters: "\xFF" turns into U+FFFD, three
    // bytes, and the two quotes make it 5.
    EXPECT_EQ(ReprTextLen(s), static_cast<int64_t>(ReprText(s).size())) << ReprText(s);
  }
}

TEST(ReprBytes, Forms) {
  struct Case {
    std::string bytes, want;
  };
  // The first input passes its length because a plain literal would end at its first zero byte. A
  // single quote inside switches the outer quotes to double; when both kinds occur, the outer ones
  // stay single and the inner single quote is escaped.
  const Case cases[] = {
      {std::string("\x09\x08\x00\x06\x00\x05\x41\x00", 8), R"(b'\t\x08\x00\x06\x00\x05A\x00')"},
      {"\xD0\xCF\x11\xE0", R"(b'\xd0\xcf\x11\xe0')"},
      {"", "b''"},
      {"ab'c", "b\"ab'c\""},
      {"a'\"b", R"(b'a\'"b')"},
      {"\\\x7F\r\n", R"(b'\\\x7f\r\n')"},
      {" ~", "b' ~'"},
      {"\xC3\xA9", R"(b'\xc3\xa9')"},  // UTF-8 is bytes here, never a character
  };
  for (const Case& c : cases) EXPECT_EQ(ReprBytes(c.bytes), c.want) << c.want;
}

// Digits are the fewest that read back as the same double, so 0.1 + 0.2 needs seventeen. Exponents
// start at 1e16 and below 0.0001, with at least two exponent digits.
TEST(RoundTripFloat, ShortestForms) {
  struct Case {
    double x;
    std::string_view want;
  } cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {100.0, "100.0"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.000123, "0.000123"},
      {1.23e-5, "1.23e-05"},
      {1e100, "1e+100"},
      {5e-324, "5e-324"},
      {-2.5, "-2.5"},
      {1.0 / 3, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTripFloat(c.x), c.want) << c.want;
}

}  // namespace
}  // namespace ks::files::core
