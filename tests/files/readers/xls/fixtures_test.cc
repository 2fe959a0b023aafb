// The committed fixture workbooks open to known cells: one of every BIFF
// version written by tools/xls/make_corpus from the byte builder, and two
// saved by an office suite.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "files/readers/xls/xls.h"
#include "files/readers/xls/xls_builder.h"

namespace ks::files::readers::xls {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KS_FIXTURES_DIR) + "/xls/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Fixtures, EveryVersionOpens) {
  const std::string biff8 =
      "v=80 d=1\nData 4x2\n0,0 t:alpha\n0,1 t:beta\n1,0 d:45000\n1,1 n:12.34\n"
      "2,0 b:1\n2,1 e:7\n3,0 t:ok\n3,1 t:lbl\nHidden 1x1\n0,0 n:1\n";
  const std::string biff5 =
      "v=70 d=0\n\u0418\u043C\u044F 1x2\n0,0 t:\u0414\u0430\n0,1 d:43831\nB 3x3\n2,2 n:1\n";
  struct Case {
    std::string file;
    std::string want;
  };
  const Case cases[] = {
      {"biff2.xls", "v=20 d=0\nSheet 1 2x2\n0,0 n:7\n1,0 n:2.5\n1,1 t:hi\n"},
      {"biff3.xls", "v=30 d=0\nSheet 1 2x1\n0,0 d:43831\n1,0 t:x\n"},
      {"biff4.xls", "v=40 d=0\nSheet 1 1x2\n0,0 n:3\n0,1 t:\u00E9\n"},
      {"biff4w.xls", "v=45 d=0\nA 1x1\n0,0 n:1\n"},
      {"biff5.xls", biff5},
      {"biff5_bare.xls", biff5},
      {"biff8.xls", biff8},
      {"biff8_short_stream.xls", biff8},
      {"biff8_fragmented.xls", biff8},
  };
  for (const auto& c : cases) {
    const std::string bytes = Fixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(testing::OpenAndShow(bytes), c.want) << c.file;
  }
}

// Workbooks saved once by an office suite (BIFF 8): real compound documents
// with a short-stream container, XF and STYLE tables, notes and links.
TEST(Fixtures, OfficeSavedWorkbooks) {
  EXPECT_EQ(testing::OpenAndShow(Fixture("office_biff8.xls")),
            "v=80 d=0\nData 3x5\n0,0 t:name\n0,1 t:amount\n0,2 t:when\n0,3 t:ok\n"
            "0,4 t:label\n1,0 t:Zo\u00EB \u00C5ngstr\u00F6m\n1,1 n:12.5\n1,2 d:45358\n"
            "1,3 n:1\n1,4 n:0\n2,0 t:\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8\n"
            "2,1 n:1.23457e+06\n2,2 d:45358.6\n2,3 n:0\n2,4 e:7\nHidden 1x1\n"
            "0,0 n:-0.25\nEmpty 0x0\n");

  // A shared string table that runs over several CONTINUE records, with
  // 8-bit and 16-bit strings.
  const Book book = Open(Fixture("office_biff8_long_sst.xls"));
  ASSERT_EQ(book.Sheets().size(), 1u);
  const Sheet& sheet = book.Sheets()[0];
  ASSERT_EQ(sheet.NRows(), 1000);
  for (int r = 0; r < sheet.NRows(); ++r) {
    char want[32];
    std::snprintf(want, sizeof want, "item %05d ", r);
    const std::string text(sheet.Cell(r, 0).text);
    ASSERT_EQ(text, want + std::string(r % 3 == 0 ? "\u65E5\u672C" : "plain")) << r;
    ASSERT_EQ(sheet.Cell(r, 1).number, r * 1.5) << r;
  }
}

}  // namespace
}  // namespace ks::files::readers::xls
