/*
 * Turns word lists into JSON array text and back; blanks are removed on encoding only, so decoding
 * returns each text as stored.
 */
#include "store/word_lists.h"

#include <absl/strings/ascii.h>

#include <nlohmann/json.hpp>

namespace ks::store {

std::vector<std::string> DecodeWords(const std::string& text) {
  std::vector<std::string> out;
  // Malformed text gives a discarded value instead of an exception, and that is no array.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_array()) return out;
  for (const nlohmann::json& word : json) {
    if (word.is_string()) out.push_back(word.get<std::string>());
  }
  return out;
}

std::string EncodeWords(const std::vector<std::string>& words) {
  nlohmann::json out = nlohmann::json::array();
  for (const std::string& word : words) {
    std::string trimmed(absl::StripAsciiWhitespace(word));
    if (!trimmed.empty()) out.push_back(std::move(trimmed));
  }
  return out.dump();
}

}  // namespace ks::store
