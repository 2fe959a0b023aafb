#include "files/quality/distinct.h"

#include <absl/container/flat_hash_map.h>

namespace ks::files::quality {

DistinctCells DistinctOf(std::span<const std::string_view> cells) {
  DistinctCells out;
  out.of_row.resize(cells.size());
  absl::flat_hash_map<std::string_view, uint32_t> index;
  for (size_t row = 0; row < cells.size(); ++row) {
    const auto [it, inserted] =
        index.try_emplace(cells[row], static_cast<uint32_t>(out.texts.size()));
    if (inserted) out.texts.push_back(cells[row]);
    out.of_row[row] = it->second;
  }
  return out;
}

}  // namespace ks::files::quality
