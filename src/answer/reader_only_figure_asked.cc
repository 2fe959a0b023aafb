// "what level was the index at in October 2008", "what was the value of the index in 2009": a
// question that asks for a level without naming a figure, over a table that holds one figure
// only, asks for that figure. With two figures or more the word could mean any of them, and the
// reading stays incomplete. (An amount, "how much power came from hydro", is read again with the
// figure's name in place of its noun: HowMuchOfOnlyFigure.)
//
// "how much is a large hawaiian pizza", "how much does one ticket cost": how much one thing is
// asks for its price, where the table has one.
//
// "how many people were unemployed" over a figure unemployed: the people are what the figure
// counts, said right before it.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible number column of `table` that measures something: no id, no year kept in
// place of a date; null when there are none or several.
const VColumn* OnlyFigure(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || column.role == "id" || YearNumber(column)) {
      return false;
    }
    return true;
  });
}

}  // namespace

void ReadOnlyFigureAsked(Road& road, const VTable* table) {
  static const RE2 kLevel(
      R"(^\s*(?:what\s+(level|value)\s+(?:was|is|were|did|does)\b|what\s+(?:was|is)\s+the\s+(level|value)\s+of\b))");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() || choices.top ||
      road.out.wants_share || road.out.wants_change || road.out.wants_list || road.out.wants_rank) {
    return;
  }
  re2::StringPiece first, second;
  if (!RE2::PartialMatch(road.lowered, kLevel, &first, &second)) return;
  const re2::StringPiece level = first.empty() ? second : first;
  if (!road.Free(road.OffsetOf(level), road.OffsetOf(level) + level.size())) return;
  const VColumn* figure = OnlyFigure(*table);
  if (figure == nullptr) return;
  road.Take(road.OffsetOf(level), road.OffsetOf(level) + level.size());
  // A level is never added up: over several rows it is their mean.
  choices.measures.push_back(Measure{.column = figure->name, .agg = "avg", .from = "user"});
  road.out.hints.push_back(StrCat("“", std::string_view(level.data(), level.size()), "” is ",
                                  figure->name, ", the only figure of ", table->ref));
}

void ReadPriceOfOne(Road& road, const VTable* table) {
  static const RE2 kHowMuchIsOne(
      R"(^\s*how\s+much\s+(?:is|was|are|were|does|did|do|would)\s+(?:a|an|one)\s)");
  static const RE2 kCostAtEnd(R"(\s(cost)\s*\??\s*$)");
  static const RE2 kPriceWords(R"(\b(?:price|cost|fee|fare|charge)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() || choices.top ||
      choices.filters.empty() || road.out.wants_share || road.out.wants_change ||
      road.out.wants_rank || !RE2::PartialMatch(road.lowered, kHowMuchIsOne)) {
    return;
  }
  const VColumn* price = nullptr;
  for (const VColumn& column : table->Columns()) {
    if (column.kind != "number" || column.hidden ||
        !RE2::PartialMatch(Words(column.name), kPriceWords)) {
      continue;
    }
    if (price != nullptr) return;
    price = &column;
  }
  if (price == nullptr) return;
  re2::StringPiece cost;
  if (RE2::PartialMatch(road.lowered, kCostAtEnd, &cost)) road.TakeIfFree(cost);
  // The price of one thing kept on many rows (each order of it) is the same on each: their mean.
  choices.measures.push_back(Measure{.column = price->name, .agg = "avg", .from = "user"});
  road.out.hints.push_back(StrCat("how much one is asks for its ", price->name));
}

void TakePeopleOfFigure(Road& road, const VTable* table) {
  static const RE2 kPeople(
      R"((\bhow\s+many\s+(people|persons|individuals)\s+(?:were|are|was|is|have\s+been|had\s+been|got|became)\s+))");
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || choices.measures.front().agg != "sum") {
    return;
  }
  const VColumn* figure = table->Column(choices.measures.front().column);
  if (figure == nullptr || figure->kind != "number" || !FiguresAddUp(*figure)) return;
  re2::StringPiece whole, people;
  if (!RE2::PartialMatch(road.lowered, kPeople, &whole, &people)) return;
  const size_t after = road.OffsetOf(whole) + whole.size();
  const bool figure_next =
      std::any_of(road.measure_at.begin(), road.measure_at.end(), [&](const auto& measured) {
        return measured.first == figure->name && measured.second == after;
      });
  if (figure_next) road.TakeIfFree(people);
}

}  // namespace ks::answer::internal
