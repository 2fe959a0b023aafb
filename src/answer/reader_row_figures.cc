// A figure said after the rows' noun ("the longest flight distance" over a table of flights),
// which is the figure of one row as if the noun were not there.
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

size_t StartOfRowNounBefore(const Road& road, const VTable& table, size_t at) {
  const std::string_view before = std::string_view(road.lowered).substr(0, at);
  if (!before.ends_with(' ')) return at;
  const size_t end = before.find_last_not_of(' ') + 1;
  const size_t space = before.find_last_of(' ', end == 0 ? 0 : end - 1);
  const size_t start = space == std::string_view::npos || space >= end ? 0 : space + 1;
  // The noun must have been read as the rows' own (a column or a value it names stays free).
  if (end == 0 || road.Free(start, end)) return at;
  const std::vector<std::string> words = TableNameWords(table);
  if (words.empty() || Singular(words.back()) != before.substr(start, end - start)) return at;
  return start;
}

}  // namespace ks::answer::internal
