// Figures of each of the rows' things, and counts of them for each period: "the average sales
// per order" adds up each order's lines and averages over the orders, "revenue per customer on
// average" does the same over the customers, and "orders per year" counts the different orders
// of each year. The things are told apart by a column whose values repeat over the rows (an
// order's number over order lines); without one, nothing is read and the question declines.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A column whose values stand on more than one row each: it tells apart things the rows are
// parts of.
bool Repeats(const VTable& table, const VColumn& column) {
  return !column.hidden && !column.personal && column.distinct > 1 && column.distinct < table.rows;
}

// The column that tells apart the things `noun` names: its id or number ("Order ID" for
// "order"), else its name ("Customer Name" for "customer"); null when none repeats.
const VColumn* ThingKey(const VTable& table, std::string_view noun) {
  static const RE2 kKey(R"(^([a-z]+) (?:id|no|number|num|key|code)$)");
  static const RE2 kName(R"(^([a-z]+) name$)");
  const std::string singular = Singular(Lower(noun));
  if (singular.size() < 3) return nullptr;
  for (const RE2* pattern : {&kKey, &kName}) {
    for (const VColumn& column : table.Columns()) {
      std::string thing;
      if (!RE2::FullMatch(column.words, *pattern, &thing) || Singular(thing) != singular) continue;
      return Repeats(table, column) ? &column : nullptr;
    }
  }
  return nullptr;
}

// Where a free word says the figure is averaged over the things ("average", "on average",
// "mean"); nullopt when none does.
std::optional<ByteSpan> FreeAverageWord(const Road& road) {
  static const RE2 kAverage(R"((\b(?:on\s+)?(?:average|avg|mean)\b))");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece said;
  while (RE2::FindAndConsume(&rest, kAverage, &said)) {
    const ByteSpan span = road.SpanOf(said);
    if (road.Free(span.start, span.end)) return span;
  }
  return std::nullopt;
}

bool TakeAverageWord(Road& road) {
  const std::optional<ByteSpan> said = FreeAverageWord(road);
  if (said) road.Take(said->start, said->end);
  return said.has_value();
}

// "per order", "per each customer": where the thing's noun stands after "per".
struct PerThing {
  size_t start = 0;  // of "per"
  size_t noun_at = 0;
  size_t end = 0;
  std::string noun;
};

std::vector<PerThing> PerThings(const Road& road) {
  // "per order line" is per row, not per order.
  static const RE2 kPer(
      R"((\bper\s+(?:each\s+|every\s+|single\s+)?)([a-z]+)\b(?:\s+(line|lines|item|items|row|rows|entry|entries|record|records)\b)?)");
  std::vector<PerThing> found;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece per, noun, part;
  while (RE2::FindAndConsume(&rest, kPer, &per, &noun, &part)) {
    if (!part.empty()) continue;
    const size_t noun_at = road.OffsetOf(noun);
    found.push_back({.start = road.OffsetOf(per),
                     .noun_at = noun_at,
                     .end = noun_at + noun.size(),
                     .noun = std::string(noun.data(), noun.size())});
  }
  return found;
}

bool Plain(const Choices& choices) {
  return !choices.compare && !choices.top && !choices.having && choices.share_of.empty() &&
         choices.measures.size() == 1 && choices.measures.front().per.empty() &&
         choices.measures.front().over.empty();
}

void DivideByThings(Road& road, Measure& measure, const VColumn& key, const PerThing& per) {
  measure.per = key.name;
  Choices& choices = road.out.choices;
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.Take(per.start, per.end);
  road.out.hints.push_back(StrCat("each ", per.noun, " is told apart by ", key.name,
                                  "; the figure is divided by their number"));
}

// "average orders per customer": the things counted, named right before "per", read as no
// figure yet; counted here so the figure can be divided.
void CountNounBeforePer(Road& road, const VTable& table) {
  Choices& choices = road.out.choices;
  if (!choices.measures.empty()) return;
  static const RE2 kCounted(R"(\b([a-z]{3,}s)\s+per\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kCounted, &noun)) return;
  const size_t start = road.OffsetOf(noun);
  if (!road.Free(start, start + noun.size())) return;
  const VColumn* key = ThingKey(table, {noun.data(), noun.size()});
  if (key == nullptr) return;
  choices.measures = {Measure{.column = key->name, .agg = "count_distinct", .from = "user"}};
  road.Take(start, start + noun.size());
}

}  // namespace

