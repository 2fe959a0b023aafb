// A word said to stand inside the cells of a column the question names: "how many currencies
// have dollar in their name", "products with tea in the name". The column is said, so the word
// keeps the rows whose cell holds it, whatever the sampled cells show.
#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {

const VColumn* ColumnNamedEitherNumber(const VTable& table, std::string_view noun) {
  const std::string singular = Singular(noun);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden) return false;
    const std::string words = Words(column.name);
    if (words != noun && Singular(words) != singular) return false;
    return true;
  });
}

void ReadWordInNamedColumn(Road& road, const VTable* table) {
  if (table == nullptr || !Contains(road.lowered, " in ")) return;
  static const RE2 kWordIn(
      R"(\b(?:have|has|having|with|contain|contains|containing)\s+(?:the\s+word\s+)?(["']?)([a-z0-9][a-z0-9\-]*)(["']?)\s+in\s+(?:their|its|the)\s+([a-z]+)\s*[?.!]*\s*$)");
  re2::StringPiece open, word, close, noun;
  if (!RE2::PartialMatch(road.lowered, kWordIn, &open, &word, &close, &noun) || open != close) {
    return;
  }
  const size_t start = road.OffsetOf(word);
  const size_t end = start + word.size();
  const std::string_view said(word.data(), word.size());
  if (!road.Free(start, end) || IsStopWord(said)) return;
  const VColumn* column = ColumnNamedEitherNumber(*table, {noun.data(), noun.size()});
  if (column == nullptr || column->kind != "text") return;
  KeepRowsHolding(road, *column, start, end);
  DropColumnSearched(road.out.choices, column->name);
}

void DropColumnSearched(Choices& choices, const std::string& column) {
  std::erase(choices.columns, column);
  const size_t grouped = std::erase_if(
      choices.groupings, [&](const Grouping& grouping) { return grouping.column == column; });
  if (grouped > 0 && choices.groupings.empty() && choices.output == "ranking") {
    choices.output = "number";
  }
}

}  // namespace ks::answer::internal
