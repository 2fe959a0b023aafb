#include "api/id_list.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"

namespace ks::api {

std::vector<int64_t> IdList(std::string_view text) {
  std::vector<int64_t> ids;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = std::min(text.find(',', start), text.size());
    std::string_view piece = TrimSpace(text.substr(start, comma - start));
    int64_t id = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
    if (!piece.empty() && ec == std::errc() && end == piece.data() + piece.size()) {
      ids.push_back(id);
    }
    start = comma + 1;
  }
  return ids;
}

}  // namespace ks::api
