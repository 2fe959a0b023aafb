// File: files/readers/byte_words.h
//
// Helpers for looking at text eight bytes at a time in a 64-bit word: the
// word at a place in the text, and which of its bytes are zero, so that
// `ZeroBytes(word ^ Repeated('\n'))` marks the line feeds. On this system's
// byte order the first byte of the text is the low byte of the word, so the
// lowest mark (std::countr_zero / 8) is the first match in the text.
// Internal to the readers.
#pragma once

#include <cstdint>
#include <cstring>

namespace ks::files::readers {

// Eight copies of the byte.
constexpr uint64_t Repeated(unsigned char byte) { return 0x0101010101010101ull * byte; }

// The high bit of each zero byte of word, and no other bit (exact: no carry
// crosses bytes).
constexpr uint64_t ZeroBytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The eight bytes at p, as they stand in memory.
inline uint64_t LoadWord(const void* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace ks::files::readers
