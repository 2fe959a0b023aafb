#include "answer/engine/names_said_short.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// The words that say what kind of place or firm a name is, which people leave out.
constexpr std::array<std::string_view, 20> kGenericWords = {
    "international", "intl", "airport",     "airfield", "aerodrome", "regional",    "municipal",
    "national",      "the",  "of",          "inc",      "ltd",       "llc",         "plc",
    "corp",          "co",   "corporation", "company",  "limited",   "incorporated"};

// The word without the punctuation around it ("(sw)", "Inc.").
std::string_view Bare(std::string_view word) {
  const auto punctuation = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && !absl::ascii_isalnum(byte);
  };
  while (!word.empty() && punctuation(word.front())) word.remove_prefix(1);
  while (!word.empty() && punctuation(word.back())) word.remove_suffix(1);
  return word;
}

// The words of a text, lower-cased, the punctuation around each trimmed.
std::vector<std::string> WordsOfText(std::string_view text) {
  const std::string normal = NormalPhrase(text);
  std::vector<std::string> words;
  for (absl::string_view piece : absl::StrSplit(ToAbsl(normal), ' ', absl::SkipEmpty())) {
    const std::string_view word = Bare(ToStd(piece));
    if (!word.empty()) words.emplace_back(word);
  }
  return words;
}

}  // namespace

bool SaidWithoutGenericWords(std::string_view cell, std::string_view phrase) {
  const std::vector<std::string> cell_words = WordsOfText(cell);
  const std::vector<std::string> said = WordsOfText(phrase);
  if (said.empty() || said.size() >= cell_words.size()) return false;
  const auto generic = [](const std::string& word) {
    return std::find(kGenericWords.begin(), kGenericWords.end(), word) != kGenericWords.end();
  };
  const auto run = std::search(cell_words.begin(), cell_words.end(), said.begin(), said.end());
  if (run == cell_words.end()) return false;

  // The name itself is said: never only its generic words.
  return !std::all_of(said.begin(), said.end(), generic) &&
         std::all_of(cell_words.begin(), run, generic) &&
         std::all_of(run + static_cast<std::ptrdiff_t>(said.size()), cell_words.end(), generic);
}

}  // namespace ks::answer
