/*
 * Trims white space from both ends of a UTF-8 view without copying, so the result is valid only as
 * long as the caller's text.
 */
#include "files/core/unicode.h"

namespace ks::files::core {

std::string_view TrimSpace(std::string_view text) {
  // Most cells start and end with a printable ASCII character.
  if (text.empty()) return text;
  auto first = static_cast<unsigned char>(text.front());
  auto last = static_cast<unsigned char>(text.back());
  if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return text;
  size_t begin = 0;
  while (begin < text.size()) {
    DecodedChar d = DecodeUtf8(text, begin);
    if (!IsSpace(d.ch)) break;
    begin += d.len;
  }
  size_t end = text.size();
  // Stopping at begin keeps an all-blank text from being walked twice: both ends meet and the view
  // is empty.
  while (end > begin) {
    DecodedChar d = DecodeLastUtf8(text, end);
    if (!IsSpace(d.ch)) break;
    end -= d.len;
  }
  return text.substr(begin, end - begin);
}

bool IsBlank(std::string_view text) { return TrimSpace(text).empty(); }

}  // namespace ks::files::core
