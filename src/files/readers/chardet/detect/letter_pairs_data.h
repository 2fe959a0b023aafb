// File: detect/letter_pairs_data.h
//
// The letter pairs seen in everyday text of each language, as
// tools/chardet_train/letter_pairs.py writes them (letter_pairs_data.cc). A
// key is `first << 16 | second` of two lower-case letters, 0 standing for
// the edge of a word, kept only when one of the two lies outside ASCII; a
// key kSeenCharacter | c says that the ideograph, kana or Hangul syllable c
// occurs in the language's text. Keys ascend. Read-only, thread-safe.

#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ks::chardet {

inline constexpr uint32_t kSeenCharacter = 0xFFFF0000;

struct LetterPairTable {
  std::string_view lang;
  std::span<const uint32_t> keys;
};

// Every language's table, by language code.
const std::vector<LetterPairTable>& LetterPairTables();

}  // namespace ks::chardet
