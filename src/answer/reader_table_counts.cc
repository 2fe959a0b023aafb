// Counts of the rows that have, or lack, a cell of a column named in words at the close of the
// question: "how many tracks do not have featured guests" over Featured guest(s), "how many
// places have no lower zip code", "how many titles don't have listed songwriters", "how many
// tracks have featured guests". ReadEmptyCells reads one-word names said with "a" or "no"; this
// reads the longer names, plural ones and names whose header ends in "(s)". The column must hold
// empty cells and write no "none" of its own, so that an empty cell is how a lacking one is kept.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "do not have", "don't have", "never had", "have no", "without", then the column's words.
const RE2& LackSaid() {
  static const RE2 kLack(
      R"(\b((?:(?:do|does|did)\s+not|(?:do|does|did)n['’]?t|never)\s+(?:have|has|had)(?:\s+any|\s+an?)?|)"
      R"((?:have|has|had)\s+no|without(?:\s+any|\s+an?)?)\s+((?:listed\s+)?)([a-z][a-z ]*?))"
      R"(((?:\s+(?:listed|given|credited|recorded))?)\s*[?.!]?\s*$)");
  return kLack;
}

// "have featured guests": the column's words in the plural right after "have".
const RE2& HoldSaid() {
  static const RE2 kHold(R"(\b((?:have|has|had)(?:\s+any)?)\s+((?:listed\s+)?)([a-z][a-z ]*?s))"
                         R"(((?:\s+(?:listed|given|credited|recorded))?)\s*[?.!]?\s*$)");
  return kHold;
}

// A column's name as words, without the "s" a header's "(s)" leaves ("featured guest s").
std::string NameWords(const VColumn& column) {
  std::string words = Words(column.name);
  if (words.ends_with(" s")) words.resize(words.size() - 2);
  return words;
}

// True when a figure column codes or numbers its rows rather than counting a thing ("Lower zip
// code", "Squad number"): an empty cell there is a row given none, as in a text column.
bool CodesItsRows(const VColumn& column) {
  static const RE2 kCode(R"(\b(?:code|number|no|id)$)");
  return column.kind == "number" && RE2::PartialMatch(NameWords(column), kCode);
}

// The one visible text column `said` names, in the singular or the plural, or a figure column
// that codes its rows; null when none or several do.
const VColumn* TextColumnSaid(const VTable& table, std::string_view said) {
  const std::string named = Singular(said);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || (column.kind != "text" && !CodesItsRows(column))) return false;
    const std::string words = NameWords(column);
    if (words != named && Singular(words) != named) return false;
    return true;
  });
}

// True when some rows of the table leave the column empty and some fill it in, and no sampled
// cell writes "nothing" as a word ("none", "n/a", "—"), which an empty cell would then not be.
bool EmptyMeansLacking(const VTable& table, const VColumn& column) {
  static const RE2 kNothing(R"(^\s*(?:n/?a|null|none|nil|nan|unknown|-+|—+|–+|\?)\s*$)");
  // A yes or no column says the lack with its no: a blank there is not known either way.
  static const RE2 kYesOrNo(R"(^\s*(?:y|n|yes|no|true|false)\s*$)");
  if (table.rows <= 0 || column.filled <= 0 || column.filled >= table.rows) return false;
  if (!column.samples.empty() &&
      std::all_of(column.samples.begin(), column.samples.end(),
                  [](const std::string& cell) { return RE2::FullMatch(Lower(cell), kYesOrNo); })) {
    return false;
  }
  return std::none_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
    return RE2::FullMatch(Lower(cell), kNothing);
  });
}

// True when the counted column names each row once: "how many places" over place names that
// repeat would count some rows' names as one, while the rows lacking the cell may be told apart
// by another column, so which count is meant is unsure.
bool NamesEachRowOnce(const VTable& table, std::string_view counted) {
  const VColumn* column = table.Column(counted);
  return column != nullptr && column->distinct >= 0 && column->distinct == table.rows &&
         column->filled == table.rows;
}

// True when the reading counts rows (or the different things of another column, one a row)
// with nothing else said of the column but a grouping by it, which the words named.
bool CountsRowsOnly(const VTable& table, const Choices& choices, const VColumn& column) {
  if (choices.measures.size() != 1) return false;
  const Measure& measure = choices.measures.front();
  const bool counted = (measure.column == "*" && measure.agg == "count") ||
                       (measure.agg == "count_distinct" && measure.column != column.name &&
                        NamesEachRowOnce(table, measure.column));
  const bool grouped_elsewhere =
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return grouping.column != column.name; });
  const bool kept = std::any_of(choices.filters.begin(), choices.filters.end(),
                                [&](const Filter& filter) { return filter.column == column.name; });
  return counted && !grouped_elsewhere && !kept && !choices.period && !choices.compare &&
         !choices.top && !choices.having;
}

// True when the column's words at [start, end) are free or were read as the grouping by it.
bool NameFreeOrGrouped(const Road& road, const VColumn& column, size_t start, size_t end) {
  if (road.Free(start, end)) return true;
  const auto at = road.out.group_at.find(column.name);
  return at != road.out.group_at.end() && at->second >= start && at->second < end;
}

