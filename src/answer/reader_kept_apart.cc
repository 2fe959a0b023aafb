// "How many more points did position 1 have than position 2" read as two conditions on one
// column keeps no row at all: no cell holds both values. Such a reading answers nothing asked,
// whatever figure it would show, so it is no complete reading.
#include <algorithm>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

bool TwoValuesKeptAtOnce(const Road& road) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  for (size_t i = 0; i < filters.size(); ++i) {
    const Filter& one = filters[i];
    if (one.op != "=" || one.values.size() != 1 || !one.figure_of.empty()) continue;
    const bool other =
        std::any_of(filters.begin() + static_cast<std::ptrdiff_t>(i) + 1, filters.end(),
                    [&](const Filter& filter) {
                      return filter.op == "=" && filter.values.size() == 1 &&
                             filter.figure_of.empty() && EqualFold(filter.column, one.column) &&
                             filter.pair == one.pair && filter.values.front() != one.values.front();
                    });
    if (other) return true;
  }
  return false;
}

}  // namespace ks::answer::internal
