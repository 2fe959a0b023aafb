// File: logging/text_util.h
//
// Small text helpers shared by the masking and redaction code of this area:
// decoding UTF-8 one code point at a time through base/text.h (invalid bytes
// count as one character each, read as U+FFFD), and replacing regular-expression matches
// by a decision taken on each match. Internal to the logging area.
#pragma once

#include <re2/re2.h>
#include <re2/set.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace ks::logging::internal {

inline constexpr std::string_view kMaskDot = "\xE2\x80\xA2";  // U+2022
inline constexpr std::string_view kRedacted = "[REDACTED]";

struct Rune {
  char32_t cp;
  int width;
};

// The code point at byte `pos` of `s` (REQUIRES: pos < s.size()), decoded by
// ks::DecodeRune: an invalid or truncated sequence gives U+FFFD with width 1.
inline Rune DecodeRune(std::string_view s, size_t pos) {
  size_t size;
  const char32_t cp = ks::DecodeRune(s.substr(pos), &size);
  return {cp, static_cast<int>(size)};
}

using ks::CountRunes;

inline bool HasNonAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` contains `lower_needle` when ASCII case is ignored.
bool ContainsFolded(std::string_view text, std::string_view lower_needle);

// Unicode simple lower-casing, code point by code point; invalid bytes stay.
std::string Lower(std::string_view s);

inline bool HasAsciiDigit(std::string_view s) {
  for (char c : s) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

inline std::string_view View(const re2::StringPiece& p) {
  return std::string_view(p.data(), p.size());
}

// Byte offset of `part` inside `whole` (REQUIRES: part points into whole).
inline size_t OffsetIn(std::string_view whole, const re2::StringPiece& part) {
  return static_cast<size_t>(part.data() - whole.data());
}

// Many patterns tested in one pass over a text: which of them match
// anywhere. Lets a chain of rules skip the rules that cannot change a text.
class PatternSet {
 public:
  // REQUIRES: every pattern compiles.
  explicit PatternSet(const std::vector<std::string_view>& patterns);

  // Sets (*hits)[k] for each pattern k that matches somewhere in `text`.
  // When the one-pass match cannot decide (its memory budget ran out) every
  // entry is set, so callers simply run all their rules.
  void Which(std::string_view text, std::vector<bool>* hits) const;

 private:
  RE2::Set set_;
  size_t size_;
};

constexpr int kMaxGroups = 6;
using Groups = std::array<re2::StringPiece, kMaxGroups>;

// Replaces every non-overlapping match of `re` in `*text`, scanning left to
// right. For each match `decide(text, groups, out)` appends the replacement to
// `out` and returns the byte offset in `text` where the scan resumes: the end
// of the match, further when the decision swallowed more, or inside the
// match (after its start) when the decision kept only the text before that
// offset and wants the rest scanned again. Returns true when a match was
// found; `*text` is rebuilt only then.
// REQUIRES: re has fewer than kMaxGroups capturing groups.
template <class Decide>
bool ReplaceEach(const RE2& re, std::string* text, Decide decide) {
  const std::string_view in(*text);
  const int ngroups = re.NumberOfCapturingGroups() + 1;
  Groups g;
  size_t pos = 0;
  size_t copied = 0;
  std::string out;
  bool found = false;
  while (pos <= in.size() && re.Match(re2::StringPiece(in.data(), in.size()), pos, in.size(),
                                      RE2::UNANCHORED, g.data(), ngroups)) {
    if (!found) {
      found = true;
      out.reserve(in.size() + 16);
    }
    const size_t start = OffsetIn(in, g[0]);
    const size_t end = start + g[0].size();
    out.append(in.substr(copied, start - copied));
    size_t resume = decide(in, g, out);
    if (resume <= start) resume = end;
    copied = resume;
    if (resume == start) {  // empty match: step over one character
      if (start >= in.size()) break;
      const size_t width = static_cast<size_t>(DecodeRune(in, start).width);
      out.append(in.substr(start, width));
      copied = start + width;
      resume = copied;
    }
    pos = resume;
  }
  if (!found) return false;
  out.append(in.substr(copied));
  *text = std::move(out);
  return true;
}

// ReplaceEach with a fixed decision: `replace(groups)` gives the text for a
// match (and may return the match itself to keep it).
template <class Fn>
bool ReplaceMatches(const RE2& re, std::string* text, Fn replace) {
  return ReplaceEach(re, text, [&](std::string_view in, const Groups& g, std::string& out) {
    replace(g, out);
    return OffsetIn(in, g[0]) + g[0].size();
  });
}

}  // namespace ks::logging::internal