// Reads the words `said` matches as the rows whose cell of the named column is empty (`op`
// "is_null") or filled in ("not_null").
void ReadCellsSaid(Road& road, const VTable& table, const RE2& said, std::string_view op) {
  re2::StringPiece opener, listed, name, after;
  if (!RE2::PartialMatch(road.lowered, said, &opener, &listed, &name, &after)) return;
  const VColumn* column = TextColumnSaid(table, std::string_view(name.data(), name.size()));
  if (column == nullptr || !EmptyMeansLacking(table, *column)) return;
  Choices& choices = road.out.choices;
  if (!CountsRowsOnly(table, choices, *column)) return;
  const size_t start = road.OffsetOf(opener);
  const size_t name_start = road.OffsetOf(name);
  const size_t name_end = name_start + name.size();
  if (!road.Free(start, name_start) || !NameFreeOrGrouped(road, *column, name_start, name_end)) {
    return;
  }
  // A count may have taken a closing "listed" already; it says nothing more here.
  const size_t end = after.empty() ? name_end : road.OffsetOf(after) + after.size();
  road.Take(start, end);
  choices.groupings.clear();
  road.out.group_at.erase(column->name);
  road.out.wants_rank = false;
  choices.output = "number";
  choices.output_from = "user";
  choices.filters.push_back(Filter{.column = column->name, .op = std::string(op), .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", column->name,
                                  op == "is_null" ? " is empty" : " is filled in"));
}

// The column of `value`'s holders that the reading counts the rows by, alone: the one grouping
// of a count of the rows ("how many times did Yvan Muller have pole position"). Null otherwise.
// A grouping asked for with "by", "per" or "each" ("by pole position") is one the count is
// split by, and names no column for the value.
const VColumn* CountedHolder(const Road& road, const Road::UnplacedValue& value) {
  static const RE2 kSplitWord(R"(\b(?:by|per|each|every)$)");
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.groupings.size() != 1 || choices.having ||
      choices.top) {
    return nullptr;
  }
  const Measure& measure = choices.measures.front();
  const std::string& grouped = choices.groupings.front().column;
  const auto at = road.out.group_at.find(grouped);
  if (measure.column != "*" || measure.agg != "count" || at == road.out.group_at.end() ||
      RE2::PartialMatch(PrefixBefore(road, at->second), kSplitWord)) {
    return nullptr;
  }
  for (const auto& [column, stored] : value.holders) {
    if (column->name == grouped) return column;
  }
  return nullptr;
}

// "how many pole positions did Vera Lind win": the things counted are the cells of one of the
// value's holders, and each of them the value holds is one row; their number is the count of
// those rows, never of the column's different values (which would be one). The count must be
// the only thing asked, with nothing grouped.
const VColumn* CountedThingsHolder(const Road& road, const Road::UnplacedValue& value) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.having || choices.top ||
      choices.sort || !choices.filters.empty()) {
    return nullptr;
  }
  const Measure& measure = choices.measures.front();
  if (measure.agg != "count_distinct") return nullptr;
  for (const auto& [column, stored] : value.holders) {
    if (column->name == measure.column) return column;
  }
  return nullptr;
}

// Takes a verb of getting said right after the value and closing the question ("did Vera Lind
// win?", "did she set"): it says only that the value holds the cells counted.
void TakeVerbOfGetting(Road& road, size_t after) {
  static const RE2 kVerb(
      R"(^\s+(win|won|take|took|get|got|earn|earned|set|claim|claimed|achieve|achieved|have|had))"
      R"(\s*[?.!]?\s*$)");
  re2::StringPiece verb;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(after), kVerb, &verb)) return;
  road.TakeIfFree(verb);
}

}  // namespace

void ReadCellsHeldOrLacking(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadCellsSaid(road, *table, LackSaid(), "is_null");
  ReadCellsSaid(road, *table, HoldSaid(), "not_null");
}

void PlaceValueInCountedColumn(Road& road) {
  const auto asks_which = [](const std::string& hint) { return hint.ends_with(": say which one"); };
  // One value alone, and no other left unplaced (a side of a pair keeps no holders here): two
  // would each need their own column.
  if (road.unplaced_values.size() != 1 ||
      std::count_if(road.out.hints.begin(), road.out.hints.end(), asks_which) != 1) {
    return;
  }
  const Road::UnplacedValue& value = road.unplaced_values.front();
  Choices& choices = road.out.choices;
  const VColumn* column = CountedHolder(road, value);
  const VColumn* counted = column == nullptr ? CountedThingsHolder(road, value) : nullptr;
  if (counted != nullptr) {
    column = counted;
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    TakeVerbOfGetting(road, value.b);
  }
  if (column == nullptr) return;
  const auto held = std::find_if(value.holders.begin(), value.holders.end(),
                                 [&](const auto& holder) { return holder.first == column; });
  road.out.hints.erase(std::remove_if(road.out.hints.begin(), road.out.hints.end(), asks_which),
                       road.out.hints.end());
  road.value_of_two_columns = false;
  choices.groupings.clear();
  road.out.group_at.erase(column->name);
  road.out.wants_rank = false;
  choices.output = "number";
  choices.output_from = "user";
  choices.filters.push_back(
      Filter{.column = column->name, .op = "=", .values = {held->second}, .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(value.a, value.b - value.a),
                                  "” is the value '", held->second, "' of ", column->name,
                                  ", which the rows are counted by"));
  road.unplaced_values.clear();
}

}  // namespace ks::answer::internal
