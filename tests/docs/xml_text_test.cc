/*
 * Checks the two steps that make text fit for XML: Clean removes or replaces what XML 1.0 cannot
 * hold, and Esc does the same and also escapes markup.
 */
#include "docs/xml_text.h"

#include <gtest/gtest.h>

namespace ks::docs {
namespace {

TEST(XmlClean, KeepsAllowedAndDropsForbiddenCharacters) {
  struct Case {
    std::string in;
    std::string want;
  };
  // Two outcomes must stay apart: a validly encoded but forbidden character vanishes, while
  // invalid UTF-8 leaves one U+FFFD.
  const Case cases[] = {
      {"plain ₹ text", "plain ₹ text"},
      {"a\tb\nc\rd", "a\tb\nc\rd"},
      {"form\ffeed", "formfeed"},
      {"nul\x01 and \x1f", "nul and "},
      {"U+FFFE \xEF\xBF\xBE gone", "U+FFFE  gone"},
      {"U+FFFF \xEF\xBF\xBF gone", "U+FFFF  gone"},
      {"U+FFFD \xEF\xBF\xBD stays", "U+FFFD \xEF\xBF\xBD stays"},
      {"astral \xF0\x9F\x98\x80 stays", "astral \xF0\x9F\x98\x80 stays"},
      {"lone \xFF byte", "lone \xEF\xBF\xBD byte"},
      // A run of invalid bytes is one replacement, not one per byte.
      {"run \xFF\xFE\x80 end", "run \xEF\xBF\xBD end"},
      // An encoded surrogate is invalid UTF-8.
      {"sur \xED\xA0\x80", "sur \xEF\xBF\xBD"},
      {"bad\xFF\x01mix", "bad\xEF\xBF\xBDmix"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Clean(c.in), c.want) << c.in;
}

TEST(XmlEsc, EscapesMarkupQuotesAndLineBreaks) {
  struct Case {
    std::string in;
    std::string want;
  };
  // Tabs and line breaks become character references because a parser would otherwise normalise
  // them, for instance a literal carriage return to a line feed.
  const Case cases[] = {
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"<b>\"x\"</b>", "&lt;b&gt;&#34;x&#34;&lt;/b&gt;"},
      {"it's", "it&#39;s"},
      {"a\tb\nc\r", "a&#x9;b&#xA;c&#xD;"},
      {"ctrl\x0c\x01 gone & \xFF", "ctrl gone &amp; \xEF\xBF\xBD"},
      {"₹ 12,34,567", "₹ 12,34,567"},
  };
  for (const Case& c : cases) EXPECT_EQ(Esc(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace ks::docs
