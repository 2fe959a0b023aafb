#include "answer/ordinal_column_names.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>

#include "answer/everyday_column_names.h"
#include "answer/number_words.h"
#include "answer/ordinal_words.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// The highest place said as an ordinal word.
constexpr int kLastPlace = 20;

// A column's place in its series: the stem and the number of "run 2" or "2nd leg".
struct SeriesPlace {
  std::string stem;
  int number = 0;
};

std::optional<SeriesPlace> SeriesPlaceOf(std::string_view words) {
  // Cheap test first: this runs for every column of every table, and few names hold a digit.
  if (std::none_of(words.begin(), words.end(), absl::ascii_isdigit)) return std::nullopt;
  // "run 2", "game 3", "round 1 score" is not one: the number ends the name.
  static const RE2 kStemThenNumber(R"(([a-z][a-z ]*[a-z]) (\d{1,2}))");
  // "2nd leg", "1st round".
  static const RE2 kOrdinalThenStem(R"((\d{1,2})(?:st|nd|rd|th) ([a-z][a-z ]*[a-z]))");
  SeriesPlace place;
  std::string digits;
  if (RE2::FullMatch(words, kStemThenNumber, &place.stem, &digits) ||
      RE2::FullMatch(words, kOrdinalThenStem, &digits, &place.stem)) {
    if (!absl::SimpleAtoi(digits, &place.number) || place.number < 1 || place.number > kLastPlace ||
        digits.front() == '0') {
      return std::nullopt;
    }
    return place;
  }
  return std::nullopt;
}

// True when another visible column of `table` holds the place after or before `place` of the
// same stem.
bool SeriesHasAnother(const VTable& table, const VColumn& column, const SeriesPlace& place) {
  for (const VColumn& other : table.Columns()) {
    if (&other == &column || other.hidden) continue;
    // Only a name that starts or ends with the stem can be of the series; checking that first
    // keeps a wide table of numbered names from matching every pair of them.
    const std::string_view other_words = other.words;
    if (!other_words.starts_with(place.stem) && !other_words.ends_with(place.stem)) continue;
    const std::optional<SeriesPlace> other_place = SeriesPlaceOf(other_words);
    if (other_place && other_place->stem == place.stem && other_place->number != place.number) {
      return true;
    }
  }
  return false;
}

}  // namespace

void AddOrdinalColumnNames(const VTable& table, const VColumn& column, std::string_view words,
                           std::vector<std::string>& names) {
  if (column.hidden) return;
  const std::optional<SeriesPlace> place = SeriesPlaceOf(words);
  if (!place || !SeriesHasAnother(table, column, *place)) return;
  const std::string forms[] = {
      StrCat(OrdinalWord(place->number), " ", place->stem),
      StrCat(place->number, OrdinalEnding(place->number), " ", place->stem),
      StrCat(place->stem, " ", place->number),
  };
  for (const std::string& name : forms) {
    if (name == words || AnyColumnHoldsWord(table, name) || AnyColumnIs(table, column, name)) {
      continue;
    }
    names.push_back(name);
  }
}

}  // namespace ks::answer
