#include "answer/engine/names_said_short.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// The fewest letters of a family name said alone, and the most words of a person's name.
constexpr size_t kShortestFamilyName = 4;
constexpr size_t kMostNameWords = 4;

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

bool SaidByFamilyName(std::string_view cell, std::string_view phrase) {
  const std::vector<std::string> said = WordsOfText(phrase);
  // A word saying what kind of place or firm a name is ("Narita Airport") is no family name.
  if (said.size() != 1 || said.front().size() < kShortestFamilyName ||
      std::find(kGenericWords.begin(), kGenericWords.end(), said.front()) != kGenericWords.end()) {
    return false;
  }
  // A note in brackets after the name ("(RUS)", "(ret.)") is no part of it.
  const std::string_view name = TrimSpace(cell.substr(0, cell.find('(')));
  const std::vector<std::string> words = WordsOfText(name);
  if (words.size() < 2 || words.size() > kMostNameWords || words.back() != said.front()) {
    return false;
  }
  // Each word of a person's name opens with a capital; a digit or a line break says the cell
  // is more than a name.
  for (const absl::string_view piece : absl::StrSplit(ToAbsl(name), ' ', absl::SkipEmpty())) {
    const auto first = static_cast<unsigned char>(piece.front());
    if (first < 0x80 && !absl::ascii_isupper(first)) return false;
  }
  return std::none_of(name.begin(), name.end(), [](char c) {
    return absl::ascii_isdigit(static_cast<unsigned char>(c)) || c == '\n' || c == ',' ||
           c == '&' || c == '/';
  });
}

}  // namespace ks::answer
