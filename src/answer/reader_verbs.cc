// Words that say nothing the reading lacks: "come from" before a value the reading already keeps
// the rows to ("players who came from Dublin"), "represented" after the things counted ("how many
// nations are represented"), and "combined" after a total over the rows of named values ("the
// total kw of Allenheads and Alston combined"). Taken only where the reading around them is what
// the word means; anywhere else they stay, and the question is left unread.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

size_t OffsetIn(const Road& road, re2::StringPiece part) {
  return static_cast<size_t>(part.data() - road.lowered.data());
}

// True when a filter of the reading keeps the rows to values of a text column: the value the
// question names after "from" was read as one.
bool KeptToTextValue(const Road& road, const VTable& table) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return column != nullptr && column->kind == "text" &&
           (filter.op == "=" || filter.op == "!=" || filter.op == "contains");
  });
}

// "come|comes|came from" right before a value the reading took ("came from the United States").
void TakeComeFrom(Road& road, const VTable& table) {
  static const RE2 kComeFrom(R"(\b(come|comes|came|coming)\s+from\s+(?:the\s+)?)");
  if (!KeptToTextValue(road, table)) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kComeFrom, &verb)) {
    const size_t start = OffsetIn(road, verb);
    const size_t value_at = OffsetIn(road, rest);
    // The value's first byte was taken by a term: the verb only says where the rows come from.
    if (value_at >= road.taken.size() || road.Free(value_at, value_at + 1)) continue;
    if (road.Free(start, start + verb.size())) road.Take(start, start + verb.size());
  }
}

// "how many nations are represented": the different values of the column named are counted, and
// being represented is being among them.
void TakeRepresentedAfterCount(Road& road) {
  static const RE2 kRepresented(R"(\b(?:are|were|is|was|been)\s+(represented)\b)");
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures.front().agg != "count_distinct" ||
      !choices.groupings.empty()) {
    return;
  }
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kRepresented, &word)) return;
  const size_t start = OffsetIn(road, word);
  if (road.Free(start, start + word.size())) road.Take(start, start + word.size());
}

// "combined" or "together" ending a question whose reading adds up one figure over the rows of
// several named values, ungrouped: the one total is what the word asks for.
void TakeCombinedTotal(Road& road) {
  static const RE2 kCombined(R"(\b(combined|together|altogether)\s*[?.!]?\s*$)");
  const Choices& choices = road.out.choices;
  const bool all_sums = !choices.measures.empty() &&
                        std::all_of(choices.measures.begin(), choices.measures.end(),
                                    [](const Measure& measure) { return measure.agg == "sum"; });
  const bool several_named = std::any_of(
      choices.filters.begin(), choices.filters.end(),
      [](const Filter& filter) { return filter.op == "in" && filter.values.size() >= 2; });
  if (!all_sums || !several_named || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.output != "number" || road.out.wants_change) {
    return;
  }
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kCombined, &word)) return;
  const size_t start = OffsetIn(road, word);
  if (road.Free(start, start + word.size())) road.Take(start, start + word.size());
}

// "rated" or "graded" right before a value the reading took of a column named for a rating or a
// grade ("movies rated R", "wines graded A"): the verb names the column the value is of.
void TakeRatedBeforeItsValue(Road& road, const VTable& table) {
  static const RE2 kRated(R"(\b(rated|graded)\s+)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kRated, &verb)) {
    const size_t start = OffsetIn(road, verb);
    const size_t value_at = OffsetIn(road, rest);
    if (value_at >= road.taken.size() || road.Free(value_at, value_at + 1)) continue;
    const std::string_view stem = verb == "rated" ? "rating" : "grade";
    const bool names_column =
        std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                    [&](const Filter& filter) {
                      const VColumn* column = table.Column(filter.column);
                      return column != nullptr && column->kind == "text" && filter.op == "=" &&
                             (" " + Words(column->name) + " ").find(StrCat(" ", stem, " ")) !=
                                 std::string::npos;
                    });
    if (names_column && road.Free(start, start + verb.size())) {
      road.Take(start, start + verb.size());
    }
  }
}

}  // namespace

void ReadPlainVerbs(Road& road, const VTable* table) {
  if (table == nullptr) return;
  TakeComeFrom(road, *table);
  TakeRatedBeforeItsValue(road, *table);
  TakeRepresentedAfterCount(road);
  TakeCombinedTotal(road);
}

}  // namespace ks::answer::internal
