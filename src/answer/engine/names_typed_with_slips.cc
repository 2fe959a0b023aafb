#include "answer/engine/names_typed_with_slips.h"

#include <absl/strings/ascii.h>

#include <string>

#include "answer/ascii.h"
#include "answer/reader_slips.h"

namespace ks::answer {
namespace {

// The fewest letters of a name a slip is read in.
constexpr size_t kShortestSlipped = 5;

// The text lower-cased, with runs of blanks written as one and none at its ends.
std::string Spaced(std::string_view text) {
  std::string spaced;
  for (const char c : Lower(text)) {
    if (absl::ascii_isspace(static_cast<unsigned char>(c))) {
      if (!spaced.empty() && spaced.back() != ' ') spaced.push_back(' ');
    } else {
      spaced.push_back(c);
    }
  }
  if (!spaced.empty() && spaced.back() == ' ') spaced.pop_back();
  return spaced;
}

// The text with each run of one letter doubled written once ("moissev" to "moisev").
std::string Undoubled(std::string_view text) {
  std::string once;
  for (const char c : text) {
    if (once.empty() || once.back() != c || !absl::ascii_isalpha(static_cast<unsigned char>(c))) {
      once.push_back(c);
    }
  }
  return once;
}

size_t Letters(std::string_view text) {
  size_t letters = 0;
  for (const char c : text) letters += absl::ascii_isalpha(static_cast<unsigned char>(c)) ? 1 : 0;
  return letters;
}

bool Consonant(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (!absl::ascii_isalpha(byte)) return false;
  const char lower = absl::ascii_tolower(byte);
  return lower != 'a' && lower != 'e' && lower != 'i' && lower != 'o' && lower != 'u' &&
         lower != 'y';
}

// True when the slip between `a` and `b`, one slip apart, is in the first two letters of a word
// or at its last, or is one consonant put for another.
bool SlipChangesTheName(std::string_view a, std::string_view b) {
  size_t first = 0;
  while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
  const auto word_edge = [](std::string_view text, size_t at) {
    return at >= text.size() || text[at] == ' ';
  };
  if (first < 2 || a[first - 1] == ' ' || a[first - 2] == ' ') return true;
  // The slip's last letter, from the end, in the longer and the shorter text.
  const std::string_view longer = a.size() >= b.size() ? a : b;
  const std::string_view shorter = a.size() >= b.size() ? b : a;
  if (word_edge(longer, first + 1) ||
      (longer.size() == shorter.size() + 1 && word_edge(shorter, first))) {
    return true;
  }
  return a.size() == b.size() && a.substr(first + 1) == b.substr(first + 1) &&
         Consonant(a[first]) && Consonant(b[first]);
}

}  // namespace

bool TypedWithSlip(std::string_view cell, std::string_view typed) {
  const std::string meant = Spaced(cell);
  const std::string said = Spaced(typed);
  if (meant == said || Letters(meant) < kShortestSlipped || Letters(said) < kShortestSlipped) {
    return false;
  }
  const std::string meant_once = Undoubled(meant);
  if (meant_once == Undoubled(said) && meant_once.front() == said.front()) return true;
  return internal::OneSlipApart(meant, said) && !SlipChangesTheName(meant, said);
}

}  // namespace ks::answer
