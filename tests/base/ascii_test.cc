#include "base/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

TEST(AsciiLower, LowersOnlyAsciiLetters) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"SELECT Name", "select name"},
      {"", ""},
      {"a1_B2-[Z]@", "a1_b2-[z]@"},
      {"\u00C9T\u00C9", "\u00C9t\u00C9"},  // other letters keep their bytes, so offsets hold
      {"\xFF"
       "A",
       "\xFF"
       "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiLower(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace ks
