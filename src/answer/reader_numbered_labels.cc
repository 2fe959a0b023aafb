// A number said right after the name of a column that numbers things in turn: "tree 3", "day 50
// of 1962", "plot 12". Such a column holds whole numbers running on from 0 or 1 with no gaps, so
// its cells label the rows rather than measure them, and "<name> <number>" names the rows of that
// number. A figure measured on each row (a weight, an age) leaves gaps between its values and is
// never read so.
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

}  // namespace

// A label standing on many rows leaves open how their figures are taken ("the circumference of
// tree 3" over a tree measured at several ages) unless one of these words says it. "At least"
// and "at most" bound a figure ("tree 3 at least 500 days old") and take no rows together.
bool SaysHowRowsCombine(const Road& road) {
  static const RE2 kBound(R"(\bat\s+(?:most|least)\b)");
  static const RE2 kCombining(
      R"(\b(?:average|mean|total|sum|how\s+many|number\s+of|count|most|least|fewest|largest|smallest|highest|lowest|biggest|greatest|longest|shortest|heaviest|lightest|widest|fastest|slowest|oldest|youngest|best|worst|max|maximum|min|minimum)\b)");
  std::string unbounded = road.lowered;
  RE2::GlobalReplace(&unbounded, kBound, "");
  return RE2::PartialMatch(unbounded, kCombining);
}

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
  // "tree three" is "tree 3".
  static const RE2 kAfter(StrCat(R"(^\s+(\d{1,6}|)", kNumberWordsToTwenty, R"()\b)"));
  std::erase_if(hits, [&](const Hit& hit) {
    const VColumn* column = hit.term->col;
    if (column == nullptr || !NumbersInTurn(*column)) return false;
    // The column's own one-word name, as said: a synonym or a plural names no single label.
    if (road.lowered.substr(hit.a, hit.b - hit.a) != Words(column->name)) return false;
    const std::optional<SaidNumber> number = NumberAfterHit(road, hit, kAfter);
    const std::optional<double> said = number ? NumberOf(number->text) : std::nullopt;
    if (!said || *said < *column->least || *said > *column->most) return false;
    const auto value = static_cast<int64_t>(*said);
    if (!KeepRowsHolding(road, *column, hit.a, number->end, value,
                         StrCat("keeps the rows numbered so in ", column->name))) {
      return false;
    }
    // "tree 3 at 1004 days": the other conditions may keep one of the label's rows, which the
    // engine checks where no word says how they combine (SettleRowsOfNumberedLabels).
    if (column->distinct < table->rows) road.labels_on_many_rows.push_back(column->name);
    return true;
  });
}

}  // namespace ks::answer::internal
