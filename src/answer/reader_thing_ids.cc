// The column that numbers the things a plural counts: "how many orders" over a table of order
// lines, each with its Order ID, counts the different order IDs, not the lines. Where the table
// holds one row per order the two counts agree, so the reading never depends on knowing which.
#include <string>
#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

const VColumn* IdColumnOfThing(const VTable& table, std::string_view plural) {
  const std::string thing = Singular(plural);
  // The rows themselves are counted as rows, whatever column numbers them.
  if (thing == plural || RowWord(plural)) return nullptr;
  const VColumn* ids =
      IdColumnOf(table, thing, /*table_noun=*/false, {"id", "number", "no", "code"});
  return ids != nullptr && !ids->personal ? ids : nullptr;
}

}  // namespace ks::answer::internal
