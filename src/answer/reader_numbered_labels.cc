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
#include <optional>
#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/number_after_name.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The fewest labels that make a numbering; two values may be a yes and a no.
constexpr int64_t kFewestLabels = 3;

// True when the question says how the rows' figures are taken together ("the average", "how
// many", "the largest"): a label standing on many rows leaves that open otherwise ("the
// circumference of tree 3" over a tree measured at several ages).
bool SaysHowRowsCombine(const Road& road) {
  static const RE2 kCombining(
      R"(\b(?:average|mean|total|sum|how\s+many|number\s+of|count|most|least|fewest|largest|smallest|highest|lowest|biggest|greatest|longest|shortest|heaviest|lightest|widest|fastest|slowest|oldest|youngest|best|worst|max|maximum|min|minimum)\b)");
  return RE2::PartialMatch(road.lowered, kCombining);
}

}  // namespace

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

void ReadNumberedLabels(Road& road, const VTable* table, std::vector<Hit>& hits) {
  if (table == nullptr) return;
  static const RE2 kAfter(R"(^\s+(\d{1,6})\b)");
  std::erase_if(hits, [&](const Hit& hit) {
    const VColumn* column = hit.term->col;
    if (column == nullptr || !NumbersInTurn(*column)) return false;
    // The column's own one-word name, as said: a synonym or a plural names no single label.
    if (road.lowered.substr(hit.a, hit.b - hit.a) != Words(column->name)) return false;
    if (column->distinct < table->rows && !SaysHowRowsCombine(road)) return false;
    const std::optional<SaidNumber> number = NumberAfterHit(road, hit, kAfter);
    int64_t value = 0;
    if (!number || !absl::SimpleAtoi(std::string(number->text), &value) ||
        static_cast<double>(value) < *column->least || static_cast<double>(value) > *column->most) {
      return false;
    }
    return KeepRowsHolding(road, *column, hit.a, number->end, value,
                           StrCat("keeps the rows numbered so in ", column->name));
  });
}

}  // namespace ks::answer::internal
