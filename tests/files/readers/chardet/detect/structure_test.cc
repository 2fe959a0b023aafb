/*
 * Pins how byte samples are judged against multibyte encodings and how code points are classed.
 * Analyze does the counting for one sample and one encoding name. StructCtx keeps its results by
 * name, and the three scoring functions take that context together with an EncodingInfo from the
 * registry. Because a context answers by name alone, it belongs to one sample. The last test
 * checks the separate character table behind UcdLookup.
 */
#include "files/readers/chardet/detect/structure.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::chardet {
namespace {

using namespace std::string_literals;

// The lookup result is dereferenced unchecked, and RegistryByName gives nullptr for an unlisted
// name, so pass registry names only.
const EncodingInfo& Info(std::string_view name) { return *RegistryByName(name); }

TEST(Structure, EmptySingleByteAndNoAnalyser) {
  StructCtx ctx;
  for (const EncodingInfo& info : Registry()) {
    // The empty sample scores 0 for every entry, even for hz, whose LeadDiversity is 256 once
    // there are bytes to look at.
    EXPECT_EQ(StructuralScore("", info, ctx), 0) << info.name;
    EXPECT_EQ(MultibyteCoverage("", info, ctx, 10), 0) << info.name;
    EXPECT_EQ(LeadDiversity("", info, ctx), 0) << info.name;
  }
  const std::string sample = "\x82\xA0\x82\xA2";
  EXPECT_EQ(StructuralScore(sample, Info("cp1252"), ctx), 0);
  EXPECT_EQ(LeadDiversity(sample, Info("cp1252"), ctx), 0);
  // Encodings without an analyser score 0 but report 256 distinct leads. No real count of byte
  // values can exceed that, so a minimum-diversity test does not rule them out.
  for (std::string_view name : {"hz", "iso2022_jp_2", "iso2022_kr"}) {
    EXPECT_EQ(StructuralScore(sample, Info(name), ctx), 0) << name;
    EXPECT_EQ(MultibyteCoverage(sample, Info(name), ctx, 4), 0) << name;
    EXPECT_EQ(LeadDiversity(sample, Info(name), ctx), 256) << name;
  }
}

TEST(Analyze, Table) {
  struct Case {
    std::string sample;
    std::string encoding;
    double ratio;
    int64_t mb_bytes;
    int64_t diversity;
  };
  // The columns are the share of leads that start a complete character, the bytes from 0x80 up
  // inside such characters, and the number of distinct leads among them. For 82 A0 82 there are
  // two leads and one complete pair: ratio 0.5, 2 bytes, 1 lead. For 81 30 81 30 the digits do not
  // count, which leaves 2 bytes.
  const Case cases[] = {
      {"plain ascii", "euc_kr", 0, 0, 0},
      {"\x82\xA0\x82", "shift_jis_2004", 0.5, 2, 1},  // a lead at the very end
      {"\x83\x41", "shift_jis_2004", 1, 1, 1},        // ASCII trail counts once
      {"\xF0\x40", "shift_jis_2004", 0, 0, 0},        // not a lead here...
      {"\xF0\x40", "cp932", 1, 1, 1},                 // ...but in cp932
      {"\x81\x30\x81\x30"s, "gb18030", 1, 2, 1},      // four-byte form at the end
      {"\x81\x30\x81", "gb18030", 0, 0, 0},
      {"\x81\x40", "gb18030", 0, 0, 0},  // a GBK pair is no GB2312 character
      {"\xB0\xA1\xB0\xA2", "gb18030", 1, 4, 1},
      {"\x8E\xE0", "euc_jis_2004", 0, 0, 0},  // SS2 needs A1-DF
      {"\x8E\xB1", "euc_jis_2004", 1, 2, 1},
      {"\x8F\xA1", "euc_jis_2004", 0, 0, 0},  // SS3 cut short
      {"\xA4\xA2\xA4\xA4\xB0\xA1", "euc_jis_2004", 1, 6, 2},
  };
  for (const Case& c : cases) {
    const auto [a, applicable] = Analyze(c.sample, c.encoding);
    // Applicability depends on the encoding, not the sample: plain ASCII under euc_kr is
    // applicable with all counts at 0.
    ASSERT_TRUE(applicable) << c.encoding;
    EXPECT_DOUBLE_EQ(a.ratio, c.ratio) << c.encoding << " " << c.sample;
    EXPECT_EQ(a.mb_bytes, c.mb_bytes) << c.encoding << " " << c.sample;
    EXPECT_EQ(a.diversity, c.diversity) << c.encoding << " " << c.sample;
  }
  EXPECT_FALSE(Analyze("\x82\xA0", "cp1252").second);
}

TEST(StructCtx, CachesPerEncoding) {
  StructCtx ctx;
  const std::string sample = "\x82\xA0\x82\xA2";
  const auto first = ctx.Get(sample, "shift_jis_2004");
  // The cache answers for the name, whatever sample is passed afterwards.
  const auto second = ctx.Get("", "shift_jis_2004");
  EXPECT_TRUE(second.second);
  EXPECT_EQ(first.first.ratio, second.first.ratio);
  // Both pairs of the first sample have a high lead and a high trail, hence 4. Analysing the empty
  // string afresh would have found no bytes.
  EXPECT_EQ(second.first.mb_bytes, 4);
}

TEST(UcdLookup, Classes) {
  struct Case {
    int32_t cp;
    CharClass cls;
    bool printable;
  };
  // Class and printability are independent: U+00A0 is a space yet not printable, and U+2028 is a
  // symbol yet not printable. Digits class as symbols. The signed type lets -1 through, which like
  // 0x110000 must give kOther and not index a table.
  const Case cases[] = {
      {0x0000, CharClass::kOther, false},   {0x0020, CharClass::kSpace, true},
      {0x0021, CharClass::kSymbol, true},   {0x0030, CharClass::kSymbol, true},
      {0x0041, CharClass::kLetter, true},   {0x00A0, CharClass::kSpace, false},
      {0x00AD, CharClass::kOther, false},   {0x0300, CharClass::kMark, true},
      {0x2028, CharClass::kSymbol, false},  {0x4E00, CharClass::kLetter, true},
      {0x10FFFF, CharClass::kOther, false}, {0x110000, CharClass::kOther, false},
      {-1, CharClass::kOther, false},
  };
  for (const Case& c : cases) {
    const CharInfo info = UcdLookup(c.cp);
    EXPECT_EQ(info.cls, c.cls) << std::hex << c.cp;
    EXPECT_EQ(info.printable, c.printable) << std::hex << c.cp;
  }
}

}  // namespace
}  // namespace ks::chardet
