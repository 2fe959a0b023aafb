#include "files/quality/distinct.h"

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

namespace ks::files::quality {

namespace {

// The index holds only each distinct text's place in `texts` (4 bytes a slot
// rather than a view and its place), and hashes and compares the text there;
// a column of millions of different values is indexed in a fraction of the memory.
struct TextAt {
  using is_transparent = void;
  const std::vector<std::string_view>* texts;
  size_t operator()(std::string_view text) const { return absl::HashOf(text); }
  size_t operator()(uint32_t at) const { return absl::HashOf((*texts)[at]); }
  bool operator()(uint32_t a, uint32_t b) const { return a == b; }
  bool operator()(uint32_t at, std::string_view text) const { return (*texts)[at] == text; }
  bool operator()(std::string_view text, uint32_t at) const { return (*texts)[at] == text; }
};

}  // namespace

DistinctCells DistinctOf(std::span<const std::string_view> cells) {
  DistinctCells out;
  out.of_row.resize(cells.size());
  const TextAt text_at{&out.texts};
  absl::flat_hash_set<uint32_t, TextAt, TextAt> index(0, text_at, text_at);
  for (size_t row = 0; row < cells.size(); ++row) {
    const auto it = index.lazy_emplace(cells[row], [&](const auto& make) {
      out.texts.push_back(cells[row]);
      make(static_cast<uint32_t>(out.texts.size() - 1));
    });
    out.of_row[row] = *it;
  }
  return out;
}

}  // namespace ks::files::quality
