#include "files/readers/xls/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ks::xls {
namespace {

TEST(QuotedBytes, Forms) {
  struct Case {
    std::string bytes;
    std::string want;
  };
  const Case cases[] = {
      {std::string("\x09\x08\x00\x06\x00\x05\x41\x00", 8), R"(b'\t\x08\x00\x06\x00\x05A\x00')"},
      {"\xD0\xCF\x11\xE0", R"(b'\xd0\xcf\x11\xe0')"},
      {"", "b''"},
      {"ab'c", "b\"ab'c\""},
      {"a'\"b", R"(b'a\'"b')"},
      {"\\\x7F\r\n", R"(b'\\\x7f\r\n')"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedBytes(c.bytes), c.want) << c.want;
}

TEST(QuotedText, Forms) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"Workbook", "'Workbook'"},  {"a\u00A0b", R"('a\xa0b')"},
      {"\uFEFFx", R"('\ufeffx')"}, {"\u00E9t\u00E9 \u4E2D\u03B1", "'\u00E9t\u00E9 \u4E2D\u03B1'"},
      {"\u00AD", R"('\xad')"},     {"\U000F0000", R"('\U000f0000')"},
      {"it's", "\"it's\""},        {"x (from SSCS)", "'x (from SSCS)'"},
      {"\t\x01", R"('\t\x01')"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedText(c.text), c.want) << c.want;
}

TEST(ShortestFloatText, Forms) {
  struct Case {
    double v;
    std::string want;
  };
  const Case cases[] = {
      {1e16, "1e+16"},
      {0.000015, "1.5e-05"},
      {1e100, "1e+100"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.001, "0.001"},
      {123, "123.0"},
      {1e15, "1000000000000000.0"},
      {2.5, "2.5"},
      {-1, "-1.0"},
      {-0.0, "-0.0"},
      {1.0 / 3, "0.3333333333333333"},
      {2958466, "2958466.0"},
      {-1.5, "-1.5"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestFloatText(c.v), c.want) << c.want;
}

}  // namespace
}  // namespace ks::xls
