/*
 * Splits a text at its commas and keeps the elements that read as whole numbers.
 */
#include "api/id_list.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"

namespace ks::api {

std::vector<int64_t> IdList(std::string_view text) {
  std::vector<int64_t> ids;
  size_t start = 0;
  // For "3,7", start goes 0, 2, 4 and stops past the size of 3.
  while (start <= text.size()) {
    size_t comma = std::min(text.find(',', start), text.size());
    std::string_view element = TrimSpace(text.substr(start, comma - start));
    int64_t id = 0;
    auto [end, ec] = std::from_chars(element.data(), element.data() + element.size(), id);
    // Refuses "7x", which parses only in part, and numbers too large for 64 bits.
    if (!element.empty() && ec == std::errc() && end == element.data() + element.size()) {
      ids.push_back(id);
    }
    start = comma + 1;
  }
  return ids;
}

}  // namespace ks::api
