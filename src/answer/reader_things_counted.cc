// Things counted by their different values, named by a plural: a text column ("customers" over
// Customer Name) that the terms read as a grouping, or the things an id column numbers ("orders"
// over Order ID). "Which state has the most customers", "which customer has the fewest orders":
// each group is ranked by how many different ones it has; a group by both columns would rank
// pairs that stand on a row or two each. "What percentage of customers are in the Consumer
// segment": the share is of the different customers, not of the rows.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/text_number_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool PluralNoun(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

// A condition keeping one or more values of a text column.
bool TextValueCondition(const Filter& filter, const VColumn& column) {
  return column.kind == "text" && (filter.op == "=" || filter.op == "in");
}

// A condition comparing each row's figure with a number ("above 70", "at least 3").
bool FigureCondition(const Filter& filter, const VColumn& column) {
  static constexpr std::string_view kOps[] = {">", ">=", "<", "<=", "between", "="};
  return column.kind == "number" && filter.figure_of.empty() && !filter.values.empty() &&
         std::all_of(filter.values.begin(), filter.values.end(),
                     [](const nlohmann::json& value) { return value.is_number(); }) &&
         std::find(std::begin(kOps), std::end(kOps), filter.op) != std::end(kOps);
}

// The last word of the words at [start, end): "codes" of "SWIFT codes", whose first word is no
// plural though the phrase is.
std::string_view LastWord(const Road& road, size_t start, size_t end) {
  const std::string_view said = std::string_view(road.lowered).substr(start, end - start);
  const size_t blank = said.find_last_of(' ');
  return blank == std::string_view::npos ? said : said.substr(blank + 1);
}

void CountDifferent(Road& road, const VTable& table, const VColumn& column, size_t said_at,
                    size_t start, size_t end) {
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.column = column.name, .agg = "count_distinct", .from = "user"}};
  // "different" before the noun says what a count of the different values does.
  road.Take(said_at, end);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” are the different values of ", column.name, ", counted"));
  TakeEventVerbBeforeMost(road, table, said_at);
}

// The column whose different values the plural at [start, start + size) names: the text
// column of a grouping the terms read there (set in `*grouped`), or the id column of the
// things it names when the word is free; null when neither.
const VColumn* ThingsNamedAt(const Road& road, const VTable& table,
                             const std::vector<Hit>& accepted, size_t start, size_t size,
                             size_t* end, std::vector<Grouping>::const_iterator* grouped) {
  const Choices& choices = road.out.choices;
  const auto counted = std::find_if(accepted.begin(), accepted.end(), [&](const Hit& hit) {
    return hit.term->kind == "column" && hit.term->col != nullptr && hit.a == start &&
           hit.b >= start + size && hit.term->col->kind == "text";
  });
  if (counted != accepted.end()) {
    // Figures kept as text ("12 pts") are added up, not counted.
    if (TextNumberUnit(counted->term->col->samples)) return nullptr;
    const std::string& name = counted->term->col->name;
    *grouped = std::find_if(choices.groupings.begin(), choices.groupings.end(),
                            [&](const Grouping& grouping) {
                              return grouping.column == name && grouping.grain.empty();
                            });
    if (*grouped == choices.groupings.end()) return nullptr;
    *end = counted->b;
    return counted->term->col;
  }
  *grouped = choices.groupings.end();
  if (!road.Free(start, start + size)) return nullptr;
  *end = start + size;
  return IdColumnOfThing(table, std::string_view(road.lowered).substr(start, size));
}

// The noun counted after the words of `pattern` (group 1 an optional "different", group 2 the
// noun): where it starts, its size, and where its words start with "different" when that is free.
struct CountedNoun {
  size_t start = 0;
  size_t size = 0;
  size_t said_at = 0;
};

// The noun `pattern` finds, when it finds it once only: said twice, which of them is counted
// is not sure.
std::optional<CountedNoun> CountedNounSaidOnce(const Road& road, const RE2& pattern) {
  re2::StringPiece rest(road.lowered), different, noun, again;
  if (!RE2::FindAndConsume(&rest, pattern, &different, &noun)) return std::nullopt;
  if (RE2::FindAndConsume(&rest, pattern, &again, &again)) return std::nullopt;
  const size_t start = road.OffsetOf(noun);
  const size_t said_at = different.empty() || !road.Free(road.OffsetOf(different), start)
                             ? start
                             : road.OffsetOf(different);
  return CountedNoun{.start = start, .size = noun.size(), .said_at = said_at};
}

// The column of the plural `pattern` counts once, with where its words stand and the grouping it
// was read as (the groupings' end when none).
struct ThingsCounted {
  const VColumn* column = nullptr;
  std::vector<Grouping>::const_iterator grouped;
  size_t said_at = 0;
  size_t start = 0;
  size_t end = 0;
};

