/*
 * Pins down how env text becomes keys and values, and which texts count as whole numbers.
 * ParseEnvText fills the caller's map and throws InvalidArgument on a bad line, while
 * ParseWholeNumber returns no value for a bad text.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "settings/settings.h"

namespace ks::settings {
namespace {

TEST(ParseEnvText, ValuesQuotesAndNotes) {
  struct Case {
    std::string line;
    std::string want;
  };
  // A hash starts a note only at the start of the value or after a blank. A closing quote ends the
  // value and the rest is dropped, so 'it''s' gives "it"; without a closing quote, the opening one
  // stays as an ordinary character.
  const Case cases[] = {
      {"KEY=value", "value"},
      {"  KEY = value  ", "value"},
      {"KEY=value # note", "value"},
      {"KEY=value\t# note", "value"},
      {"KEY=a#b", "a#b"},
      {"KEY=#only a note", ""},
      {"KEY=", ""},
      {"KEY='a # b' # note", "a # b"},
      {"KEY=\"a b\"trailing", "a b"},
      {"KEY=\"open", "\"open"},
      {"KEY='it''s'", "it"},
      {"KEY=a=b", "a=b"},
      {"export KEY=exported", "exported"},
      {"KEY=value\r", "value"},
      {"KEY=\"\\n stays\"", "\\n stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Values v;
    ParseEnvText(c.line + "\n", "f.env", v);
    ASSERT_EQ(v.count("KEY"), 1u);
    EXPECT_EQ(v["KEY"], c.want);
  }
}

TEST(ParseEnvText, SkipsCommentsAndKeepsTheLastOfAKey) {
  Values v;
  ParseEnvText("# comment\r\n\r\n   # indented comment\nA=1\r\nB=2\nA=3", "f.env", v);
  EXPECT_EQ(v, (Values{{"A", "3"}, {"B", "2"}}));
}

TEST(ParseEnvText, FailsOnLinesWithoutEqualsAndOverlongLines) {
  Values v;
  try {
    // Blank lines count, so the bad line is number 3.
    ParseEnvText("A=1\n\nnot a pair\n", "/etc/k.env", v);
    FAIL();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "/etc/k.env line 3: expected KEY=value");
  }
  EXPECT_THROW(ParseEnvText("A=" + std::string(70000, 'x') + "\n", "f", v), InvalidArgument);
  EXPECT_NO_THROW(ParseEnvText("A=" + std::string(60000, 'x') + "\n", "f", v));
}

TEST(ParseWholeNumber, SignsDigitsAndRange) {
  EXPECT_EQ(ParseWholeNumber("0"), 0);
  EXPECT_EQ(ParseWholeNumber("+12"), 12);
  EXPECT_EQ(ParseWholeNumber("-7"), -7);
  EXPECT_EQ(ParseWholeNumber("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(ParseWholeNumber("-9223372036854775808"), INT64_MIN);
  for (const char* bad :
       {"", "+", "-", "1e3", " 1", "1 ", "0x10", "9223372036854775808", "1_000"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseWholeNumber(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace ks::settings
