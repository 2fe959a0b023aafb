#include "answer/text_rank_forms.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "answer/accents.h"
#include "answer/ordinal_words.h"
#include "answer/unit_words.h"
#include "answer/vocab.h"

namespace ks::answer {
namespace {

constexpr int kMinPlaces = 3;
// A place past this is a code or a year, never a finish.
constexpr int kMaxPlaceDigits = 4;

bool IsRankDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimmedCell(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StartsWithFolded(std::string_view s, std::string_view lower_prefix) {
  return s.size() >= lower_prefix.size() &&
         std::equal(lower_prefix.begin(), lower_prefix.end(), s.begin(),
                    [](char a, char b) { return a == (b | 0x20); });
}

enum class TieMark { kNone, kLetterT, kEquals, kWordTie };

struct Place {
  int number = 0;
  TieMark mark = TieMark::kNone;
  bool ordinal = false;  // written "1st", "4th"
};

// Reads one cell as a place: an optional leading mark ("T", "T-", "="), the number, an optional
// ordinal ending, then an optional trailing mark ("=", "(tie)", "(T)"); a place with no mark may
// close with a point ("7."). nullopt for any other cell.
std::optional<Place> ReadPlace(std::string_view cell) {
  Place place;
  std::string_view s = cell;
  if (!s.empty() && (s[0] == 'T' || s[0] == 't') && s.size() > 1 &&
      (IsRankDigit(s[1]) || s[1] == '-')) {
    place.mark = TieMark::kLetterT;
    s.remove_prefix(s[1] == '-' ? 2 : 1);
  } else if (!s.empty() && s[0] == '=') {
    place.mark = TieMark::kEquals;
    s = TrimmedCell(s.substr(1));
  }
  size_t digits = 0;
  while (digits < s.size() && IsRankDigit(s[digits])) ++digits;
  if (digits == 0 || digits > kMaxPlaceDigits || s[0] == '0') return std::nullopt;
  for (size_t at = 0; at < digits; ++at) place.number = place.number * 10 + (s[at] - '0');
  s.remove_prefix(digits);
  if (StartsWithFolded(s, OrdinalEnding(place.number))) {
    place.ordinal = true;
    s.remove_prefix(2);
  }
  s = TrimmedCell(s);
  if (s.empty()) return place;
  if (place.mark != TieMark::kNone) return std::nullopt;  // one mark to a cell
  if (s == ".") return place;
  if (s == "=") {
    place.mark = TieMark::kEquals;
    return place;
  }
  if (s.size() >= 3 && s.front() == '(' && s.back() == ')') {
    const std::string_view inner = TrimmedCell(s.substr(1, s.size() - 2));
    for (const std::string_view word : {"tie", "tied", "t"}) {
      if (inner.size() == word.size() && StartsWithFolded(inner, word)) {
        place.mark = TieMark::kWordTie;
        return place;
      }
    }
  }
  return std::nullopt;
}

// True when the column's name says its cells are places in a ranking.
bool NamedPlace(std::string_view column_name) {
  if (TrimmedCell(column_name) == "#") return true;
  static constexpr std::array<std::string_view, 11> kWords = {
      "place",    "placing", "placed",   "rank",     "ranking",  "pos",
      "position", "finish",  "finished", "standing", "standings"};
  const std::string words = FoldedLower(Words(column_name));
  return std::ranges::any_of(SplitOnBlanks(words), [](std::string_view word) {
    return std::ranges::find(kWords, word) != kWords.end();
  });
}

}  // namespace

std::string_view TextRankUnit(const std::vector<std::string>& values,
                              std::string_view column_name) {
  if (!NamedPlace(column_name)) return "";
  std::set<int> places;
  std::set<int> tied;
  std::set<TieMark> marks;
  std::set<bool> ordinal_forms;
  int left_out = 0;
  int filled = 0;
  for (const std::string& raw : values) {
    const std::string_view value = TrimmedCell(raw);
    if (value.empty()) continue;
    ++filled;
    if (std::none_of(value.begin(), value.end(), IsRankDigit)) {
      ++left_out;
      continue;
    }
    const std::optional<Place> place = ReadPlace(value);
    if (!place) return "";
    ordinal_forms.insert(place->ordinal);
    places.insert(place->number);
    if (place->mark != TieMark::kNone) {
      tied.insert(place->number);
      marks.insert(place->mark);
    }
  }
  // A place may be written both tied and alone: many tables mark only the second and later of
  // the rows that share it ("14." then "14=", "2nd" then "2nd (t)").
  if (tied.empty() || marks.size() != 1 || ordinal_forms.size() != 1) return "";
  if (static_cast<int>(places.size()) < kMinPlaces || 3 * left_out >= filled) {
    return "";
  }
  return kTiedRankUnit;
}

std::string_view TiedRankPattern() {
  return "^\\s*(?:[Tt]-?|=\\s*)?([1-9][0-9]{0,3})(?i:st|nd|rd|th)?\\s*(?:\\.|=|\\(\\s*(?i:tied?|t)"
         "\\s*\\))?\\s*$";
}

}  // namespace ks::answer
