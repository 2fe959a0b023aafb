#include "files/readers/chardet/detect/plausibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/detect.h"
#include "files/readers/chardet/detect/encode.h"

namespace ks::chardet {
namespace {

std::string InEncoding(std::string_view utf8, std::string_view enc) {
  const std::optional<testing::Encoded> written = testing::EncodeTo(utf8, enc);
  EXPECT_TRUE(written.has_value()) << enc;
  return written ? written->bytes : "";
}

// Text as a page of another script shows it.
std::string Misread(std::string_view utf8, std::string_view written_in, std::string_view read_as) {
  return DecodeReplace(InEncoding(utf8, written_in), read_as);
}

const std::string kRussianPrices =
    "Цены указаны в рублях, доставка по городу оплачивается отдельно.";
const std::string kGreek = "Οι τιμές αναγράφονται σε ευρώ, η μεταφορά χρεώνεται χωριστά.";

TEST(JudgeLetters, TellsTextFromAnotherPagesReadingOfIt) {
  struct Case {
    std::string name;
    std::string text;
    double min_share;
    double max_share;
  };
  const std::vector<Case> cases = {
      {"russian", kRussianPrices, 0.8, 1.0},
      {"greek", kGreek, 0.8, 1.0},
      // Latin text has few pairs outside ASCII, and a small share of them
      // unseen counts for more.
      {"german",
       "Die Lieferung erfolgt nächste Woche; größere Mengen für März bitte früher bestellen.", 0.6,
       1.0},
      {"russian as windows-1252", Misread(kRussianPrices, "cp1251", "cp1252"), 0.0, 0.2},
      {"russian as mac-roman", Misread(kRussianPrices, "cp1251", "mac-roman"), 0.0, 0.2},
      {"greek as windows-1252", Misread(kGreek, "iso8859-7", "cp1252"), 0.0, 0.2},
      // Pages of one script read each other as letters of that script: the
      // byte-pair models tell those apart, the letters only halfway.
      {"koi8-r as windows-1251", Misread(kRussianPrices, "koi8-r", "cp1251"), 0.0, 0.5},
      // A Latin letter inside a Cyrillic word, a capital after small letters.
      {"mixed scripts", "Цeмент пpодаётся мeшками", 0.0, 0.3},
      {"capital inside", "цемЕНТ пРОДАЁТСЯ мешКАМИ", 0.0, 0.3},
      // Letters read as symbols break the words they stood in.
      {"symbols between letters", "l³kkub t¹¹d v©©b k±±l", 0.0, 0.1},
  };
  for (const Case& c : cases) {
    const Plausibility p = JudgeLetters(c.text);
    EXPECT_GE(p.pairs, 6) << c.name;
    EXPECT_GE(p.share, c.min_share) << c.name << ": " << c.text;
    EXPECT_LE(p.share, c.max_share) << c.name << ": " << c.text;
  }
}

TEST(JudgeLetters, JudgesNothingInAsciiOrEmptyText) {
  for (const std::string text : {"", "Plain ASCII words, 42 of them; nothing else.", "12,5 %"}) {
    EXPECT_EQ(JudgeLetters(text).pairs, 0) << text;
  }
}

TEST(JudgeReading, NothingJudgedWithoutADecoderOrOnBytesThatDoNotDecode) {
  EXPECT_EQ(JudgeReading(InEncoding(kRussianPrices, "cp1251"), "no-such-page").pairs, 0);
  EXPECT_EQ(JudgeReading("\x81\x81\x81 abc", "cp1252").pairs, 0);  // 0x81 is undefined there
  EXPECT_GT(JudgeReading(InEncoding(kRussianPrices, "cp1251"), "cp1251").pairs, 0);
}

TEST(PreferPlausibleReading, BringsForwardTheReadingWithPlausibleLetters) {
  const std::string russian = InEncoding(kRussianPrices, "cp1251");
  const std::vector<Result> ranked = {
      {"cp1252", 0.4, "fi"}, {"iso8859-15", 0.3, "fi"}, {"cp1251", 0.2, "ru"}};
  const std::vector<Result> got = PreferPlausibleReading(russian, ranked);
  ASSERT_EQ(got.size(), ranked.size());
  EXPECT_EQ(got[0].enc, "cp1251");
  EXPECT_DOUBLE_EQ(got[0].conf, 0.4);
  EXPECT_EQ(got[1].enc, "cp1252");
}

TEST(PreferPlausibleReading, KeepsTheRankingWhenLettersCannotTellOrTheLeaderIsPlausible) {
  struct Case {
    std::string name;
    std::string sample;
    std::vector<Result> ranked;
  };
  const std::vector<Case> cases = {
      {"plausible leader",
       InEncoding(kRussianPrices, "cp1251"),
       {{"cp1251", 0.4, "ru"}, {"koi8-r", 0.3, "ru"}}},
      {"too few letters",
       InEncoding("1;Цена;5", "cp1251"),
       {{"cp1252", 0.4, "fi"}, {"cp1251", 0.3, "ru"}}},
      {"multibyte leader",
       InEncoding("価格は消費税込みの円表示です。", "euc_jis_2004"),
       {{"euc_jis_2004", 0.4, "ja"}, {"cp1251", 0.3, "ru"}}},
      {"single candidate", InEncoding(kRussianPrices, "cp1251"), {{"cp1252", 0.4, "fi"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreferPlausibleReading(c.sample, c.ranked), c.ranked) << c.name;
  }
}

// Shapes the byte-pair ranking alone used to give to a page of another
// script or a Mac page: headings in capitals, a table exported from DOS.
TEST(PreferPlausibleReading, DetectionReadsThemAsTheirOwnText) {
  struct Case {
    std::string text;
    std::string enc;
  };
  const std::string estonian_table =
      "EHITUSMATERJALIDE HINNAKIRI\n1001;Tasumine toimub pangaülekandega;17,50\n"
      "1002;koosolek lükkub teisipäeva;34,50\n1003;Igakuine müügiaruanne;51,50\n"
      "1004;Töötajad peavad lähetuskulude;68,50\n";
  const std::vector<Case> cases = {
      {"ПРАЙС-ЛИСТ НА 2024 ГОД\n", "cp1251"},
      {"ПРАЙС-ЛИСТ НА 2024 ГОД\n", "iso8859-5"},
      {"ПРАЙС-ЛИСТ НА 2024 ГОД\n", "cp866"},
      {estonian_table, "cp1257"},
      {estonian_table, "cp775"},
  };
  for (const Case& c : cases) {
    const std::string bytes = InEncoding(c.text, c.enc);
    const Detection d = Detect(bytes);
    ASSERT_TRUE(d.found) << c.enc;
    const Decoded got = Decode(bytes, d.name);
    EXPECT_TRUE(got.ok() && got.text == c.text) << c.enc << " read as " << d.name;
  }
}

}  // namespace
}  // namespace ks::chardet
