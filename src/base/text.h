// File: base/text.h
//
// UTF-8 helpers shared by every area: Go-style quoting for messages (%q), validation, cutting
// texts to a byte budget without splitting a character, and replacing invalid bytes. Texts cut
// inside a character would store invalid UTF-8, which later breaks JSON output and database
// inserts, so every byte-count cut goes through CutUtf8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ks {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at the start of `s` (which must not be empty). Invalid or truncated
// sequences, surrogates and overlong forms decode as U+FFFD with *size 1, as Go does.
char32_t DecodeRune(std::string_view s, size_t* size);

// Appends the UTF-8 form of `c`; surrogates and values past U+10FFFF append U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

bool IsValidUtf8(std::string_view s);

// Each invalid byte becomes U+FFFD (the form Go's JSON encoder writes). Valid text is unchanged.
std::string ToValidUtf8(std::string_view s);

// The longest prefix of `s` of at most `max_bytes` bytes that does not end inside a character.
std::string_view CutUtf8(std::string_view s, size_t max_bytes);

// `s` without ASCII white space (space, \t, \n, \v, \f, \r) at either end.
std::string_view TrimAsciiSpace(std::string_view s);

// `s` without Unicode white space at either end (Go's strings.TrimSpace).
std::string_view TrimSpace(std::string_view s);

// Double-quoted Go string literal (strconv.Quote): escapes quotes, backslashes, control and
// non-printable characters; invalid bytes as \xNN.
std::string Quote(std::string_view s);

}  // namespace ks
