/*
 * Looks up files built into the program in a table of path and data pointers. An exact lookup is a
 * binary search, while a prefix listing walks the whole table; both hand out views into it,
 * without copying contents.
 */
#include "base/embedded.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace ks {
namespace embedded_internal {

struct Entry {
  const char* path;
  const char* data;
  const char* end;
};
// Defined in the generated asset table, sorted by path.
extern const Entry* const kEntries;
extern const std::size_t kEntryCount;

}  // namespace embedded_internal

namespace {

std::span<const embedded_internal::Entry> Entries() {
  return {embedded_internal::kEntries, embedded_internal::kEntryCount};
}

}  // namespace

std::optional<std::string_view> Embedded(std::string_view path) {
  const auto entries = Entries();
  // The search compares bytes, so the table must be sorted in byte order or existing paths would
  // be missed.
  const auto it = std::lower_bound(
      entries.begin(), entries.end(), path,
      [](const auto& entry, std::string_view key) { return std::string_view(entry.path) < key; });
  // lower_bound gives the first path not less than the key, which may be a different, later one,
  // hence the equality test.
  if (it == entries.end() || std::string_view(it->path) != path) return std::nullopt;
  return std::string_view(it->data, static_cast<size_t>(it->end - it->data));
}

std::vector<std::string_view> EmbeddedPaths(std::string_view prefix) {
  std::vector<std::string_view> paths;
  for (const auto& entry : Entries()) {
    std::string_view path = entry.path;
    // An empty prefix matches every path; results inherit the table's order.
    if (path.starts_with(prefix)) paths.push_back(path);
  }
  return paths;
}

}  // namespace ks
