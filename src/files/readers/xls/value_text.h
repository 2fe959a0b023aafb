// File: files/readers/xls/value_text.h
//
// The three fixed text forms in which reader messages show values taken from
// a file: bytes (b'...'), text ('...') and a double in its shortest
// round-trip form. Pure functions; none fails.
#pragma once

#include <string>
#include <string_view>

namespace ks::xls {

// b'...' with \t \n \r, \xNN for other controls and bytes 0x7F and up; the
// quote is " when the bytes hold ' and no ", else '.
std::string QuotedBytes(std::string_view bytes);

// '...' for UTF-8 text: controls escaped, characters from U+0080 up kept when
// printable, else \xNN, \uNNNN or \UNNNNNNNN.
std::string QuotedText(std::string_view utf8);

// True for U+0020 and letters, marks, numbers, punctuation and symbols.
bool IsPrintableChar(char32_t c);

// Shortest digits that read back to the same double: 123.0, 1e+16, 1.5e-05,
// 0.0001, -0.0, nan, inf, -inf.
std::string ShortestFloatText(double v);

}  // namespace ks::xls
