// "magnitude of event us1000cdkc", "the status of record A-1042": a word for any one row said
// right before a value of the table's identifier (a column holding a different value on every
// row) says only that the value names a row, and is passed over. Before a value that many rows
// share ("event Fire") the word may name a column, and stays unread.
#include <re2/re2.h>

#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `column` holds a different value on every row of `table`.
bool OneValuePerRow(const VTable& table, const VColumn& column) {
  return column.kind == "text" && table.rows > 1 &&
         (column.role == "id" || column.distinct == table.rows);
}

}  // namespace

void PassOverRowWordBeforeId(Road& road, const VTable* table, const std::vector<Hit>& values) {
  static const RE2 kRowWord(
      R"((?:^|\s)((?:event|record|entry|item|row|case|incident|observation))\s+$)");
  if (table == nullptr) return;
  for (const Hit& hit : values) {
    const Hit* kept = KeptValueAt(road, values, hit.a);
    if (kept == nullptr || !OneValuePerRow(*table, *kept->term->col)) continue;
    re2::StringPiece word;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kRowWord, &word)) {
      continue;
    }
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    road.Take(start, start + word.size());
    road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” says that ",
                                    kept->term->col->name, " names one row"));
  }
}

}  // namespace ks::answer::internal
