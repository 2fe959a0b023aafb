#include "answer/reader_things_of_column.h"

#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Whole numbers only: a figure with decimals measures something, it numbers nothing.
bool WholeNumbers(const VColumn& column) {
  const std::string type = Lower(column.db_type);
  return Contains(type, "int");
}

// True when `said` is the plural of `name`, a one-word singular noun ("chicks" of Chick, "diets"
// of Diet, "batches" of batch); a name already plural ("deaths", "goals") counts by its figures.
bool PluralOfSingularName(std::string_view name, std::string_view said) {
  constexpr size_t kShortest = 3;
  if (name.size() < kShortest || name.back() == 's' || name.find(' ') != std::string_view::npos) {
    return false;
  }
  return said == StrCat(name, "s") || said == StrCat(name, "es");
}

// True when a condition keeps the one row a cell names, its column holding each value on one row
// only ("driver = Ada Moss" where every driver stands once): whatever it numbers, that row
// has one of it.
bool KeepsOneNamedRow(const Choices& choices, const VTable& table) {
  for (const Filter& filter : choices.filters) {
    if (filter.op != "=" || filter.values.size() != 1) continue;
    const VColumn* column = table.Column(filter.column);
    if (column != nullptr && column->filled > 0 && column->distinct == column->filled) return true;
  }
  return false;
}

}  // namespace

void CountThingsNumberedByColumn(Road& road, const VTable* table) {
  static const RE2 kOpening(
      R"(^\s*(?:how\s+many|(?:the\s+)?(?:total\s+)?number\s+of|count\s+of)\s+([a-z]+)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.top) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* column = table->Column(measure.column);
  re2::StringPiece said;
  if (measure.agg != "sum" || column == nullptr || column->kind != "number" ||
      !WholeNumbers(*column) || YearNumber(*column) ||
      !RE2::PartialMatch(road.lowered, kOpening, &said)) {
    return;
  }
  const std::string name = Lower(Words(column->name));
  // "how many times" counts occasions, whatever a column named time holds.
  if (name == "time" || !PluralOfSingularName(name, std::string_view(said.data(), said.size()))) {
    return;
  }
  // "how many grids did Ada Moss have" over one row per driver: the count of different grids
  // would be 1 by the condition alone, so the words ask for the row's own figure or something
  // the file does not hold. Left unread rather than answered with either.
  if (KeepsOneNamedRow(choices, *table)) {
    road.out.leftover.emplace_back(said.data(), said.size());
    road.out.hints.push_back(StrCat("“", std::string_view(said.data(), said.size()),
                                    "” of one named row is no count of different ", column->name,
                                    " values"));
    return;
  }
  measure.agg = "count_distinct";
  road.out.hints.push_back(StrCat("the different values of ", column->name, " are counted"));
}

}  // namespace ks::answer::internal
