// File: files/core/unicode.h
//
// The small Unicode helpers every file reader shares: decoding one UTF-8
// character (an invalid byte reads as U+FFFD of length one, as the readers
// expect), the white-space test IsSpace, and trimming by it. Pure functions,
// callable from any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace ks::files::core {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct DecodedChar {
  char32_t ch;
  size_t len;  // bytes taken, at least 1
};

// Decodes the character starting at text[pos]. Invalid, overlong, surrogate
// or truncated sequences give U+FFFD with length 1.
// REQUIRES: pos < text.size().
DecodedChar DecodeUtf8(std::string_view text, size_t pos);

// Decodes the character that ends at text[end - 1] (for walking backwards).
// REQUIRES: end > 0.
DecodedChar DecodeLastUtf8(std::string_view text, size_t end);

// True for every character with the Unicode White_Space property and for the
// information separators U+001C to U+001F.
constexpr bool IsSpace(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x1C && c <= 0x1F);
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The text without IsSpace characters at either end.
std::string_view TrimSpace(std::string_view text);

// True when the text is empty or holds only IsSpace characters.
bool IsBlank(std::string_view text);

}  // namespace ks::files::core
