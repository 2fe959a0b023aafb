// File: inventory/words.h
//
// Splitting and number reading on std::string_view, for version and path texts.
//
// Thread safety: pure functions.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ks::inventory {

// The parts of `text` between `sep` (one empty part for an empty text).
inline std::vector<std::string_view> SplitOn(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(sep, start);
    parts.push_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The text as a whole number of decimal digits only; nullopt otherwise.
inline std::optional<int64_t> WholeNumber(std::string_view text) {
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || text[0] == '-' || ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return n;
}

}  // namespace ks::inventory
