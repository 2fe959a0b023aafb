// The column that numbers the things a plural counts: "how many orders" over a table of order
// lines, each with its Order ID, counts the different order IDs, not the lines. Where the table
// holds one row per order the two counts agree, so the reading never depends on knowing which.
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

const VColumn* IdColumnOfThing(const VTable& table, std::string_view plural) {
  const std::string thing = Singular(plural);
  // The rows themselves are counted as rows, whatever column numbers them.
  if (thing == plural || thing == "row" || thing == "record" || thing == "entry" ||
      thing == "line") {
    return nullptr;
  }
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal) continue;
    const std::string words = Words(column.name);
    if (words != StrCat(thing, " id") && words != StrCat(thing, " number") &&
        words != StrCat(thing, " no") && words != StrCat(thing, " code")) {
      continue;
    }
    // Two of them ("order id" and "order number") leave open which one numbers the orders.
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

}  // namespace ks::answer::internal
