// File: answer/letter_runs.h
//
// Rewrites a question one run of ASCII letters at a time, keeping every other byte as typed:
// the walk shared by the passes that put back what people leave out or mistype in single words
// (a missing apostrophe, a slip of one letter).
//
// Example:
//   std::string out;
//   RewriteLetterRuns("isnt it", [](size_t start, size_t end) -> std::optional<std::string> {
//     if (end - start == 4) return std::string("isn't");
//     return std::nullopt;
//   }, out);
//   // out == "isn't it"
#pragma once

#include <absl/strings/ascii.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ks::answer::internal {

// Calls `mend(start, end)` for each run [start, end) of ASCII letters of `text`, in order; a
// run it answers with a string is replaced by that string, one it answers with nullopt is kept.
// Writes the rewritten text into `out` and returns true when any run was replaced; returns
// false, `out` untouched, otherwise.
template <typename Mend>
bool RewriteLetterRuns(std::string_view text, Mend&& mend, std::string& out) {
  const auto letter = [&](size_t index) {
    return absl::ascii_isalpha(static_cast<unsigned char>(text[index]));
  };
  std::string written;
  bool any = false;
  size_t at = 0;
  while (at < text.size()) {
    if (!letter(at)) {
      written += text[at++];
      continue;
    }
    size_t end = at;
    while (end < text.size() && letter(end)) ++end;
    if (std::optional<std::string> meant = mend(at, end)) {
      written += *meant;
      any = true;
    } else {
      written.append(text.substr(at, end - at));
    }
    at = end;
  }
  if (any) out = std::move(written);
  return any;
}

}  // namespace ks::answer::internal
