#include "files/core/unicode.h"

namespace ks::files::core {

DecodedChar DecodeUtf8(std::string_view text, size_t pos) {
  auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) return {b0, 1};
  size_t left = text.size() - pos;
  auto cont = [&](size_t k) { return k < left && (static_cast<unsigned char>(text[pos + k]) & 0xC0) == 0x80; };
  auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[pos + k]) & 0x3F); };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (cont(1)) return {(static_cast<char32_t>(b0 & 0x1F) << 6) | at(1), 2};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (cont(1) && cont(2)) {
      char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (cont(1) && cont(2) && cont(3)) {
      char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
      if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
    }
  }
  return {kReplacementChar, 1};
}

DecodedChar DecodeLastUtf8(std::string_view text, size_t end) {
  size_t start = end - 1;
  // Step back over at most three continuation bytes to a lead byte.
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  DecodedChar d = DecodeUtf8(text, start);
  if (start + d.len == end) return d;
  return {kReplacementChar, 1};
}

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
  while (end > begin) {
    DecodedChar d = DecodeLastUtf8(text, end);
    if (!IsSpace(d.ch)) break;
    end -= d.len;
  }
  return text.substr(begin, end - begin);
}

bool IsBlank(std::string_view text) { return TrimSpace(text).empty(); }

}  // namespace ks::files::core
