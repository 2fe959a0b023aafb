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
#include <vector>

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

// Where each run of ASCII letters of `text` starts and ends, in order: the words of a question
// as typed, for mending slips byte for byte over the same places.
struct LetterRun {
  size_t start = 0;
  size_t end = 0;
};
inline std::vector<LetterRun> LetterRuns(std::string_view text) {
  std::vector<LetterRun> runs;
  size_t at = 0;
  while (at < text.size()) {
    if (!absl::ascii_isalpha(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && absl::ascii_isalpha(static_cast<unsigned char>(text[end]))) ++end;
    runs.push_back(LetterRun{.start = at, .end = end});
    at = end;
  }
  return runs;
}

}  // namespace ks::answer
