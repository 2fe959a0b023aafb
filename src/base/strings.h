// File: base/strings.h
//
// Debian's Abseil is built with its own absl::string_view, distinct from std::string_view, so
// absl::StrCat and absl::StrAppend do not accept a std::string_view. These forward to them with
// std::string_view arguments converted. (absl::StrFormat takes std::string_view for %s as is.)
//
// Example:
//   std::string_view table = ...;
//   std::string message = ks::StrCat("table ", table, " has ", rows, " rows");
#pragma once

#include <absl/strings/str_cat.h>
#include <absl/strings/string_view.h>

#include <string>
#include <string_view>

namespace ks {
namespace strings_internal {

template <class T>
const T& Arg(const T& value) {
  return value;
}
inline absl::string_view Arg(std::string_view value) { return {value.data(), value.size()}; }

}  // namespace strings_internal

inline absl::string_view ToAbsl(std::string_view s) { return {s.data(), s.size()}; }
inline std::string_view ToStd(absl::string_view s) { return {s.data(), s.size()}; }

template <class... Args>
std::string StrCat(const Args&... args) {
  return absl::StrCat(strings_internal::Arg(args)...);
}

template <class... Args>
void StrAppend(std::string* out, const Args&... args) {
  absl::StrAppend(out, strings_internal::Arg(args)...);
}

}  // namespace ks
