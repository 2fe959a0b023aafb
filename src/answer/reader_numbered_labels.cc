// A number said right after the name of a column that numbers things in turn: "tree 3", "day 50
// of 1962", "plot 12". Such a column holds whole numbers running on from 0 or 1 with no gaps, so
// its cells label the rows rather than measure them, and "<name> <number>" names the rows of that
// number. A figure measured on each row (a weight, an age) leaves gaps between its values and is
// never read so.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The fewest labels that make a numbering; two values may be a yes and a no.
constexpr int64_t kFewestLabels = 3;

// True when the column's cells are whole numbers from 0 or 1 up, each number in between held.
bool NumbersInTurn(const VColumn& column) {
  if (column.kind != "number" || column.hidden || column.distinct < kFewestLabels ||
      !column.least || !column.most || YearNumber(column)) {
    return false;
  }
  const double least = *column.least;
  const double most = *column.most;
  if ((least != 0 && least != 1) || std::floor(most) != most) return false;
  return most - least + 1 == static_cast<double>(column.distinct);
}

// True when the question says how the rows' figures are taken together ("the average", "how
// many", "the largest"): a label standing on many rows leaves that open otherwise ("the
// circumference of tree 3" over a tree measured at several ages).
bool SaysHowRowsCombine(const Road& road) {
  static const RE2 kCombining(
      R"(\b(?:average|mean|total|sum|how\s+many|number\s+of|count|most|least|fewest|largest|smallest|highest|lowest|biggest|greatest|longest|shortest|heaviest|lightest|widest|fastest|slowest|oldest|youngest|best|worst|max|maximum|min|minimum)\b)");
  return RE2::PartialMatch(road.lowered, kCombining);
}

}  // namespace

void ReadNumberedLabels(Road& road, const VTable* table, std::vector<Hit>& hits) {
  if (table == nullptr) return;
  static const RE2 kAfter(R"(^\s+(\d{1,6})\b)");
  static const RE2 kPercentAfter(R"(^\s*(?:%|percent\b|per\s+cent\b|\.\d))");
  std::erase_if(hits, [&](const Hit& hit) {
    const VColumn* column = hit.term->col;
    if (column == nullptr || !NumbersInTurn(*column)) return false;
    // The column's own one-word name, as said: a synonym or a plural names no single label.
    if (road.lowered.substr(hit.a, hit.b - hit.a) != Words(column->name)) return false;
    if (column->distinct < table->rows && !SaysHowRowsCombine(road)) return false;
    re2::StringPiece number;
    if (!RE2::PartialMatch(
            re2::StringPiece(road.lowered.data() + hit.b, road.lowered.size() - hit.b), kAfter,
            &number)) {
      return false;
    }
    const size_t end = road.OffsetOf(number) + number.size();
    const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
    int64_t value = 0;
    if (!road.Free(hit.b, end) || RE2::PartialMatch(rest, NotOneValueAfter()) ||
        RE2::PartialMatch(rest, kPercentAfter) ||
        !absl::SimpleAtoi(std::string(number.data(), number.size()), &value) ||
        static_cast<double>(value) < *column->least || static_cast<double>(value) > *column->most) {
      return false;
    }
    // Two labels of one column ("tree 3 than tree 5") set rows apart, which one condition
    // does not: the second is left unread.
    if (std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                    [&](const Filter& filter) { return filter.column == column->name; })) {
      return false;
    }
    road.Take(hit.a, end);
    road.out.choices.filters.push_back(
        Filter{.column = column->name, .op = "=", .values = {value}, .from = "user"});
    road.out.hints.push_back(StrCat("“", road.question.substr(hit.a, end - hit.a),
                                    "” keeps the rows numbered so in ", column->name));
    return true;
  });
}

}  // namespace ks::answer::internal
