// "what was the highest drought deaths": a value that keeps some rows may stand between the
// extreme word and the figure it is said of, as "deaths from drought" says it after. The
// extreme is then of the kept rows' single figures, read as if the value were said apart.
#include <absl/strings/ascii.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

size_t StartOfValueBefore(const Road& road, size_t at) {
  const std::string_view lowered = road.lowered;
  size_t end = at;
  while (end > 0 && lowered[end - 1] == ' ') --end;
  if (end == 0 || end == at) return at;
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string()) {
      continue;
    }
    const std::string value = absl::AsciiStrToLower(filter.values.front().get<std::string>());
    if (value.empty() || value.size() > end) continue;
    const size_t start = end - value.size();
    // The value stands whole right before the figure, read already as the condition.
    if (lowered.substr(start, value.size()) != value) continue;
    if (start > 0 && lowered[start - 1] != ' ') continue;
    if (std::any_of(road.taken.begin() + static_cast<std::ptrdiff_t>(start),
                    road.taken.begin() + static_cast<std::ptrdiff_t>(end),
                    [](auto mark) { return !mark; })) {
      continue;
    }
    return start;
  }
  return at;
}

}  // namespace ks::answer::internal
