// "What is the longest track", "which song is the shortest": over an album's tracks numbered
// 1, 2, 3 in a column called Track, the noun names the rows, and the rows are told by their
// title; their number only says where each stands. A ranking by length read as grouped by a
// column that numbers the rows in turn (or by an identifier) is labelled by the column that
// names the rows instead; where no column names them, the reading is left unsure.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The grouping of a top ranking by the least or most length, where it is a column that only
// numbers the rows and the question names it by a word alone ("track", not "track number");
// null otherwise.
const VColumn* NumberingColumnRanked(const Road& road, const VTable& table) {
  static const RE2 kExtent(R"(\b(longest|shortest)\b)");
  const Choices& choices = road.out.choices;
  if (!choices.top || choices.measures.size() != 1 || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty()) {
    return nullptr;
  }
  const Measure& measure = choices.measures.front();
  if (measure.agg != "min" && measure.agg != "max") return nullptr;
  re2::StringPiece extent;
  if (!RE2::PartialMatch(road.lowered, kExtent, &extent)) return nullptr;
  const size_t extent_at = road.OffsetOf(extent);
  // The superlative must be what ranked the rows.
  if (road.Free(extent_at, extent_at + extent.size())) return nullptr;
  const VColumn* grouped = table.Column(choices.groupings.front().column);
  if (grouped == nullptr || (grouped->role != "id" && !NumbersInTurn(*grouped))) return nullptr;
  // "Which track number is the longest" asks for the number itself.
  const auto said = road.out.group_at.find(grouped->name);
  if (said != road.out.group_at.end()) {
    static const RE2 kNumberAfter(R"(^[a-z]*\s*(?:number|numbers|no|nos|#)\b)");
    const std::string_view rest = std::string_view(road.lowered).substr(said->second);
    if (RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kNumberAfter)) {
      return nullptr;
    }
  }
  return grouped;
}

// The text column that names the rows, other than `besides`; null when none is sure.
const VColumn* RowNamer(const VTable& table, const VColumn& besides) {
  const VColumn* namer = RowLabelColumn(table);
  if (namer == nullptr) namer = NamingColumn(table);
  if (namer == nullptr || namer == &besides || namer->kind != "text") return nullptr;
  return namer;
}

}  // namespace

void NameNumberedRowsAtExtreme(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* numbering = NumberingColumnRanked(road, *table);
  if (numbering == nullptr) return;
  const VColumn* namer = RowNamer(*table, *numbering);
  if (namer == nullptr) return;
  Parsed& out = road.out;
  const auto said = out.group_at.find(numbering->name);
  if (said != out.group_at.end()) {
    const size_t at = said->second;
    out.group_at.erase(said);
    out.group_at[namer->name] = at;
  }
  out.choices.groupings.front() = Grouping{.column = namer->name, .from = "user"};
  out.hints.push_back(
      StrCat(numbering->name, " only numbers the rows: they are named by ", namer->name));
}

bool ExtentOfRowNumbers(std::string_view word, const VColumn& column) {
  static const RE2 kKindOfFigure(R"(longest|shortest|tallest|heaviest|lightest|deepest|widest)");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kKindOfFigure) &&
         NumbersInTurn(column);
}

bool RanksRowsByTheirNumbers(const Road& road, const VTable* table) {
  return table != nullptr && NumberingColumnRanked(road, *table) != nullptr;
}

}  // namespace ks::answer::internal
