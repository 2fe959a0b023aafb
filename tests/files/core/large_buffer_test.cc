/*
 * Checks that vectors using LargeBufferAllocator keep their contents when their size lies below,
 * at or above kLargeBufferBytes, and when they grow or shrink across it.
 */
#include "files/core/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ks::files::core {
namespace {

using Cells = std::vector<std::string_view, LargeBufferAllocator<std::string_view>>;
using Numbers = std::vector<uint64_t, LargeBufferAllocator<uint64_t>>;

TEST(LargeBufferAllocator, KeepsValuesOnEitherSideOfTheThreshold) {
  const size_t threshold = kLargeBufferBytes / sizeof(uint64_t);
  for (size_t count : {size_t{0}, size_t{1}, threshold - 1, threshold, 3 * threshold + 5}) {
    Numbers numbers(count);
    // Each element is written before it is read, because a sized vector of trivial elements may
    // start out unset.
    for (size_t i = 0; i < count; ++i) numbers[i] = i * 7;
    Numbers copy = numbers;
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(copy[i], i * 7) << count;
  }
}

TEST(LargeBufferAllocator, GrowsFromTheHeapIntoAMappingAndBack) {
  Numbers numbers;
  const size_t count = 2 * kLargeBufferBytes / sizeof(uint64_t);
  for (size_t i = 0; i < count; ++i) numbers.push_back(i);
  for (size_t i = 0; i < count; i += 4099) ASSERT_EQ(numbers[i], i);
  numbers.resize(10);
  // resize alone keeps the capacity; this call asks the vector to move the ten remaining values
  // into a smaller buffer.
  numbers.shrink_to_fit();
  EXPECT_EQ(numbers.back(), 9u);
}

TEST(LargeBufferAllocator, ClassTypesAreStillConstructed) {
  // Only trivial elements are left unset; a view starts empty.
  Cells cells(kLargeBufferBytes / sizeof(std::string_view) + 1);
  EXPECT_TRUE(cells.front().empty());
  EXPECT_TRUE(cells.back().empty());
  cells.assign(3, "x");
  EXPECT_EQ(cells[2], "x");
}

}  // namespace
}  // namespace ks::files::core
