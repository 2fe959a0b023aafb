#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace ks::files::readers {
namespace {

TEST(ParallelFor, VisitsEveryIndexOnce) {
  std::vector<std::atomic<int>> visits(1000);
  ParallelFor(visits.size(), 8, [&](size_t i) { ++visits[i]; });
  for (const auto& v : visits) EXPECT_EQ(v.load(), 1);
  ParallelFor(0, 8, [](size_t) { FAIL(); });
}

TEST(ParallelFor, RethrowsOnTheCallersThread) {
  EXPECT_THROW(ParallelFor(100, 8,
                           [](size_t i) {
                             if (i == 57) throw std::runtime_error("boom");
                           }),
               std::runtime_error);
}

}  // namespace
}  // namespace ks::files::readers
