// "Are there more or less than 39 drivers listed on the chart": the noun said after the number
// is what is counted, as after "how many", but no "how many" said it, so the reading took the
// noun for a column to group by or show (or left it) and found no figure to set against the
// number. Over a table of one figure the words "less than 39" may also have been read as a
// bound on that figure, which the either-or never is.
#include "answer/reader_two_way_against.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_either.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// The words that set one figure against a number ("more or less than 39") and the number.
struct AgainstSaid {
  size_t start = 0;
  size_t end = 0;
  double number = 0;
};

std::optional<AgainstSaid> AgainstWords(const Road& road) {
  // A yes-or-no opening, perhaps after a phrase that sets the scene ("in 1994, were there"; a
  // year may go without its comma).
  static const RE2 kOpening(
      R"(^\s*(?:(?:in|on|at|for|during|of)\b[^,]*,\s*|(?:in|during)\s+\d{4}\s+)?)"
      R"((?:was|is|were|are|did|does|do|has|had)\b)");
  static const RE2 kAgainst(
      R"(\b((?:more|less|higher|lower|above|below)\s+or\s+(?:more|less|higher|lower|above|)"
      R"(below)(?:\s+than)?\s+(\d{1,3}(?:,\d{3})+|\d+))\b)");
  re2::StringPiece said, number;
  if (!RE2::PartialMatch(road.lowered, kOpening) ||
      !RE2::PartialMatch(road.lowered, kAgainst, &said, &number)) {
    return std::nullopt;
  }
  std::string digits(number.data(), number.size());
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  AgainstSaid found{.start = road.OffsetOf(said), .end = road.OffsetOf(said) + said.size()};
  if (!absl::SimpleAtod(digits, &found.number)) return std::nullopt;
  return found;
}

// Drops a bound on the number the words set the figure against ("less than 39" of "more or
// less than 39" read as points below 39), gives the words back, and drops the hints said of
// them. False, nothing changed, when the reading holds no such bound.
bool DropBoundOnNumber(Road& road, const AgainstSaid& said) {
  std::vector<Filter>& filters = road.out.choices.filters;
  const auto bound = [&](const Filter& filter) {
    return filter.from == "user" && filter.values.size() == 1 &&
           filter.values.front().is_number() &&
           filter.values.front().get<double>() == said.number &&
           (filter.op == "<" || filter.op == "<=" || filter.op == ">" || filter.op == ">=");
  };
  if (road.Free(said.start, said.end) || std::none_of(filters.begin(), filters.end(), bound)) {
    return false;
  }
  std::erase_if(filters, bound);
  // The bound was said by words that overlap the either-or ("less than 39 points"): they, and
  // the hints said of them, go.
  std::erase_if(road.out.hints, [&](const std::string& hint) {
    static constexpr std::string_view kOpen = "“";
    static constexpr std::string_view kClose = "”";
    const size_t close = hint.find(kClose);
    if (!hint.starts_with(kOpen) || close == std::string::npos) return false;
    const std::string quoted = AsciiLower(hint.substr(kOpen.size(), close - kOpen.size()));
    const size_t at = quoted.empty() ? std::string::npos : road.lowered.find(quoted);
    if (at == std::string::npos || at >= said.end || at + quoted.size() <= said.start) {
      return false;
    }
    std::fill(road.taken.begin() + static_cast<std::ptrdiff_t>(at),
              road.taken.begin() + static_cast<std::ptrdiff_t>(at + quoted.size()), 0);
    return true;
  });
  std::fill(road.taken.begin() + static_cast<std::ptrdiff_t>(said.start),
            road.taken.begin() + static_cast<std::ptrdiff_t>(said.end), 0);
  return true;
}

}  // namespace

void ReadRowsCountedAgainstNumber(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.against) return;
  const std::optional<AgainstSaid> said = AgainstWords(road);
  if (!said) return;
  // Whatever is read next, the number is no bound on the rows: left unread, the words decline.
  DropBoundOnNumber(road, *said);
  // "Are there", perhaps after a phrase that sets the scene ("in 1994, were there"; a year may
  // go without its comma).
  static const RE2 kThere(
      R"(^\s*(?:(?:in|on|at|for|during|of)\b[^,]*,\s*|(?:in|during)\s+\d{4}\s+)?)"
      R"((?:were|are|was|is)\s+there\b)");
  static const RE2 kNounAfterNumber(R"(^\s+([a-z]{3,}s)\b)");
  re2::StringPiece noun;
  if (!choices.measures.empty() || choices.groupings.size() + choices.columns.size() > 1 ||
      !RE2::PartialMatch(road.lowered, kThere) ||
      !RE2::PartialMatch(std::string_view(road.lowered).substr(said->end), kNounAfterNumber,
                         &noun)) {
    return;
  }
  const size_t start = road.OffsetOf(noun);
  const size_t end = start + noun.size();
  const std::vector<Grouping> groupings = choices.groupings;
  const std::vector<std::string> columns = choices.columns;
  const std::string output = choices.output;
  const std::map<std::string, size_t> group_at = road.out.group_at;
  const Marks taken = road.taken;
  const std::vector<std::string> hints = road.out.hints;
  if (!groupings.empty() || !columns.empty()) {
    // The noun read as a column of names, one row each, to group by or to show: the rows are
    // those things.
    const std::string& name = groupings.empty() ? columns.front() : groupings.front().column;
    const VColumn* column = table->Column(name);
    // The noun names the column by the last word of its name ("drivers" of Driver).
    const std::string words = column != nullptr ? Words(column->name) : std::string();
    const std::string singular = Singular(road.lowered.substr(start, end - start));
    const bool named_so =
        !road.Free(start, end) && (words == singular || words.ends_with(StrCat(" ", singular)));
    if (column == nullptr || column->kind != "text" ||
        (!groupings.empty() && !groupings.front().grain.empty()) || !named_so ||
        !OneRowPerValue(*table, *column)) {
      return;
    }
    choices.groupings.clear();
    choices.columns.clear();
    road.out.group_at.clear();
    // What the look-up said it shows is no longer shown.
    std::erase(road.out.hints, StrCat(name, " is shown for the rows the values pick"));
  } else {
    // A noun no term read names the rows only as it would after "how many".
    if (!PlainRowNounAt(road, *table, start, end)) return;
    road.Take(start, end);
  }
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” are the rows of ", table->name, ", counted"));
  ReadFigureAgainstNumber(road, table);
  if (choices.against) return;
  choices.measures.clear();
  choices.groupings = groupings;
  choices.columns = columns;
  choices.output = output;
  road.out.group_at = group_at;
  road.taken = taken;
  road.out.hints = hints;
}

}  // namespace ks::answer::internal
