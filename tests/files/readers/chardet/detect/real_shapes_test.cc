// Shapes of real files that the detector used to get wrong: non-Latin text
// after many lines of ASCII, short notes with a few foreign words, Japanese
// in kana only, short kanji tables, Windows-1252 with a typographic character
// or two, a large ASCII file with one accented word near its end, tables of
// Japanese names and places in kanji alone (EUC-JP and GB18030 share their
// byte ranges), Hebrew in EBCDIC (every letter below 0x80). Each case must
// decode to its own text under the name the detector gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/detect.h"
#include "files/readers/chardet/detect/encode.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

using namespace std::string_literals;

// `rows` numbered ASCII lines of a product table.
std::string AsciiRows(int rows) {
  std::string out = "id,code,qty\n";
  for (int i = 0; i < rows; ++i) {
    out += std::to_string(i) + ",SKU" + std::to_string(100000 + i * 7) + "," +
           std::to_string(i % 97) + "\n";
  }
  return out;
}

// `lines` lines of a table whose second column cycles through `names`.
std::string NameRows(const std::vector<std::string>& names, int lines) {
  std::string out;
  for (int i = 0; i < lines; ++i)
    out += std::to_string(9000 + i) + "," + names[i % names.size()] + ",1\n";
  return out;
}

const std::vector<std::string> kRussianNames = {"Иванов Пётр", "Смирнова Ольга", "Кузнецов Дмитрий",
                                                "Попова Анна", "Соколов Игорь",  "Лебедева Мария"};
const std::vector<std::string> kGreekWords = {"Αθήνα και Θεσσαλονίκη", "Πληροφορίες για το προϊόν",
                                              "Τιμή με ΦΠΑ", "Επικοινωνία με το κατάστημα"};
// Names with their readings in kana, as address lists keep them.
const std::vector<std::string> kJapaneseNames = {
    "山田太郎,やまだたろう",   "佐藤花子,さとうはなこ", "鈴木一郎,すずきいちろう",
    "高橋美咲,たかはしみさき", "田中健太,たなかけんた", "伊藤誠,いとうまこと"};

// Staff lists in ideographs alone: Japanese names, prefectures and
// departments; Chinese names, cities and titles.
const std::string kJapaneseKanjiStaff =
    "氏名,勤務地,部署\n"
    "山田太郎,東京都新宿区西新宿,営業部長\n"
    "佐藤花子,大阪府大阪市北区,経理担当\n"
    "鈴木一郎,神奈川県横浜市,人事部\n"
    "高橋美咲,愛知県名古屋市中区,総務課長\n"
    "田中健太,福岡県福岡市博多区,技術開発本部\n"
    "伊藤誠,北海道札幌市中央区,品質管理部\n";
const std::string kChineseStaff =
    "张伟,北京市朝阳区建国路,销售经理\n"
    "王芳,上海市浦东新区世纪大道,财务主管\n"
    "李娜,广东省深圳市南山区,人力资源部\n"
    "刘洋,浙江省杭州市西湖区,技术总监\n"
    "陈静,四川省成都市武侯区,市场营销部\n"
    "杨磊,湖北省武汉市洪山区,客户服务中心\n";

// A web page with a few Greek words in its first 16 KB of markup and Greek
// text after it.
std::string GreekPage() {
  std::string page = "<html><head><title>Κατάλογος</title></head><body>\n";
  while (page.size() < 20000) page += "<div class=\"item\"><a href=\"/p/1234\">link</a></div>\n";
  page += NameRows(kGreekWords, 400);
  return page;
}

std::string LateAccent(std::string_view word) {
  std::string text = AsciiRows(20000);
  text += "20001,";
  text += word;
  text += ",1\n";
  return text;
}

struct Case {
  std::string label;
  std::string text;  // UTF-8
  std::string enc;   // registry name to write it in
};

