// Verbs that name a figure by what was done to its things: "diamonds that weigh at least 1
// carat" bound the one weight, "how many pizzas were ordered" adds up the one count of the units
// ordered, and "which pizza sold the most units" ranks by it.
#include <re2/re2.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "answer/quantity_names.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool HasConditionOn(const Choices& choices, std::string_view column) {
  const auto on = [&](const Filter& filter) { return filter.column == column; };
  return std::any_of(choices.filters.begin(), choices.filters.end(), on) ||
         std::any_of(choices.share_of.begin(), choices.share_of.end(), on);
}

// True when the word after `end` was read already, as a condition's comparison is.
bool ReadRightAfter(const Road& road, size_t end) {
  const size_t next = road.lowered.find_first_not_of(' ', end);
  return next != std::string::npos && !road.Free(next, next + 1);
}

// "weigh at least 1 carat": the verb of a weight before a condition on the one figure headed by a
// unit of weight, which the condition names by its unit.
void ReadWeighBeforeCondition(Road& road, const VTable& table) {
  static constexpr std::string_view kWeight = "weight";
  static const RE2 kVerb(R"(\b(weigh|weighs|weighed|weighing)\b)");
  const VColumn* column = OnlyColumnOfQuantity(table, std::span(&kWeight, 1));
  if (column == nullptr || !HasConditionOn(road.out.choices, column->name)) return;
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const size_t end = start + verb.size();
    if (!road.Free(start, end) || !ReadRightAfter(road, end)) continue;
    road.Take(start, end);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, verb.size()),
                                    "” says what the condition on ", column->name, " bounds"));
  }
}

// True when the reading counts its rows as a number: "how many pizzas".
bool CountsRows(const Choices& choices) {
  return RowsCountedOnly(choices) && choices.groupings.empty() && choices.output == "number" &&
         !choices.top && choices.share_of.empty();
}

// "how many pizzas were ordered", "which pizza sold the most units": a verb of selling or
// ordering, not of the price ("sold for"), said of the units the table counts in one column.
void ReadSaleVerbs(Road& road, const VTable& table) {
  static const RE2 kVerb(
      R"(\b(?:(was|were)\s+)?(sold|ordered|bought|purchased)\b(\s+(?:for|at|in\s+(?:the\s+)?(?:amount|value)\s+of)\b)?)");
  static const RE2 kHowMany(R"(^\s*how\s+many\b)");
  Choices& choices = road.out.choices;
  // A count of units read as the measure already ("how many units were sold") needs no other.
  const bool measured = choices.measures.size() == 1 && choices.measures.front().agg == "sum" &&
                        CountsUnits(Words(choices.measures.front().column));
  const VColumn* units = measured ? nullptr : UnitCountColumn(table);
  if (!measured && units == nullptr) return;
  re2::StringPiece rest(road.lowered), passive, verb, price;
  while (RE2::FindAndConsume(&rest, kVerb, &passive, &verb, &price)) {
    const size_t start = road.OffsetOf(verb);
    const size_t end = start + verb.size();
    // A verb read as the date of the period ("ordered on 1 May") also names the units ordered.
    const bool names_date = std::find(road.date_verbs.begin(), road.date_verbs.end(),
                                      std::make_pair(start, end)) != road.date_verbs.end();
    if (!price.empty() || (!road.Free(start, end) && !names_date)) continue;
    const bool counted = units != nullptr && !passive.empty() &&
                         (CountsRows(choices) || road.names_counted_for_rows) &&
                         RE2::PartialMatch(road.lowered, kHowMany);
    if (!measured && !counted) continue;
    if (counted) {
      choices.measures = {Measure{.column = units->name, .agg = "sum", .from = "user"}};
      road.out.hints.push_back(
          StrCat("“", road.question.substr(start, verb.size()), "” adds up ", units->name));
    }
    if (!names_date) road.Take(start, end);
    return;
  }
}

}  // namespace

void ReadQuantityVerbs(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadWeighBeforeCondition(road, *table);
  ReadSaleVerbs(road, *table);
}

}  // namespace ks::answer::internal
