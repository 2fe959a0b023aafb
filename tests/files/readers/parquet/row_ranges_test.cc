#include "files/readers/parquet/row_ranges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::files::readers::parquet {
namespace {

using ::testing::ElementsAreArray;

TEST(RangeCuts, SplitsAtRowGroupBoundariesIntoEvenRanges) {
  const struct {
    std::vector<int64_t> groups;
    int max_ranges;
    std::vector<int64_t> want;
  } cases[] = {
      {{}, 8, {}},
      {{100}, 8, {}},
      {{100, 100}, 1, {}},
      {{100, 100}, 0, {}},
      {{10, 10, 10, 10}, 2, {20}},
      {{10, 10, 10, 10}, 4, {10, 20, 30}},
      // More ranges allowed than there are row groups: one range per group.
      {{10, 10, 10, 10}, 8, {10, 20, 30}},
      // Each cut at the boundary nearest its share: 120 is nearer 100 than 200.
      {{100, 100, 40}, 2, {100}},
      // Uneven groups: one large group is a range of its own.
      {{1000, 1, 1, 1}, 4, {1000}},
      {{4096, 4096, 1808}, 2, {4096}},
      {{4096, 4096, 1808}, 3, {4096, 8192}},
      // Empty row groups never make an empty range.
      {{0, 50, 0, 0, 50, 0}, 4, {50}},
      {{0, 0, 0}, 4, {}},
      {{0, 7}, 4, {}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(RangeCuts(c.groups, c.max_ranges), ElementsAreArray(c.want))
        << ::testing::PrintToString(c.groups) << " into " << c.max_ranges;
  }
}

TEST(RangeCuts, RangesAreNonEmptyAndAscending) {
  // Groups of irregular sizes, some empty, split every way.
  std::vector<int64_t> groups;
  for (int64_t g = 0; g < 40; ++g) groups.push_back((g * 7919) % 13 == 0 ? 0 : 1 + (g * 31) % 97);
  int64_t total = 0;
  for (const int64_t rows : groups) total += rows;
  for (int max_ranges = 1; max_ranges <= 50; ++max_ranges) {
    const std::vector<int64_t> cuts = RangeCuts(groups, max_ranges);
    ASSERT_LE(cuts.size() + 1, static_cast<size_t>(max_ranges));
    int64_t previous = 0;
    for (const int64_t cut : cuts) {
      ASSERT_GT(cut, previous) << max_ranges;
      ASSERT_LT(cut, total) << max_ranges;
      previous = cut;
    }
  }
}

TEST(RangeFilter, BoundsEachRangeAndLeavesTheEndsOpen) {
  const std::vector<int64_t> cuts = {10, 20};
  EXPECT_EQ(RangeFilter(cuts, 0), "file_row_number < 10");
  EXPECT_EQ(RangeFilter(cuts, 1), "file_row_number >= 10 AND file_row_number < 20");
  EXPECT_EQ(RangeFilter(cuts, 2), "file_row_number >= 20");
}

}  // namespace
}  // namespace ks::files::readers::parquet
