// File: files/core/unicode.h
//
// The small Unicode helpers every file reader shares, in the form the readers
// use: decoding one UTF-8 character at a position (an invalid byte reads as
// U+FFFD of length one), the white-space test IsSpace, and trimming by it.
// Decoding and IsSpace are those of base/text.h. Pure functions, callable
// from any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/text.h"

namespace ks::files::core {

using ks::IsSpace;
using ks::kReplacementChar;

struct DecodedChar {
  char32_t ch;
  size_t len;  // bytes taken, at least 1
};

// Decodes the character starting at text[pos]. Invalid, overlong, surrogate
// or truncated sequences give U+FFFD with length 1.
// REQUIRES: pos < text.size().
inline DecodedChar DecodeUtf8(std::string_view text, size_t pos) {
  size_t len;
  const char32_t ch = ks::DecodeRune(text.substr(pos), &len);
  return {ch, len};
}

// Decodes the character that ends at text[end - 1] (for walking backwards).
// REQUIRES: end > 0.
inline DecodedChar DecodeLastUtf8(std::string_view text, size_t end) {
  size_t len;
  const char32_t ch = ks::DecodeLastRune(text.substr(0, end), &len);
  return {ch, len};
}

// The text without IsSpace characters at either end.
std::string_view TrimSpace(std::string_view text);

// True when the text is empty or holds only IsSpace characters.
bool IsBlank(std::string_view text);

}  // namespace ks::files::core
