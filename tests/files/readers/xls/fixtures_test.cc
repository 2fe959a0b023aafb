// The committed fixture workbooks of every BIFF version (written by
// tools/xls/make_corpus from the byte builder) open to known cells.
#include <fstream>
#include <sstream>
#include <string>

#include "files/readers/xls/xls_builder.h"
#include "gtest/gtest.h"

namespace ks::xls {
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

}  // namespace
}  // namespace ks::xls
