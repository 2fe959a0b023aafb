#include "files/readers/chardet/detect/postprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::chardet {
namespace {

using R = std::vector<Result>;

TEST(PostprocessRules, ListOfOneIsUnchanged) {
  const R one = {{"iso8859-10", 0.5, "fi"}};
  EXPECT_EQ(PostprocessResults("abc", one, false), one);
}

TEST(PromoteSupersetOnDeadHeat, Band) {
  const std::string sjis = "\x82\xA0\x82\xA2";
  const R close = {{"shift_jis_2004", 0.61, "ja"}, {"cp932", 0.60995, "ja"}};
  EXPECT_EQ(PromoteSupersetOnDeadHeat(sjis, close),
            R({{"cp932", 0.61, "ja"}, {"shift_jis_2004", 0.61, "ja"}}));
  const R apart = {{"shift_jis_2004", 0.61, "ja"}, {"cp932", 0.6098, "ja"}};
  EXPECT_EQ(PromoteSupersetOnDeadHeat(sjis, apart), apart);
}

TEST(PreferPrevalentOnDeadHeat, EraAndEvidence) {
  const R tie = {{"iso8859-15", 0.5, "de"}, {"cp1252", 0.49995, "de"}};
  // No high byte at all: nothing supports ISO 8859-15 over Windows-1252.
  EXPECT_EQ(PreferPrevalentOnDeadHeat("Kein Umlaut hier", tie)[0].enc, "cp1252");
  // A high-byte pair the German ISO 8859-15 model knows keeps the order.
  EXPECT_EQ(PreferPrevalentOnDeadHeat("f\xFCr", tie), tie);
}

TEST(ArbitrateRareLanguage, Table) {
  const R weak = {{"iso8859-14", 0.14, "cy"}, {"cp1252", 0.13, "en"}};
  EXPECT_EQ(ArbitrateRareLanguage(weak)[0].enc, "cp1252");
  const R strong = {{"iso8859-14", 0.15, "cy"}, {"cp1252", 0.14, "en"}};
  EXPECT_EQ(ArbitrateRareLanguage(strong), strong);
}

TEST(DemoteNicheLatin, SendsTheNichePageBack) {
  const R r = {{"iso8859-10", 0.5, "fi"}, {"cp850", 0.45, "fi"}, {"cp1252", 0.44, "fi"},
               {"koi8-r", 0.1, "ru"}};
  // 0xE4 (ä) reads alike in both pages: no evidence for ISO 8859-10.
  EXPECT_EQ(DemoteNicheLatin("p\xE4iv\xE4", r),
            R({{"cp1252", 0.5, "fi"}, {"cp850", 0.45, "fi"}, {"koi8-r", 0.1, "ru"},
               {"iso8859-10", 0.5, "fi"}}));
  // 0xBB is one of its own letters: unchanged.
  EXPECT_EQ(DemoteNicheLatin("p\xBBiv", r), r);
}

TEST(PromoteKoi8t, OnTajikBytes) {
  const R r = {{"koi8-r", 0.5, "ru"}, {"cp1251", 0.4, "ru"}, {"koi8-t", 0.1, "tg"}};
  EXPECT_EQ(PromoteKoi8t("\xF0\x81\xD2", r)[0].enc, "koi8-t");
  EXPECT_EQ(PromoteKoi8t("\xF0\xD2", r), r);
}

TEST(PromoteMacOnCrLineEndings, Table) {
  const R r = {{"cp1252", 0.5, "fr"}, {"mac-roman", 0.496, "fr"}};
  const std::string cr = "caf\x8E\rth\x8E\rb\x8E\r";
  EXPECT_EQ(PromoteMacOnCrLineEndings(cr, r)[0].enc, "mac-roman");
  EXPECT_EQ(PromoteMacOnCrLineEndings("caf\x8E\rth\x8E\r", r), r);        // two CRs
  EXPECT_EQ(PromoteMacOnCrLineEndings(cr + "\n", r), r);                    // an LF
  const R zxx = {{"cp1252", 0.5, "zxx"}, {"mac-roman", 0.496, "fr"}};
  EXPECT_EQ(PromoteMacOnCrLineEndings(cr, zxx), zxx);
  const R far = {{"cp1252", 0.5, "fr"}, {"mac-roman", 0.49, "fr"}};
  EXPECT_EQ(PromoteMacOnCrLineEndings(cr, far), far);
}

TEST(PreferDecodableOnTie, DanglingLead) {
  const std::string sample = "plain ascii text \x82";
  const R r = {{"shift_jis_2004", 0.5, "ja"}, {"cp1252", 0.4, "en"}};
  EXPECT_TRUE(DanglingTailWithAsciiPrefix(sample, "shift_jis_2004"));
  EXPECT_EQ(PreferDecodableOnTie(sample, r, false)[0].enc, "cp1252");
  EXPECT_EQ(PreferDecodableOnTie(sample, r, true), r);  // the cut came from truncation
  EXPECT_FALSE(DecodesUnderPublicNames("\x81", "cp1252"));
  EXPECT_TRUE(DecodesUnderPublicNames("caf\xE9", "cp1252"));
}

}  // namespace
}  // namespace ks::chardet
