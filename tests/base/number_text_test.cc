/*
 * Checks comma grouping of signed 64-bit integers through a table that runs from zero to both ends
 * of the range.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace ks {
namespace {

TEST(Thousands, CommaGroups) {
  struct Case {
    int64_t n;
    std::string want;
  };
  // The minimum is the hard case: its magnitude is one more than the maximum, so negating it as
  // int64_t would overflow.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234, "1,234"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {-100, "-100"},
      {-123, "-123"},  // no comma after the sign
      {-1234, "-1,234"},
      {-1000000, "-1,000,000"},
      {-1234567, "-1,234,567"},
      {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Thousands(c.n), c.want) << c.n;
}

}  // namespace
}  // namespace ks
