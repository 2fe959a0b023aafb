// Small tables in the legacy pages of non-Latin scripts come through the
// direct add as their own text: a Russian price list in Windows-1251, a Greek
// one in ISO 8859-7 and an Arabic one in Windows-1256, about 400 bytes each,
// never as the Western page would show them ("Öåìåíò" for "Цемент").
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;

// The UTF-8 text written in `charset` (an iconv name); empty when iconv cannot.
std::string WriteIn(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in = utf8;
  std::string out(in.size() * 2, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size();
  size_t dst_left = out.size();
  const size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return "";
  out.resize(out.size() - dst_left);
  return out;
}

struct PriceList {
  const char* file;
  const char* charset;
  std::vector<std::string> names;  // one row each
};

// "code,name,unit,price" rows of the names, numbered from 1001.
std::string Csv(const PriceList& list) {
  std::string csv = "code,name,unit,price\n";
  for (size_t i = 0; i < list.names.size(); ++i) {
    csv +=
        std::to_string(1001 + i) + "," + list.names[i] + "," + std::to_string(5 + i * 7) + ".50\n";
  }
  return csv;
}

TEST(DirectAdd, NonLatinPriceListsReadAsTheirOwnText) {
  const std::vector<PriceList> lists = {
      {"prices_ru.csv",
       "CP1251",
       {"Цемент М500 в мешках", "Песок речной мытый", "Кирпич красный полнотелый",
        "Гвозди строительные", "Доска обрезная сосновая", "Краска белая для фасада",
        "Клей плиточный усиленный", "Утеплитель минеральный", "Шпатлёвка финишная",
        "Плитка керамическая настенная", "Цемент белый декоративный"}},
      {"prices_el.csv",
       "ISO-8859-7",
       {"Τσιμέντο σε σακιά", "Άμμος θαλάσσης πλυμένη", "Τούβλα κόκκινα συμπαγή",
        "Καρφιά οικοδομικά", "Σανίδα πεύκου κομμένη", "Χρώμα λευκό για προσόψεις",
        "Κόλλα πλακιδίων ενισχυμένη", "Μόνωση ορυκτοβάμβακα", "Στόκος φινιρίσματος",
        "Πλακάκια κεραμικά τοίχου", "Τσιμέντο λευκό διακοσμητικό"}},
      {"prices_ar.csv",
       "CP1256",
       {"أسمنت في أكياس", "رمل نهري مغسول", "طوب أحمر مصمت", "مسامير بناء", "ألواح خشب صنوبر",
        "دهان أبيض للواجهات", "غراء بلاط مقوى", "عازل من الصوف المعدني", "معجون تشطيب نهائي",
        "بلاط أرضيات رمادي", "أنابيب بلاستيكية للمياه", "سلك كهربائي نحاسي", "بلاط جدران أبيض لامع",
        "طلاء مقاوم للرطوبة"}},
  };
  ks::testing::TempDir dir;
  std::shared_ptr<Engine> engine = Engine::Open((dir.path() / "files").string());
  const Context ctx;
  for (const PriceList& list : lists) {
    SCOPED_TRACE(list.file);
    const std::string bytes = WriteIn(Csv(list), list.charset);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GE(bytes.size(), 350u);
    EXPECT_LE(bytes.size(), 450u);

    const LoadReport report = engine->Load(ctx, bytes, list.file, "", {.actor = "ana"});
    ASSERT_EQ(report.rows_loaded, static_cast<int64_t>(list.names.size()));
    std::vector<store::RowMap> rows =
        engine->St().QueryJ(ctx, "SELECT name FROM " + report.table + " ORDER BY code");
    ASSERT_EQ(rows.size(), list.names.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]["name"], list.names[i]);
  }
  engine->Close();
}

}  // namespace
}  // namespace ks::files::engine
