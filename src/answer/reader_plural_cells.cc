// A cell said as a noun's plural that takes no "s": "how many children survived" over an Age
// column of Child and Adult keeps the rows of Child. The plurals that add "s" are found with the
// values themselves.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/reader_flags.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

constexpr std::pair<std::string_view, std::string_view> kPlurals[] = {
    {"children", "child"}, {"men", "man"},     {"women", "woman"},  {"people", "person"},
    {"mice", "mouse"},     {"geese", "goose"}, {"teeth", "tooth"},  {"feet", "foot"},
    {"calves", "calf"},    {"wolves", "wolf"}, {"knives", "knife"}, {"leaves", "leaf"}};

std::optional<std::string_view> SingularOfIrregular(std::string_view word) {
  for (const auto& [plural, singular] : kPlurals) {
    if (word == plural) return singular;
  }
  return std::nullopt;
}

// The one visible text column whose sampled cells hold `singular` (in any case), with that cell;
// nullopt for none or several, or a column whose cells were not all sampled.
std::optional<std::pair<const VColumn*, std::string>> CellOf(const VTable& table,
                                                             std::string_view singular) {
  std::optional<std::pair<const VColumn*, std::string>> found;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal || column.kind != "text") continue;
    for (const std::string& sample : column.samples) {
      if (Lower(TrimSpace(sample)) != singular) continue;
      if (found) return std::nullopt;
      found = std::pair{&column, sample};
    }
  }
  return found;
}

}  // namespace

void ReadIrregularPluralCells(Road& road, const VTable& table) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const std::optional<std::string_view> singular =
        SingularOfIrregular(std::string_view(word.data(), word.size()));
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    if (!singular || !road.Free(start, end)) continue;
    const auto cell = CellOf(table, *singular);
    if (!cell) continue;
    const Filter filter{
        .column = cell->first->name, .op = "=", .values = {cell->second}, .from = "user"};
    if (FilteredOtherwise(road, *cell->first, filter)) continue;
    KeepCondition(road, *cell->first, filter, start, end, StrCat("is ", cell->second));
  }
}

}  // namespace ks::answer::internal
