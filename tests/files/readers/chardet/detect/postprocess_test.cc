/*
 * Feeds hand-written rankings and raw byte samples straight to the reordering rules, without
 * running the detector, and checks which encoding ends up first. A ranking lists encoding,
 * confidence and language, best first. Many tests pair an input that triggers a rule with a near
 * copy that must not, so the two confidences or samples bracket the rule's limit. Where a rule
 * must hold back, the whole list is usually compared, so confidences and languages have to survive
 * too.
 */
#include "files/readers/chardet/detect/postprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::chardet {
namespace {

using R = std::vector<Result>;

TEST(PostprocessRules, ListOfOneIsUnchanged) {
  const R one = {{"iso8859-10", 0.5, "fi"}};
  EXPECT_EQ(PostprocessResults("abc", one, false), one);
}

// The gap decides: 0.61 against 0.60995 (0.00005) swaps the two, 0.61 against 0.6098 (0.0002) does
// not. The promoted page takes over the leader's 0.61, so confidences still never rise down the
// list.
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

// Both rankings have a gap of 0.01, so it is the level of the scores that decides: a Welsh leader
// at 0.14 gives way, one at 0.15 stays.
TEST(ArbitrateRareLanguage, Table) {
  const R weak = {{"iso8859-14", 0.14, "cy"}, {"cp1252", 0.13, "en"}};
  EXPECT_EQ(ArbitrateRareLanguage(weak)[0].enc, "cp1252");
  const R strong = {{"iso8859-14", 0.15, "cy"}, {"cp1252", 0.14, "en"}};
  EXPECT_EQ(ArbitrateRareLanguage(strong), strong);
}

// The result is no longer sorted by confidence. cp1252 jumps over cp850 and takes 0.5, while
// iso8859-10 keeps its own 0.5 in last place, behind koi8-r at 0.1. Position is what ranks the
// candidates afterwards.
TEST(DemoteNicheLatin, SendsTheNichePageBack) {
  const R r = {{"iso8859-10", 0.5, "fi"},
               {"cp850", 0.45, "fi"},
               {"cp1252", 0.44, "fi"},
               {"koi8-r", 0.1, "ru"}};
  // 0xE4 (ä) reads alike in both pages: no evidence for ISO 8859-10.
  EXPECT_EQ(DemoteNicheLatin("p\xE4iv\xE4", r), R({{"cp1252", 0.5, "fi"},
                                                   {"cp850", 0.45, "fi"},
                                                   {"koi8-r", 0.1, "ru"},
                                                   {"iso8859-10", 0.5, "fi"}}));
  // 0xBB is one of its own letters: unchanged.
  EXPECT_EQ(DemoteNicheLatin("p\xBBiv", r), r);
}

// The samples differ only in 0x81, a Tajik letter in KOI8-T but box drawing in KOI8-R. That one
// byte lifts koi8-t from third place at 0.1; 0xF0 and 0xD2 are Russian letters in both pages and
// prove nothing.
TEST(PromoteKoi8t, OnTajikBytes) {
  const R r = {{"koi8-r", 0.5, "ru"}, {"cp1251", 0.4, "ru"}, {"koi8-t", 0.1, "tg"}};
  EXPECT_EQ(PromoteKoi8t("\xF0\x81\xD2", r)[0].enc, "koi8-t");
  EXPECT_EQ(PromoteKoi8t("\xF0\xD2", r), r);
}

TEST(PromoteMacOnCrLineEndings, Table) {
  // A gap of 0.004 is close enough for the line endings to decide; the 0.01 in `far` is not.
  const R r = {{"cp1252", 0.5, "fr"}, {"mac-roman", 0.496, "fr"}};
  const std::string cr = "caf\x8E\rth\x8E\rb\x8E\r";
  EXPECT_EQ(PromoteMacOnCrLineEndings(cr, r)[0].enc, "mac-roman");
  EXPECT_EQ(PromoteMacOnCrLineEndings("caf\x8E\rth\x8E\r", r), r);  // two CRs
  EXPECT_EQ(PromoteMacOnCrLineEndings(cr + "\n", r), r);            // an LF
  // Same bytes and confidences as `r`; only the leader's language differs, and that alone blocks
  // the promotion.
  const R zxx = {{"cp1252", 0.5, "zxx"}, {"mac-roman", 0.496, "fr"}};
  EXPECT_EQ(PromoteMacOnCrLineEndings(cr, zxx), zxx);
  const R far = {{"cp1252", 0.5, "fr"}, {"mac-roman", 0.49, "fr"}};
  EXPECT_EQ(PromoteMacOnCrLineEndings(cr, far), far);
}

TEST(PreferHanReadingInWords, WordsDecideBetweenChineseAndJapanese) {
  // "東京都新宿区,営業部長,経理担当,総務課長" in EUC-JP, and "北京市朝阳区,销售经理,
  // 财务主管,技术总监" in GB18030.
  const std::string japanese =
      "\xC5\xEC\xB5\xFE\xC5\xD4\xBF\xB7\xBD\xC9\xB6\xE8,\xB1\xC4\xB6\xC8\xC9\xF4"
      "\xC4\xB9,\xB7\xD0\xCD\xFD\xC3\xB4\xC5\xF6,\xC1\xED\xCC\xB3\xB2\xDD\xC4\xB9\n";
  const std::string chinese =
      "\xB1\xB1\xBE\xA9\xCA\xD0\xB3\xAF\xD1\xF4\xC7\xF8,\xCF\xFA\xCA\xDB\xBE\xAD"
      "\xC0\xED,\xB2\xC6\xCE\xF1\xD6\xF7\xB9\xDC,\xBC\xBC\xCA\xF5\xD7\xDC\xBC\xE0\n";
  // Both pages decode either sample, and the confidences are only 0.01 apart, so the words have to
  // settle it.
  const R gb_first = {{"gb18030", 0.4, "zh"}, {"euc_jis_2004", 0.39, "ja"}};
  EXPECT_EQ(PreferHanReadingInWords(japanese, gb_first)[0].enc, "euc_jis_2004");
  EXPECT_EQ(PreferHanReadingInWords(chinese, gb_first), gb_first);
  const R japanese_first = {{"euc_jis_2004", 0.4, "ja"}, {"gb18030", 0.39, "zh"}};
  EXPECT_EQ(PreferHanReadingInWords(japanese, japanese_first), japanese_first);
  // Too few ideographs to judge.
  EXPECT_EQ(PreferHanReadingInWords("\xC5\xEC\xB5\xFE\n", gb_first), gb_first);
}

TEST(PreferDecodableOnTie, DanglingLead) {
  const std::string sample = "plain ascii text \x82";
  // The gap here is 0.1, far wider than in the dead-heat rules. 0x82 opens a two-byte character in
  // Shift_JIS and nothing follows it, whereas in cp1252 it is a complete character.
  const R r = {{"shift_jis_2004", 0.5, "ja"}, {"cp1252", 0.4, "en"}};
  EXPECT_TRUE(DanglingTailWithAsciiPrefix(sample, "shift_jis_2004"));
  EXPECT_EQ(PreferDecodableOnTie(sample, r, false)[0].enc, "cp1252");
  EXPECT_EQ(PreferDecodableOnTie(sample, r, true), r);  // the cut came from truncation
  EXPECT_FALSE(DecodesUnderPublicNames("\x81", "cp1252"));
  EXPECT_TRUE(DecodesUnderPublicNames("caf\xE9", "cp1252"));
}

}  // namespace
}  // namespace ks::chardet

