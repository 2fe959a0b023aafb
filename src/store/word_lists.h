// File: store/word_lists.h
//
// Lists of words (synonyms of a dictionary entry or a measure) as the store keeps them: a JSON
// array of texts.
#pragma once

#include <string>
#include <vector>

namespace ks::store {

// The texts of a stored list; anything that is not a JSON array reads as none, and entries that
// are not texts are skipped.
std::vector<std::string> DecodeWords(const std::string& text);

// The stored form of `words`: each trimmed, empty ones left out, order and case kept.
std::string EncodeWords(const std::vector<std::string>& words);

}  // namespace ks::store
