// File: base/text.h
//
// The one UTF-8 toolkit of the program: decoding a character forwards and backwards, encoding,
// counting, the Unicode white-space test, Go-style quoting for messages (%q), validation, cutting
// texts to a byte budget without splitting a character, and replacing invalid bytes. Every area
// decodes and encodes through these functions, so all agree on what an invalid byte is: one
// character U+FFFD, one byte long. Texts cut inside a character would store invalid UTF-8, which
// later breaks JSON output and database inserts, so every byte-count cut goes through CutUtf8.
// Pure functions, callable from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ks {

inline constexpr char32_t kReplacementChar = 0xFFFD;

namespace text_internal {
char32_t DecodeMultiByteRune(std::string_view s, size_t* size);
}  // namespace text_internal

// Decodes the code point at the start of `s` (which must not be empty). Invalid or truncated
// sequences, surrogates and overlong forms decode as U+FFFD with *size 1, as Go does.
inline char32_t DecodeRune(std::string_view s, size_t* size) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {  // most text is ASCII
    *size = 1;
    return b0;
  }
  return text_internal::DecodeMultiByteRune(s, size);
}

// Decodes the code point that ends `s` (which must not be empty), with the conventions of
// DecodeRune: a last byte that does not end a valid sequence is U+FFFD with *size 1.
char32_t DecodeLastRune(std::string_view s, size_t* size);

// Appends the UTF-8 form of `c`; surrogates and values past U+10FFFF append U+FFFD, so the
// result is always valid UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Number of characters, each invalid byte counting as one.
size_t CountRunes(std::string_view s);

// True for every character with the Unicode White_Space property and for the information
// separators U+001C to U+001F (the characters Python's str.isspace accepts).
constexpr bool IsSpace(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x1C && c <= 0x1F);
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool IsValidUtf8(std::string_view s);

// Each invalid byte becomes U+FFFD (the form Go's JSON encoder writes). Valid text is unchanged.
std::string ToValidUtf8(std::string_view s);

// The longest prefix of `s` of at most `max_bytes` bytes that does not end inside a character.
std::string_view CutUtf8(std::string_view s, size_t max_bytes);

// `s` without ASCII white space (space, \t, \n, \v, \f, \r) at either end.
std::string_view TrimAsciiSpace(std::string_view s);

// `s` without Unicode white space at either end (Go's strings.TrimSpace: IsSpace without the
// separators U+001C to U+001F).
std::string_view TrimSpace(std::string_view s);

// Double-quoted Go string literal (strconv.Quote): escapes quotes, backslashes, control and
// non-printable characters; invalid bytes as \xNN.
std::string Quote(std::string_view s);

}  // namespace ks
