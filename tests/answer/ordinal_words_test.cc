#include "answer/ordinal_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

namespace ks::answer {
namespace {

TEST(OrdinalPlace, ReadsWordsAndDigitsWithTheirRightEnding) {
  const std::pair<std::string_view, int64_t> cases[] = {
      {"first", 1},
      {"second", 2},
      {"twelfth", 12},
      {"1st", 1},
      {"2nd", 2},
      {"3rd", 3},
      {"11th", 11},
      {"12th", 12},
      {"13th", 13},
      {"21st", 21},
      {"102nd", 102},
      // Not ordinals: a wrong ending, a leading zero, a bare number, another word.
      {"2th", 0},
      {"11st", 0},
      {"02nd", 0},
      {"2", 0},
      {"seconds", 0},
      {"", 0}};
  for (const auto& [word, place] : cases) EXPECT_EQ(OrdinalPlace(word), place) << word;
}

TEST(OrdinalWrittenAt, FindsTheFirstWholeWordEitherWay) {
  using Span = std::optional<std::pair<size_t, size_t>>;
  EXPECT_EQ(OrdinalWrittenAt("between second and third", 2), (Span{{8, 14}}));
  EXPECT_EQ(OrdinalWrittenAt("the 3rd or the third", 3), (Span{{4, 7}}));
  EXPECT_EQ(OrdinalWrittenAt("the third or the 3rd", 3), (Span{{4, 9}}));
  // Part of a longer word, or not said at all.
  EXPECT_EQ(OrdinalWrittenAt("two seconds later", 2), Span{});
  EXPECT_EQ(OrdinalWrittenAt("the 23rd rank", 3), Span{});
  EXPECT_EQ(OrdinalWrittenAt("first place", 0), Span{});
}

}  // namespace
}  // namespace ks::answer
