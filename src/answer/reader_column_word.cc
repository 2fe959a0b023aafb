// "The sum of the amount column", "the average of the quantity field": the word "column" (or
// "field") right after a column's name only says that the name is a column's. It is passed over
// where the reading took that name as the column it uses, and no column of the table is itself
// named with the word.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/road_asked.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when every byte of [start, end) that is a letter or digit was read by a step.
bool AllRead(const Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end; ++at) {
    const unsigned char byte = static_cast<unsigned char>(road.lowered[at]);
    if ((std::isalnum(byte) || byte >= 0x80) && road.Free(at, at + 1)) return false;
  }
  return true;
}

// The column whose name, as words, the question says right before `at` and a step read; null
// when none is.
const VColumn* ColumnNamedBefore(const Road& road, const VTable& table, size_t at) {
  const std::string_view before = std::string_view(road.lowered).substr(0, at);
  const std::string_view trimmed = before.substr(0, before.find_last_not_of(' ') + 1);
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    for (const std::string& name : {Words(column.name), Words(column.chat)}) {
      if (name.empty() || !trimmed.ends_with(name)) continue;
      const size_t start = trimmed.size() - name.size();
      const bool word_start = start == 0 || trimmed[start - 1] == ' ';
      if (word_start && AllRead(road, start, trimmed.size()) &&
          ReadingUsesColumn(road.out.choices, column.name)) {
        return &column;
      }
    }
  }
  return nullptr;
}

// True when a column of the table has the word in its name ("Field" of a sports table, "Column
// height"): the word may then name that column.
bool NamesAColumn(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    const std::string name = StrCat(" ", Words(column.name), " ");
    return Contains(name, StrCat(" ", word, " ")) || Contains(name, StrCat(" ", word, "s "));
  });
}

}  // namespace

void PassOverColumnWord(Road& road, const VTable* table) {
  static const RE2 kWord(R"(\b(column|field)\b)");
  if (table == nullptr) return;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    const std::string_view said(word.data(), word.size());
    if (!road.Free(start, start + said.size()) || NamesAColumn(*table, said)) continue;
    const VColumn* column = ColumnNamedBefore(road, *table, start);
    if (column == nullptr) continue;
    road.Take(start, start + said.size());
    road.out.hints.push_back(StrCat("“", road.question.substr(start, said.size()), "” says ",
                                    column->name, " is a column"));
  }
}

}  // namespace ks::answer::internal
