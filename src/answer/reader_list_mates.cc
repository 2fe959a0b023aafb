// "The combined population of Peravia, Hato Mayor and Bahoruco": the values of one list are
// things of one kind, so a value that stands in two columns (Hato Mayor is a province and the
// name of its capital) is of the column the others of its list are values of. Read so only where
// every other value of the list stands in that column and at least one stands in no other: a
// list whose values are all unsure, or whose sure values lie in different columns, says nothing
// of which column is meant.
#include <re2/re2.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// The columns of `table` that hold the value said at the bytes of `hit` as a whole cell.
std::set<const VColumn*> ColumnsHolding(const VTable& table, const Hit& hit,
                                        const std::vector<Hit>& hits) {
  std::set<const VColumn*> columns = {hit.term->col};
  for (const Hit& other : hits) {
    if (other.a == hit.a && other.b == hit.b && other.term->kind == "value" &&
        other.term->table == &table && other.term->col != nullptr) {
      columns.insert(other.term->col);
    }
  }
  return columns;
}

// True when the bytes between two values only join them as items of one list (", ", " and ",
// ", or ", " & ").
bool JoinsListItems(std::string_view between) {
  static const RE2 kJoin(R"(\s*(?:,|,?\s*(?:and|or|&)\s)\s*)");
  return RE2::FullMatch(between, kJoin);
}

// The value hit that follows `from` in its list, or precedes it when `forward` is false, the
// longest where several start at the same place; null when none is joined to it.
const Hit* NextInList(const Road& road, const Hit& from, const std::vector<Hit>& values,
                      bool forward) {
  const Hit* next = nullptr;
  for (const Hit& hit : values) {
    if (hit.term == nullptr || hit.term->col == nullptr) continue;
    const size_t gap_start = forward ? from.b : hit.b;
    const size_t gap_end = forward ? hit.a : from.a;
    if (gap_end <= gap_start ||
        !JoinsListItems(std::string_view(road.lowered).substr(gap_start, gap_end - gap_start))) {
      continue;
    }
    if (next == nullptr || hit.b - hit.a > next->b - next->a) next = &hit;
  }
  return next;
}

}  // namespace

const VColumn* ColumnOfListMates(const Road& road, const VTable& table,
                                 const std::vector<const VColumn*>& holding, const Hit& hit,
                                 const std::vector<Hit>& values, const std::vector<Hit>& hits) {
  std::vector<const Hit*> mates;
  for (const bool forward : {false, true}) {
    for (const Hit* at = NextInList(road, hit, values, forward); at != nullptr;
         at = NextInList(road, *at, values, forward)) {
      if (std::find(mates.begin(), mates.end(), at) != mates.end()) break;
      mates.push_back(at);
    }
  }
  const VColumn* sure = nullptr;
  std::vector<std::set<const VColumn*>> unsure;
  for (const Hit* mate : mates) {
    std::set<const VColumn*> columns = ColumnsHolding(table, *mate, hits);
    if (columns.size() > 1) {
      unsure.push_back(std::move(columns));
      continue;
    }
    if (sure != nullptr && sure != *columns.begin()) return nullptr;
    sure = *columns.begin();
  }
  if (sure == nullptr || std::find(holding.begin(), holding.end(), sure) == holding.end() ||
      std::any_of(unsure.begin(), unsure.end(), [&](const std::set<const VColumn*>& columns) {
        return !columns.contains(sure);
      })) {
    return nullptr;
  }
  return sure;
}

}  // namespace ks::answer::internal