std::optional<ThingsCounted> PluralThingsCounted(const Road& road, const VTable& table,
                                                 const std::vector<Hit>& accepted,
                                                 const RE2& pattern) {
  const std::optional<CountedNoun> counted = CountedNounSaidOnce(road, pattern);
  if (!counted) return std::nullopt;
  ThingsCounted things{.said_at = counted->said_at, .start = counted->start};
  things.column = ThingsNamedAt(road, table, accepted, counted->start, counted->size, &things.end,
                                &things.grouped);
  if (things.column == nullptr || !PluralNoun(LastWord(road, things.start, things.end))) {
    return std::nullopt;
  }
  return things;
}

}  // namespace

void ReadShareOfThings(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !road.out.wants_share || !choices.share_of.empty() || choices.compare ||
      choices.top || !choices.measures.empty() || choices.groupings.size() > 1) {
    return;
  }
  static const RE2 kShareOf(
      R"((?:\b(?:percentage|percent|proportion|share|fraction)|%)\s+of\s+(?:the\s+|all\s+)?([a-z]+)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kShareOf, &noun) ||
      !PluralNoun(std::string_view(noun.data(), noun.size()))) {
    return;
  }
  const size_t start = road.OffsetOf(noun);
  size_t end = 0;
  std::vector<Grouping>::const_iterator grouped;
  const VColumn* things = ThingsNamedAt(road, *table, accepted, start, noun.size(), &end, &grouped);
  if (things == nullptr) return;
  // The one condition said is the part; with more, which is the part is not sure.
  const auto said = [](const Filter& filter) { return filter.from == "user"; };
  if (std::count_if(choices.filters.begin(), choices.filters.end(), said) != 1) return;
  const bool was_grouped = grouped != choices.groupings.end();
  if (choices.groupings.size() != (was_grouped ? 1u : 0u)) return;
  // A condition on a figure ("customers with sales above 100") may be on each row or on each
  // thing's total: only a text value says surely which things are the part, unless each thing
  // stands on one row of its own ("countries with an income above 20000").
  const auto part = std::find_if(choices.filters.begin(), choices.filters.end(), said);
  const VColumn* part_column = table->Column(part->column);
  if (part_column == nullptr || part_column == things ||
      !(TextValueCondition(*part, *part_column) ||
        (FigureCondition(*part, *part_column) && EachOnItsOwnRow(*table, *things)))) {
    return;
  }
  if (was_grouped) {
    road.out.group_at.erase(things->name);
    choices.groupings.clear();
  }
  choices.share_of.push_back(*part);
  choices.filters.erase(part);
  choices.measures = {Measure{.column = things->name, .agg = "count_distinct", .from = "user"}};
  choices.output = "share";
  choices.output_from = "user";
  road.Take(start, end);
  road.out.hints.push_back(StrCat("the share is of the different values of ", things->name));
}

void ReadMostOfThings(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.top || !choices.measures.empty() || choices.groupings.empty() ||
      choices.groupings.size() > 2) {
    return;
  }
  static const RE2 kMost(
      R"(\b(?:most|fewest|least)\s+((?:(?:different|distinct|unique|separate)\s+)?)([a-z]+)\b)");
  const std::optional<ThingsCounted> things = PluralThingsCounted(road, *table, accepted, kMost);
  if (!things) return;
  // The plural read as a column makes the second grouping; a free one leaves one, not its own.
  const bool was_grouped = things->grouped != choices.groupings.end();
  if (choices.groupings.size() != (was_grouped ? 2u : 1u)) return;
  if (was_grouped) {
    choices.groupings.erase(things->grouped);
    road.out.group_at.erase(things->column->name);
  } else if (things->column->name == choices.groupings.front().column) {
    return;
  }
  CountDifferent(road, *table, *things->column, things->said_at, things->start, things->end);
}

// "Top 3 cities by number of SWIFT codes": the groups are ranked by how many different values
// of the text column each has, as "the most SWIFT codes" would; a grouping by the column too
// would rank pairs. "By number of bedrooms" over a number column stays a grouping by it.
void ReadRankedByNumberOfThings(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  Choices& choices = road.out.choices;
  if (table == nullptr || (!choices.top && !road.out.wants_rank) || !choices.measures.empty() ||
      choices.groupings.size() != 2) {
    return;
  }
  static const RE2 kByNumberOf(
      R"(\bby\s+(?:the\s+)?(?:number|count)\s+of\s+((?:(?:different|distinct|unique)\s+)?)([a-z]+)\b)");
  const std::optional<ThingsCounted> things =
      PluralThingsCounted(road, *table, accepted, kByNumberOf);
  // Only the column read as a grouping is counted here: a free noun is left to the row count.
  if (!things || things->grouped == choices.groupings.end()) return;
  choices.groupings.erase(things->grouped);
  road.out.group_at.erase(things->column->name);
  CountDifferent(road, *table, *things->column, things->said_at, things->start, things->end);
  // "List the top 3 cities by ...": with a figure to rank by, the list is a ranking.
  if (choices.output == "list") choices.output = "ranking";
}

}  // namespace ks::answer::internal
