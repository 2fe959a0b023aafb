// File: detect/evidence.h
//
// Where the non-ASCII evidence of a text is. Most files that are not plain
// ASCII show it from their first lines, but some do not: a table with
// thousands of ASCII ids before the first name in Cyrillic, a web page whose
// first 16 KB are markup, a large export with one accented word near its end.
// The detector then looks at the stretches of text around the non-ASCII
// bytes instead of at the start.
//
// Pure functions, thread-safe.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ks::chardet {

// The number of bytes of value 0x80 or above.
size_t CountHighBytes(std::string_view data);

// The stretches of `data` that hold bytes of 0x80 or above, in order, each
// ended by a line feed: a stretch is the line around a run of such bytes, cut
// to `kEvidenceContext` ASCII bytes on either side in a long line. A stretch
// begins on an ASCII byte and holds its runs of high bytes whole, so that
// multibyte characters keep their alignment. At most `limit` bytes, cut after
// the last whole stretch that fits (or at `limit` when the first does not).
std::string HighByteStretches(std::string_view data, size_t limit);

inline constexpr size_t kEvidenceContext = 160;

}  // namespace ks::chardet
