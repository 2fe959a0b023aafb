// Yes or no columns named by a place or a kind the rows are in: "live in the south", "are in a
// union", "workers in the south", "do not work in the city". The cells say whether the row is
// there, so the place's word keeps the rows whose flag is yes, or no when negated. A verb of
// working or dwelling before a value kept ("work in sales") says no more than the value.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_flags.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The one visible yes or no column whose one-word name is `word`; null for none or several.
const VColumn* PlaceFlagOf(const VTable& table, std::string_view word) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && FlagWords(column) == word && YesNoCondition(column, true);
  });
}

// True when the flag's word at [start, end) was left unread, read as its column or added up as
// the figure, which counted the rows it marks.
bool PlaceWordHere(const Road& road, const VColumn& flag, size_t start, size_t end) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  return FreeOrReadAsColumn(road, flag, start, end) ||
         (measures.size() == 1 && measures.front().column == flag.name &&
          measures.front().agg == "sum");
}

// True when the question, from `at`, opens with a text value a filter keeps, read there.
bool KeptValueOpensAt(const Road& road, size_t at) {
  if (road.Free(at, at + 1)) return false;
  const std::string_view from = std::string_view(road.lowered).substr(at);
  return std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        return std::any_of(filter.values.begin(), filter.values.end(), [&](const auto& value) {
          if (!value.is_string()) return false;
          const std::string kept = Lower(value.template get<std::string>());
          if (kept.empty() || from.substr(0, kept.size()) != kept) return false;
          return from.size() == kept.size() ||
                 !std::isalnum(static_cast<unsigned char>(from[kept.size()]));
        });
      });
}

// True when the word ending at `end`, blanks aside, is the rows' noun or a value kept: who
// works or lives there are the rows ("how many people live in Canada" over cities are not).
bool RowsSaidBefore(const Road& road, const std::vector<Hit>& values, size_t end) {
  while (end > 0 && road.lowered[end - 1] == ' ') --end;
  if (std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const auto& noun) { return noun.second == end; })) {
    return true;
  }
  return std::any_of(values.begin(), values.end(), [&](const Hit& value) {
    return value.b == end && value.a < end && !road.Free(value.a, value.b);
  });
}

// "women work in sales", "people living in Leeds": a verb of working or dwelling and its
// preposition, said of the rows before a value the reading keeps, say no more than the value.
void PassOverVerbBeforeValue(Road& road, const std::vector<Hit>& values) {
  static const RE2 kVerb(
      R"(\b((?:live|lives|lived|living|work|works|worked|working|reside|resides|resided|employed)\s+(?:in|at)\s+(?:the\s+|an?\s+)?)([a-z0-9]))");
  re2::StringPiece rest(road.lowered), verb, first;
  while (RE2::FindAndConsume(&rest, kVerb, &verb, &first)) {
    const size_t start = road.OffsetOf(verb);
    const size_t value_at = road.OffsetOf(first);
    if (!road.Free(start, value_at) || !KeptValueOpensAt(road, value_at) ||
        !RowsSaidBefore(road, values, start)) {
      continue;
    }
    road.Take(start, value_at);
    road.out.hints.push_back(StrCat("“", TrimSpace(road.question.substr(start, value_at - start)),
                                    "” says no more than the value after it"));
  }
}

}  // namespace

void ReadFlagAsPlace(Road& road, const VTable& table, const std::vector<Hit>& values) {
  // An optional negation, a verb of being or dwelling (or none), a preposition of place and an
  // article, then the flag's one word closing the phrase.
  static const RE2 kPlace(
      R"(\b((?:(?:do|does|did)(?:\s+not|n['’]t)\s+)?)((?:(?:live|lives|lived|living|work|works|worked|working|reside|resides|resided|are|is|was|were|be|being|located|based)\s+)?(not\s+)?(?:in|along|on)\s+(?:the\s+|an?\s+)?)([a-z]+)(\s*(?:[?.!,;]|$|\b(?:and|or|who|that|which|with|than|earn|earns|earned|have|has|had|are|is|were|was)\b)))");
  re2::StringPiece rest(road.lowered), negated, lead, not_after, word, close;
  while (RE2::FindAndConsume(&rest, kPlace, &negated, &lead, &not_after, &word, &close)) {
    const VColumn* flag = PlaceFlagOf(table, std::string_view(word.data(), word.size()));
    if (flag == nullptr) continue;
    const size_t from = negated.empty() ? road.OffsetOf(lead) : road.OffsetOf(negated);
    const size_t word_at = road.OffsetOf(word);
    const size_t end = word_at + word.size();
    if (!road.Free(from, word_at) || !PlaceWordHere(road, *flag, word_at, end)) continue;
    const bool yes = negated.empty() && not_after.empty();
    // A blank cell of a negated flag may be a no or not known.
    if (!yes && HasBlanks(table, *flag)) continue;
    const std::optional<Filter> filter = YesNoCondition(*flag, yes);
    if (!filter || FilteredOtherwise(road, *flag, *filter)) continue;
    Choices& choices = road.out.choices;
    if (choices.measures.size() == 1 && choices.measures.front().column == flag->name &&
        choices.measures.front().agg == "sum") {
      choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
      std::erase_if(road.measure_at, [&](const auto& entry) { return entry.first == flag->name; });
    }
    KeepCondition(road, *flag, *filter, from, end, yes ? "is yes" : "is no");
  }
  PassOverVerbBeforeValue(road, values);
}

}  // namespace ks::answer::internal
