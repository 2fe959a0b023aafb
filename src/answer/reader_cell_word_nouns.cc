// A plural counted as the rows of a file whose own name calls them otherwise ("how many
// chevrolets" over cars.csv) may be a word of some of their cells (a make at the front of a
// car's name) rather than a name for all of them; the engine asks the source before answering.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

bool NamedOtherwiseByItsFile(const VTable& table, std::string_view plural) {
  const std::string singular = Singular(Lower(plural));
  bool names_rows = false;
  for (const std::string& word : TableNameWords(table)) {
    const std::string lower = Lower(word);
    if (Singular(lower) == singular) return false;
    names_rows = names_rows || (lower.size() > 3 && lower.ends_with('s') && !lower.ends_with("ss"));
  }
  return names_rows;
}

}  // namespace ks::answer::internal