namespace ks::chardet {
namespace {

// The rules that weigh what the high bytes read as: the winner expected
// first for each ranking.
TEST(PostprocessRules, HighByteReadings) {
  // In cp1252 the same bytes are letters and punctuation (É, Í, », º), so high bytes alone do not
  // show that a box was drawn.
  const std::string box = "\xC9\xCD\xCD\xCD\xBB\n\xBA x \xBA\n";  // a box in cp437
  struct Case {
    std::string label;
    std::string sample;
    R ranked;
    // Only rules that take the sample and the ranking fit this pointer; one that takes a flag as
    // well, or the ranking alone, needs its own test.
    std::vector<Result> (*rule)(std::string_view, const R&);
    std::string winner;
  };
  // Some winners come from third place: 0xE9 and 0x80 read as é and € in both cp1250 and cp1252,
  // so cp1252 wins at 0.19 over 0.2, and without boxes cp850 is passed over along with cp437. In
  // the hiragana case GB18030 holds the same kana at the same bytes, so decoding cannot separate
  // the pages; the presence of kana does.
  const std::vector<Case> cases = {
      {"em dash is a C1 control in ISO-8859-1",
       "a \x97 b",
       {{"iso8859-1", 0.3, "en"}, {"cp1252", 0.29, "en"}},
       PreferPrintableOverC1,
       "cp1252"},
      {"a page ranked far lower does not take over",
       "a \x97 b",
       {{"iso8859-1", 0.3, "en"}, {"cp1252", 0.05, "en"}},
       PreferPrintableOverC1,
       "iso8859-1"},
      {"of pages reading alike, Windows-1252",
       "caf\xE9 \x80",
       {{"iso8859-14", 0.3, "ga"}, {"cp1250", 0.2, "ro"}, {"cp1252", 0.19, "en"}},
       PreferPrintableOverC1,
       "cp1252"},
      {"box-drawn table keeps its DOS page",
       box,
       {{"cp437", 0.3, "zxx"}, {"cp1252", 0.2, "en"}},
       RequireBoxDrawingForDos,
       "cp437"},
      {"table model without boxes gives way",
       "caf\xE9 1,2,3",
       {{"cp437", 0.3, "zxx"}, {"cp850", 0.2, "fr"}, {"cp1252", 0.1, "fr"}},
       RequireBoxDrawingForDos,
       "cp1252"},
      {"DOS page whose high bytes read as words keeps its place",
       "caf\x82 cr\x8Ame \x85 la",
       {{"cp850", 0.3, "fr"}, {"cp1252", 0.29, "fr"}},
       RequireBoxDrawingForDos,
       "cp850"},
      {"Cyrillic letters are not box drawing",
       "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0",
       {{"cp866", 0.3, "ru"}, {"cp1251", 0.29, "ru"}},
       RequireBoxDrawingForDos,
       "cp1251"},
      {"hiragana runs make the text Japanese",
       "\xA4\xA2\xA4\xEA\xA4\xAC\xA4\xC8\xA4\xA6",
       {{"gb18030", 0.3, "zh"}, {"euc_jis_2004", 0.2, "ja"}},
       PromoteJapaneseOnKana,
       "euc_jis_2004"},
      {"no kana, no change",
       "\xC5\xEC\xB5\xFE",
       {{"gb18030", 0.3, "zh"}, {"euc_jis_2004", 0.2, "ja"}},
       PromoteJapaneseOnKana,
       "gb18030"},
  };
  for (const Case& c : cases) {
    // front() needs a non-empty list, so a rule may reorder the candidates but must not drop them
    // all.
    EXPECT_EQ(c.rule(c.sample, c.ranked).front().enc, c.winner) << c.label;
  }
}

}  // namespace
}  // namespace ks::chardet
