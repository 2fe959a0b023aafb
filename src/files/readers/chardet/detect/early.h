// File: detect/early.h
//
// The byte tests the detector runs before it looks at declarations or
// statistics: byte-order marks, UTF-32 and UTF-16 without a mark, encodings
// recognised by their escape sequences (ISO-2022, HZ, UTF-7), UTF-8 validity,
// the plain-ASCII test and the binary test. Signatures of binary formats are
// in magic.h.
//
// Each function takes the sample (at most 200,000 bytes) and answers with a
// registry name, a flag, or "" for "no decision". They are pure and
// thread-safe.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks::chardet {

// TAB, LF, CR and 0x20-0x7E.
bool IsTextByte(uint8_t b);

// "utf-32", "utf-8-sig", "utf-16", "utf-7" or "".
std::string DetectBom(std::string_view sample);

// "utf-32-be", "utf-32-le", "utf-16-le", "utf-16-be" or "", from the first
// 4,096 bytes of a sample of at least 10 bytes.
std::string DetectUtf1632(std::string_view sample);
std::string CheckUtf32(std::string_view window);
// `cut`: the window ends before the sample does, so a surrogate pair that the
// window's end splits is not held against the text.
std::string CheckUtf16(std::string_view window, bool cut = false);

// Measures of decoded text (UTF-8), over its first 500 characters.
bool LooksLikeText(std::string_view text);
double TextQuality(std::string_view text);

// "iso2022_jp_2004", "iso2022_jp_ext", "iso2022_jp_2", "iso2022_kr", "hz",
// "utf-7" or "".
std::string DetectEscapeEncoding(std::string_view sample);
bool HasValidHzRegions(std::string_view sample);
bool HasValidUtf7Sequences(std::string_view sample);
bool IsValidUtf7B64(std::string_view run);

// The first occurrence of `needle` at or after `start`, or -1.
int64_t IndexFrom(std::string_view data, std::string_view needle, size_t start);

// True for valid UTF-8 holding at least one multibyte sequence; a sequence
// cut off by the end of the sample is not examined.
bool DetectUtf8(std::string_view sample);

// True when every byte is a text byte or NUL, with NULs at most 5% of it.
bool DetectAscii(std::string_view sample);

// True when control bytes say the sample is not text (EBCDIC text, with its
// 0x40 spaces, 0x05 tabs and 0x15 newlines, is let through).
bool IsBinary(std::string_view sample);

}  // namespace ks::chardet
