/*
 * Pins the exact text ShortestFloatText gives for ordinary doubles, very large and small ones,
 * negative zero and the non-finite values.
 */
#include "files/readers/xls/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ks::files::readers::xls {
namespace {

TEST(ShortestFloatText, Forms) {
  struct Case {
    double v;
    std::string want;
  };
  // Plain notation runs from 0.0001 up to 1e15; 1e16 and 0.00001 switch to an exponent. Whole
  // numbers in plain form keep a trailing .0.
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
}  // namespace ks::files::readers::xls
