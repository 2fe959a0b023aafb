/*
 * Converts between places and their ordinal forms, both as words and as digits with an ending.
 * OrdinalPlace turns one word into a number; OrdinalWrittenAt goes the other way and looks for a
 * known place in a question. Both build on OrdinalEnding for the digit form and share one limit
 * for the word form.
 */
#include "answer/ordinal_words.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>

#include <string>

#include "answer/number_words.h"

namespace ks::answer {
namespace {

// The last place read from an ordinal word; larger places are read when said in digits ("23rd").
constexpr int64_t kLastWordPlace = 12;

// Bytes from 0x80 up belong to UTF-8 characters beyond ASCII and count as word bytes, so a word
// joined to an accented letter is not taken as standing alone.
bool WordByte(char c) {
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Where `word` first stands in `lowered` as a word of its own.
std::optional<std::pair<size_t, size_t>> WordAt(std::string_view lowered, std::string_view word) {
  // A hit inside a longer word does not end the search: in "21st or 1st" the "1st" at 1 is passed
  // over and the one at 8 is returned.
  for (size_t at = lowered.find(word); at != std::string_view::npos;
       at = lowered.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !WordByte(lowered[at - 1])) &&
        (end == lowered.size() || !WordByte(lowered[end]))) {
      return std::pair{at, end};
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view OrdinalEnding(int64_t place) {
  // The teens are tested first, on the last two digits: 111 gives "th", though its last digit
  // alone would give "st".
  if (place % 100 >= 11 && place % 100 <= 13) return "th";
  switch (place % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

// Returns 0 when the word is no place. "thirteenth" has a value but lies past the word limit, and
// is then too long for the digit form, so it gives 0.
int64_t OrdinalPlace(std::string_view word) {
  if (const std::optional<int> place = OrdinalWordValue(word); place && *place <= kLastWordPlace) {
    return *place;
  }
  // One to three digits and a two-letter ending: "1st" up to "999th".
  if (word.size() < 3 || word.size() > 5) return 0;
  int64_t place = 0;
  const std::string_view digits = word.substr(0, word.size() - 2);
  if (!absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &place) || place <= 0 ||
      digits.front() == '0' || word.substr(word.size() - 2) != OrdinalEnding(place)) {
    return 0;
  }
  return place;
}

// Returns the start and the end, one past the last byte, of whichever form stands first. For place
// 3 in "the 3rd or third" that is 4 and 7.
std::optional<std::pair<size_t, size_t>> OrdinalWrittenAt(std::string_view lowered, int64_t place) {
  if (place <= 0) return std::nullopt;
  std::optional<std::pair<size_t, size_t>> found;
  if (place <= kLastWordPlace) found = WordAt(lowered, OrdinalWord(static_cast<int>(place)));
  const std::string digits = std::to_string(place) + std::string(OrdinalEnding(place));
  const std::optional<std::pair<size_t, size_t>> as_digits = WordAt(lowered, digits);
  // With no word form found, the digit result is the answer even when it is empty too.
  if (!found || (as_digits && as_digits->first < found->first)) return as_digits;
  return found;
}

}  // namespace ks::answer
