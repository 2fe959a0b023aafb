// File: docs/xml_text.h
//
// Making outside text safe for XML. Every text an exported document takes from outside (titles,
// labels, series names, cells, document properties) goes through `Esc` before it is written
// into a part, so that no input can make a part malformed: invalid UTF-8 becomes U+FFFD and the
// characters XML 1.0 forbids (most control characters, U+FFFE, U+FFFF) are dropped.
//
// Pure functions; callable from any thread.
//
// Example:
//   Clean("a\fb\tc");       // "ab\tc"
//   Esc("Tom & \"Jerry\"\n");  // "Tom &amp; &#34;Jerry&#34;&#xA;"
#pragma once

#include <string>
#include <string_view>

namespace ks::docs {

// True for the characters XML 1.0 allows in a document: tab, line feed, carriage return,
// U+0020..U+D7FF, U+E000..U+FFFD and U+10000..U+10FFFF.
constexpr bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// `text` with each run of invalid UTF-8 bytes replaced by one U+FFFD and every character XML
// forbids removed; valid, allowed text comes back unchanged.
std::string Clean(std::string_view text);

// `Clean(text)` escaped for XML character data and attribute values: & < > " ' and the tab,
// line feed and carriage return become references, so they also survive in attributes.
std::string Esc(std::string_view text);

}  // namespace ks::docs
