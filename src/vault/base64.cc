/*
 * Turns bytes into padded Base64 text and back. Both directions rest on one alphabet string:
 * encoding indexes it directly, and decoding uses a reverse table built from it at compile time,
 * so the two cannot disagree. Encoding works in groups of three bytes and pads a remainder of one
 * or two; decoding first drops line breaks, then works in groups of four characters and gives up
 * at the first one it cannot place.
 */
#include "vault/base64.h"

#include <array>
#include <cstdint>

namespace ks::vault {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kInvalid = -1;

// Every slot starts as kInvalid because 0 is a real value, that of 'A'. The index goes through
// unsigned char, since a plain char above 127 may be negative.
constexpr std::array<int8_t, 256> MakeReverse() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
  return table;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t pos = 0;
  // Written as `pos + 3 <= size` because `size - 3` would wrap for inputs shorter than three
  // bytes.
  for (; pos + 3 <= bytes.size(); pos += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[pos]) << 16 |
                     static_cast<uint8_t>(bytes[pos + 1]) << 8 |
                     static_cast<uint8_t>(bytes[pos + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  const size_t rest = bytes.size() - pos;
  if (rest == 1) {
    uint32_t group = static_cast<uint8_t>(bytes[pos]) << 16;
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t group = static_cast<uint8_t>(bytes[pos]) << 16 | static_cast<uint8_t>(bytes[pos + 1])
                                                                  << 8;
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') clean += c;
  }
  if (clean.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t pos = 0; pos < clean.size(); pos += 4) {
    const bool last = pos + 4 == clean.size();
    int pad = 0;
    // Padding counts only in the last group: "QQ==" gives pad 2 and one byte, "QUI=" gives pad 1
    // and two. Any other '=', as the second character of "Q===", is looked up like a letter and
    // refused.
    if (last && clean[pos + 3] == '=') pad = clean[pos + 2] == '=' ? 2 : 1;
    uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = clean[pos + k];
      int8_t value = 0;
      if (k >= 4 - pad) {
        value = 0;  // padding, checked above to sit only at the end
      } else {
        value = kReverse[static_cast<unsigned char>(c)];
        if (value == kInvalid) return std::nullopt;
      }
      group = group << 6 | static_cast<uint32_t>(value);
    }
    out += static_cast<char>((group >> 16) & 0xff);
    if (pad < 2) out += static_cast<char>((group >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(group & 0xff);
  }
  return out;
}

}  // namespace ks::vault
