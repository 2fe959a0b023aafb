/*
 * Pins down character classification, case mapping and the rewriting of regex shorthand classes
 * for text beyond ASCII. Most tests walk a local table and stream the input or position, so a
 * failing row names itself. The last two tests complement each other: one compares rewritten
 * pattern text, the other runs compiled patterns through RE2.
 */
#include "files/quality/unicode_classes.h"

#include <gtest/gtest.h>

namespace ks::files::quality {
namespace {

TEST(SpaceClasses, WhiteSpaceAndSeparators) {
  struct Case {
    char32_t c;
    // The information separators 0x1C and 0x1F tell the two predicates apart: space, but not white
    // space. The zero-width characters 0x200B and 0xFEFF are neither.
    bool white, space;
  } cases[] = {
      {0x20, true, true},     {0x09, true, true},     {0xA0, true, true},
      {0x3000, true, true},   {0x1C, false, true},    {0x1F, false, true},
      {0x200B, false, false}, {0xFEFF, false, false}, {'a', false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWhiteSpace(c.c), c.white) << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_EQ(IsSpaceChar(c.c), c.space) << std::hex << static_cast<uint32_t>(c.c);
  }
}

TEST(Digits, ValuesOfAnyScriptAndNumbersThatAreNotDigits) {
  // Digits count in any script, even outside the BMP (0x1D7D9), while -1 keeps "not a decimal
  // digit" distinct from the value 0.
  EXPECT_EQ(DigitVal(0x663), 3);
  EXPECT_EQ(DigitVal(0xFF17), 7);
  EXPECT_EQ(DigitVal(0x1D7D9), 1);
  EXPECT_EQ(DigitVal(0xB2), -1);  // superscript two
  EXPECT_EQ(DigitVal(0xBD), -1);  // one half
  EXPECT_TRUE(IsAlnum(0xB2));
  EXPECT_TRUE(IsAlnum(0xBD));
  EXPECT_TRUE(IsAlnum(0xAA));
  EXPECT_FALSE(IsAlnum('_'));
}

TEST(WordBoundary, Table) {
  struct Case {
    // Positions lie between characters, up to and including the length. In "ab_c d", 2 falls
    // between b and the underscore, both word characters, and 4 between c and the space.
    std::u32string_view chars;
    size_t pos;
    bool want;
  } cases[] = {
      {U"ab_c d", 0, true}, {U"ab_c d", 2, false}, {U"ab_c d", 4, true},
      {U"ab_c d", 6, true}, {U" x", 0, false},     {U"", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(WordBoundary(c.chars, c.pos), c.want) << c.pos;
}

TEST(CaseMapping, LowerUpperAndFold) {
  struct Case {
    // Lowercasing sigma depends on context: final after a letter, even across a dot, but plain
    // when alone. Folding gives the plain form in either place.
    std::string_view in, lower, upper, fold;
  } cases[] = {
      {"ΟΔΟΣ", "οδος", "ΟΔΟΣ", "οδοσ"},
      {"Α.Σ.", "α.ς.", "Α.Σ.", "α.σ."},
      {"ΑΣ Β", "ας β", "ΑΣ Β", "ασ β"},
      {"Σ", "σ", "Σ", "σ"},
      {"İ", "i\u0307", "İ", "i\u0307"},
      {"ẞ", "ß", "ẞ", "ss"},
      {"Straße", "straße", "STRASSE", "strasse"},
      {"STRASSE", "strasse", "STRASSE", "strasse"},
      {"ﬁle", "ﬁle", "FILE", "file"},
      {"ǰ", "ǰ", "J\u030C", "ǰ"},
      {"ı", "ı", "I", "i"},
      {"ſ", "ſ", "S", "s"},
      {"µ", "µ", "Μ", "μ"},
      {"\u212A", "k", "\u212A", "k"},
      {"ǅ", "ǆ", "Ǆ", "ǆ"},
      {"\uAB70", "\uAB70", "\u13A0", "\uAB70"},
      {"ABC", "abc", "ABC", "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowerText(c.in), c.lower) << c.in;
    EXPECT_EQ(UpperCase(c.in), c.upper) << c.in;
    EXPECT_EQ(FoldCase(c.in), c.fold) << c.in;
  }
}

TEST(TranslateClasses, RewritesShorthandClasses) {
  // Kept without brackets so that rows can wrap it, negate it or splice it into a larger class.
  const std::string space =
      R"(\t\n\x{0b}\f\r \x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000})";
  const std::string word = R"(\p{L}\p{Nl}\p{M}\p{Nd}\p{Pc}\x{200c}\x{200d})";
  struct Case {
    // Inside brackets \S and \W stay as they are, while \d is still expanded.
    std::string in, want;
  } cases[] = {
      {R"(^\d{3}$)", R"(^\p{Nd}{3}$)"},   {R"(1\s2)", "1[" + space + "]2"},
      {R"([\w-])", "[" + word + "-]"},    {R"(\S\W)", "[^" + space + "][^" + word + "]"},
      {R"([\S\W\d])", R"([\S\W\p{Nd}])"}, {R"(\u00e9)", R"(\x{00e9})"},
      {R"(\u{e9})", R"(\u{e9})"},         {R"(\u12)", R"(\u12)"},
      {R"([^]x])", R"([^\]x])"},          {R"([[:alpha:]\d])", R"([[:alpha:]\p{Nd}])"},
      {R"(\bx\B)", R"(\bx\B)"},           {"a\\", "a\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateClasses(c.in), c.want) << c.in;
}

TEST(CompilePattern, UnicodeClassesAndEngineErrors) {
  std::string error;
  auto digits = CompilePattern(R"(^\d{3}$)", &error);
  ASSERT_NE(digits, nullptr) << error;
  // RE2's own \d and \s cover ASCII only, so these matches depend on the Unicode classes.
  EXPECT_TRUE(RE2::FullMatch("\u0661\u0662\u0663", *digits));
  auto spaces = CompilePattern(R"(^a\sb$)", &error);
  ASSERT_NE(spaces, nullptr) << error;
  EXPECT_TRUE(RE2::FullMatch("a\u00A0b", *spaces));
  EXPECT_FALSE(RE2::FullMatch("a\u200Bb", *spaces));
  EXPECT_EQ(CompilePattern("a\\", &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(CompilePattern("(a", &error), nullptr);
  EXPECT_EQ(CompilePattern(R"((a)\1)", &error), nullptr);  // no back-references
}

}  // namespace
}  // namespace ks::files::quality
