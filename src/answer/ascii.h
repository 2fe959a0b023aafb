// File: answer/ascii.h
//
// Small ASCII text helpers over std::string_view for the answer area (the system's Abseil has
// its own string_view type, so its helpers are wrapped here once).
#pragma once

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/strings.h"

namespace ks::answer {

// The area's short name for ks::AsciiLower.
inline std::string Lower(std::string_view text) { return AsciiLower(text); }

inline bool EqualFold(std::string_view a, std::string_view b) {
  return absl::EqualsIgnoreCase(ToAbsl(a), ToAbsl(b));
}

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

inline bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    if (Contains(text, part)) return true;
  }
  return false;
}

}  // namespace ks::answer
