// File: settings/internal.h
//
// Small helpers shared by the settings area's own source files; not for other areas.

#pragma once

#include <string_view>

namespace ks::settings::internal {

// Trims ASCII white space from both ends.
inline std::string_view TrimSpace(std::string_view s) {
  size_t first = s.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(" \t\n\r\f\v");
  return s.substr(first, last - first + 1);
}

}  // namespace ks::settings::internal