std::vector<Case> Cases() {
  return {
      {"ascii ids then Russian, cp1251", AsciiRows(1200) + NameRows(kRussianNames, 60), "cp1251"},
      {"ascii ids then Russian, koi8-r", AsciiRows(1200) + NameRows(kRussianNames, 60), "koi8-r"},
      {"markup then Greek", GreekPage(), "iso8859-7"},
      {"em dash", "The meeting \u2014 held on Monday \u2014 was short.\nNext steps are pending.\n",
       "cp1252"},
      {"curly quotes", "He said \u201Cdone\u201D and left at 5pm. Total 120 units.\n", "cp1252"},
      {"pound prices", "item;price\nCoffee;\u00A33.50\nTea;\u00A32.00\n", "cp1252"},
      {"euro prices", "name;price\nCaf\u00E9;3,50 \u20AC\nTh\u00E9;2,00 \u20AC\n", "cp1252"},
      {"short Cyrillic note, iso8859-5",
       "Order 1234 shipped 2024-03-01. Note: Привет мир, спасибо за заказ.\n", "iso8859-5"},
      {"short Cyrillic note, cp1251", "Ticket 77: клиент просит перезвонить завтра утром. OK\n",
       "cp1251"},
      {"hiragana only, shift_jis",
       "こんにちは、きょうはいいてんきですね。あしたもはれるでしょう。\n", "shift_jis_2004"},
      {"hiragana only, euc-jp", "ありがとうございます。またきてね。\n", "euc_jis_2004"},
      {"katakana only, euc-jp", "コーヒー,300\nサンドイッチ,450\nケーキ,380\n", "euc_jis_2004"},
      {"kanji names, euc-jp", "id,name,reading\n" + NameRows(kJapaneseNames, 10), "euc_jis_2004"},
      {"kanji names, shift_jis", "id,name,reading\n" + NameRows(kJapaneseNames, 10),
       "shift_jis_2004"},
      {"late e acute", LateAccent("caf\u00E9"), "cp1252"},
      {"late copyright", LateAccent("\u00A9 2024"), "cp1252"},
      {"late Cyrillic", LateAccent("Москва"), "cp1251"},
      {"kanji staff list, euc-jp", kJapaneseKanjiStaff, "euc_jis_2004"},
      {"kanji staff list, shift_jis", kJapaneseKanjiStaff, "shift_jis_2004"},
      {"Chinese staff list, gb18030", kChineseStaff, "gb18030"},
      {"Hebrew notice, cp424",
       "שלום לכולם, הפגישה תתקיים ביום שני בבוקר.\nנא לאשר את ההזמנה מראש.\n", "cp424"},
  };
}

TEST(DetectRealShapes, DecodeToTheirOwnText) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    const std::optional<testing::Encoded> encoded = testing::EncodeTo(c.text, c.enc);
    ASSERT_TRUE(encoded && encoded->lost == 0);
    const Detection d = Detect(encoded->bytes);
    ASSERT_TRUE(d.found);
    const Decoded decoded = Decode(encoded->bytes, d.name);
    EXPECT_TRUE(decoded.ok() && decoded.text == c.text) << "detected " << d.name;
  }
}

// ASCII with many "@" (the EBCDIC word separator) stays ASCII.
TEST(DetectRealShapes, AtSignsInAsciiAreNoEbcdic) {
  std::string emails;
  for (int i = 0; i < 40; ++i) emails += "user" + std::to_string(i) + "@example.org\n";
  std::string handles;
  for (const char* name : {"alice", "bob", "carol_x", "dave99", "eve", "frank", "grace", "heidi"})
    handles += "@"s + name + "\n";
  for (const std::string& text :
       {emails, handles, "@a@b@c@d@e@f@g@h@i@j@k@l@m@n@o@p@q@r@s@t@u@v@w\n"s,
        std::string(60, '@')}) {
    EXPECT_EQ(Detect(text).name, "ascii") << text;
  }
}

TEST(DetectRealShapes, DosPagesWinOnBoxDrawing) {
  const std::string table =
      "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2566\u2550\u2550\u2550\u2550\u2557\n"
      "\u2551 Item \u2502 Qty\u2551\n\u2551 Caf\u00E9 \u2502  12\u2551\n"
      "\u255A\u2550\u2550\u2550\u2550\u2550\u2550\u2569\u2550\u2550\u2550\u2550\u255D\n";
  for (std::string_view enc : {"cp437", "cp850"}) {
    const std::string bytes = testing::EncodeTo(table, enc)->bytes;
    const Detection d = Detect(bytes);
    EXPECT_EQ(Decode(bytes, d.name).text, table) << enc << " detected " << d.name;
  }
}

TEST(DetectRealShapes, EveryReportedNameIsUniformAndResolves) {
  for (const EncodingInfo& info : Registry()) {
    const std::string_view shown = DisplayName(info.name);
    EXPECT_EQ(LookupEncoding(shown), info.name) << shown;
    if (info.name == "utf-8" || info.name == "ascii") continue;
    EXPECT_NE(shown, info.name) << "shown raw";
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(shown.front()))) << shown;
  }
}

}  // namespace
}  // namespace ks::chardet
