// File: base/ascii.h
//
// The one ASCII lower-casing of the program, for keywords, names and words that are compared
// without regard to ASCII case. Text whose other letters matter uses a Unicode mapping instead.
// (Debian's Abseil takes its own absl::string_view, so its helper is wrapped here once.)
// Pure; callable from any thread.
//
// Example:
//   if (ks::AsciiLower(token) == "select") ...
#pragma once

#include <absl/strings/ascii.h>

#include <string>
#include <string_view>

#include "base/strings.h"

namespace ks {

// `s` with A-Z lowered; every other byte, UTF-8 included, is kept as it is, so byte positions
// stay the same.
inline std::string AsciiLower(std::string_view s) { return absl::AsciiStrToLower(ToAbsl(s)); }

}  // namespace ks