void ReadAveragePerThing(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr) return;
  if (choices.measures.empty() && !choices.compare && !choices.top && FreeAverageWord(road)) {
    CountNounBeforePer(road, *table);
  }
  if (!Plain(choices)) return;
  Measure& measure = choices.measures.front();
  for (const PerThing& per : PerThings(road)) {
    const VColumn* key = ThingKey(*table, per.noun);
    if (key == nullptr || key->name == measure.column) continue;
    const bool noun_free = road.Free(per.noun_at, per.end);
    if (noun_free && choices.groupings.empty() && measure.agg == "avg") {
      // "the average sales per order": each order's lines added up, then averaged.
      const VColumn* figure = table->Column(measure.column);
      if (figure == nullptr || figure->kind != "number" || !BuildsUpOverRows(*figure)) return;
      measure.agg = "sum";
      DivideByThings(road, measure, *key, per);
      return;
    }
    // "sales per customer on average", "how many orders per customer on average": read as a
    // ranking of the things until the average word says one figure over them all.
    const auto named_at = choices.groupings.size() == 1
                              ? road.out.group_at.find(choices.groupings.front().column)
                              : road.out.group_at.end();
    const bool grouped_by_thing = named_at != road.out.group_at.end() &&
                                  named_at->second == per.noun_at &&
                                  choices.groupings.front().grain.empty();
    const bool counted =
        measure.agg == "count_distinct" || (measure.agg == "count" && measure.column == "*");
    const VColumn* figure = table->Column(measure.column);
    const bool summed = measure.agg == "sum" && figure != nullptr && BuildsUpOverRows(*figure);
    if (grouped_by_thing && (counted || summed) && TakeAverageWord(road)) {
      choices.groupings.clear();
      road.out.group_at.clear();
      DivideByThings(road, measure, *key, per);
      return;
    }
    if (noun_free && choices.groupings.empty() && counted && TakeAverageWord(road)) {
      DivideByThings(road, measure, *key, per);
      return;
    }
  }
}

void ReadCountNounPerPeriod(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  const auto by_period = [](const Grouping& grouping) { return !grouping.grain.empty(); };
  if (table == nullptr || !choices.measures.empty() || choices.groupings.empty() ||
      choices.groupings.size() > 2 || choices.compare || choices.top ||
      std::count_if(choices.groupings.begin(), choices.groupings.end(), by_period) != 1) {
    return;
  }
  // "orders per year", "customers each month": the plural noun of things right before the
  // period says they are what is counted, as "the number of orders by year" does.
  static const RE2 kNounBeforePeriod(
      R"(\b([a-z]{3,}s)\s+(?:per|by|each|every|a|in\s+each)\s+(?:day|week|month|quarter|year)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kNounBeforePeriod, &noun)) return;
  const size_t start = road.OffsetOf(noun);
  const VColumn* key = ThingKey(*table, {noun.data(), noun.size()});
  if (key == nullptr) return;
  // The noun may have been read as a grouping by the things' name: it is what is counted.
  const auto grouped_there = [&](const Grouping& grouping) {
    const auto at = road.out.group_at.find(grouping.column);
    return grouping.grain.empty() && at != road.out.group_at.end() && at->second == start;
  };
  if (choices.groupings.size() == 2) {
    const auto named =
        std::find_if(choices.groupings.begin(), choices.groupings.end(), grouped_there);
    if (named == choices.groupings.end()) return;
    road.out.group_at.erase(named->column);
    choices.groupings.erase(named);
  } else if (!road.Free(start, start + noun.size())) {
    return;
  }
  choices.measures = {Measure{.column = key->name, .agg = "count_distinct", .from = "user"}};
  road.Take(start, start + noun.size());
  road.out.hints.push_back(StrCat("the different ", key->name, " of each period are counted"));
}

}  // namespace ks::answer::internal
