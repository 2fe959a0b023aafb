/*
 * Pins down which parts of an input HighByteStretches keeps as evidence, how it cuts long lines
 * and how it respects a size limit, and what CountHighBytes counts.
 */
#include "files/readers/chardet/detect/evidence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::chardet {
namespace {

TEST(HighByteStretches, KeepTheLinesAroundHighBytes) {
  const std::string long_ascii(1000, 'a');
  struct Case {
    std::string label;
    std::string data;
    size_t limit;
    std::string expected;
  };
  // Limits are in bytes of output. With limit 5 the first stretch takes 3 and a second would make
  // 6, so it is left out whole; only a first stretch that is too long by itself gets cut, even if
  // its high byte goes.
  const std::vector<Case> cases = {
      {"no high bytes", "abc\ndef\n", 100, ""},
      {"lines with high bytes only", "1,x\n2,caf\xE9\n3,y\n4,\xE8re\n", 100,
       "2,caf\xE9\n4,\xE8re\n"},
      {"last line without a line feed", "a\nb\xE9", 100, "b\xE9\n"},
      {"long line cut around the run", long_ascii + "\xE9\xE8" + long_ascii, 1000,
       std::string(kEvidenceContext, 'a') + "\xE9\xE8" + std::string(kEvidenceContext, 'a') + "\n"},
      {"only whole stretches within the limit", "x\xE9\ny\xE8\n", 5, "x\xE9\n"},
      {"a first stretch longer than the limit is cut", "abcdef\xE9\n", 4, "abcd"},
      {"a run of high bytes stays whole", "\x82\xA0\x82\xA2\x82\xA4\n", 100,
       "\x82\xA0\x82\xA2\x82\xA4\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HighByteStretches(c.data, c.limit), c.expected) << c.label;
  }
}

TEST(CountHighBytes, CountsBytesFrom0x80) {
  EXPECT_EQ(CountHighBytes(""), 0u);
  EXPECT_EQ(CountHighBytes("abc\x7F"), 0u);
  EXPECT_EQ(CountHighBytes("a\x80\xFF"), 2u);
}

}  // namespace
}  // namespace ks::chardet
