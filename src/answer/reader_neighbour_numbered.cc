// "What song comes after song 5", "the next opposing team after number 5": lists copied from a
// page often number their rows in a column of their own, and people name a row by that number,
// either with a word of numbering or with the noun of the rows. Only a whole number said as the
// last words of the question names the row; anything after it could bound the number instead.
#include "answer/reader_neighbour_numbered.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {
namespace {

// The longest number read as a row's number; a longer one is a code or an amount.
constexpr size_t kLongestRowNumber = 6;

// True when the column numbers the rows one by one under a name of numbering ("#", which loads
// as "column", "No.", "Number") or under the rows' own noun ("Song" of "song 5"). A numbering
// kept out of chat as the rows' identifier is none: a query may not name it.
bool NumbersRowsUnder(const VTable& table, const VColumn& column, std::string_view noun) {
  static const RE2 kNumbering(R"(^(?:column|no|nr|num|number)$)");
  // A year numbers a yearly list's rows too, but "before the year 2000" bounds the years.
  if (!NumbersRowsOneByOne(table, column) || &column == TimeColumn(table)) return false;
  const std::string words = Words(column.name);
  return RE2::FullMatch(words, kNumbering) || (!noun.empty() && Singular(words) == noun);
}

// True when the reading took the words at [start, end) for the rows' noun.
bool InRowNoun(const Road& road, size_t start, size_t end) {
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const std::pair<size_t, size_t>& span) {
                       return span.first <= start && end <= span.second;
                     });
}

// True when the noun at [start, end) is the one the question opens with, asked of the row
// beside ("what song comes after song 5"): both name the same kind of row.
bool OpensWithNoun(const Road& road, size_t start, size_t end) {
  static const RE2 kOpening(R"(^\s*(?:what|which)\s+([a-z]+)\b)");
  re2::StringPiece opening;
  if (!RE2::PartialMatch(road.lowered, kOpening, &opening) || road.OffsetOf(opening) >= start) {
    return false;
  }
  return Singular(std::string_view(opening.data(), opening.size())) ==
         Singular(std::string_view(road.lowered).substr(start, end - start));
}

}  // namespace

std::optional<RowNumberSaid> RowNumberedAt(const Road& road, const VTable& table, size_t at) {
  static const RE2 kNumbered(
      R"(^(?:the\s+)?(?:(number|no\.?|nr\.?|#)\s*|([a-z]+)\s+(?:(?:number|no\.?|#)\s*)?)(\d+))"
      R"((?:\s*[?.!]*\s*$|\s*,))");
  if (at > road.lowered.size()) return std::nullopt;
  re2::StringPiece rest(road.lowered.data() + at, road.lowered.size() - at), word, noun, digits;
  if (!RE2::PartialMatch(rest, kNumbered, &word, &noun, &digits) ||
      digits.size() > kLongestRowNumber) {
    return std::nullopt;
  }
  RowNumberSaid said{.number = std::stoll(std::string(digits))};
  said.end = road.OffsetOf(digits) + digits.size();
  said.start = road.OffsetOf(word.empty() ? noun : word);
  if (!road.Free(road.OffsetOf(digits), said.end) ||
      (!word.empty() && !road.Free(said.start, said.start + word.size()))) {
    return std::nullopt;
  }
  const std::string singular =
      noun.empty() ? "" : Singular(std::string_view(noun.data(), noun.size()));
  const size_t noun_end = said.start + noun.size();
  if (!noun.empty() && !InRowNoun(road, said.start, noun_end) &&
      !(road.Free(said.start, noun_end) && OpensWithNoun(road, said.start, noun_end))) {
    return std::nullopt;
  }
  said.numbering = OnlyColumnWhere(
      table, [&](const VColumn& column) { return NumbersRowsUnder(table, column, singular); });
  if (said.numbering == nullptr) return std::nullopt;
  return said;
}

}  // namespace ks::answer::internal
