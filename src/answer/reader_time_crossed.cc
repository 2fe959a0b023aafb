// Tables that hold each value of a text column once in each time ("country" beside "year", a
// source of power beside its year): one time kept leaves every value the same rows, so a level
// such as a population or a rate is each value's own there, where summed over any rows it is
// not. And "how much did X grow from A to B", which asks for the change itself: the later
// figure less the earlier, not the two side by side.
#include <re2/re2.h>

#include <optional>
#include <string>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// True when the two columns hold every pair of their values on exactly one row: their
// different values multiply to the rows and no cell of either is blank. Two short lists may
// multiply to a small table's rows by chance, so both must hold more than one value.
bool Crossed(const VTable& table, const VColumn& values, const VColumn& time) {
  return table.rows > 0 && &values != &time && values.distinct > 1 && time.distinct > 1 &&
         values.filled == table.rows && time.filled == table.rows &&
         values.distinct * time.distinct == table.rows;
}

// The time a reading keeps to one stretch of: the date column its period (and the period it is
// compared with) is read on, else the year number its one condition of a whole year keeps;
// null when it keeps none.
const VColumn* TimeKept(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.period) {
    // A period compared with another is read on the same date.
    if (road.period_unplaced) return nullptr;
    const VColumn* dated = choices.date_column.empty() ? DefaultDate(road.vocab, table)
                                                       : table.Column(choices.date_column);
    return dated != nullptr && dated->kind == "date" ? dated : nullptr;
  }
  const VColumn* year = nullptr;
  for (const Filter& filter : choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || !YearNumber(*column)) continue;
    if (year != nullptr || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_number_integer()) {
      return nullptr;
    }
    year = column;
  }
  return year;
}

}  // namespace

const VColumn* ValuesCrossingTime(const Choices& choices, const VTable& table,
                                  const VColumn& time) {
  const VColumn* values = nullptr;
  for (const Filter& filter : choices.filters) {
    if (EqualFold(filter.column, time.name)) continue;
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || column->kind != "text" || filter.from != "user" ||
        (filter.op != "=" && filter.op != "in") || !filter.figure_of.empty() ||
        (values != nullptr && values != column)) {
      return nullptr;
    }
    values = column;
  }
  return values != nullptr && Crossed(table, *values, time) ? values : nullptr;
}

bool LevelOfTimeKept(const Road& road, const VTable& table) {
  const VColumn* time = TimeKept(road, table);
  return time != nullptr && ValuesCrossingTime(road.out.choices, table, *time) != nullptr;
}

const VColumn* DateOfPeriodKept(const Road& road, const VTable& table) {
  return road.out.choices.period && !road.out.choices.compare ? TimeKept(road, table) : nullptr;
}

namespace {

// The words of a change asked for as an amount, as pieces of the lowered question.
struct ChangeSaid {
  re2::StringPiece verb;
  re2::StringPiece opening;  // "from" or "between"
  re2::StringPiece closing;  // "to" or "and"
};

std::optional<ChangeSaid> ChangeWords(const Road& road) {
  // "How much did X grow from A to B", "by how much has X fallen between A and B".
  static const RE2 kChange(
      R"(^\s*(?:by\s+)?how\s+much\s+(?:did|has|have|had|does|do)\b.*?\b)"
      R"((grow|grew|grown|increase|increased|rise|rose|risen|climb|climbed|gain|gained|)"
      R"(go\s+up|went\s+up|gone\s+up|change|changed|)"
      R"(fall|fell|fallen|drop|dropped|decline|declined|decrease|decreased|shrink|shrank|)"
      R"(shrunk|go\s+down|went\s+down|gone\s+down)\b.*?\b(?:(from)\b.+\b(to)|)"
      R"((between)\b.+\b(and))\b)");
  if (road.lowered.find("how") == std::string::npos) return std::nullopt;
  re2::StringPiece verb, from, to, between, and_word;
  if (!RE2::PartialMatch(road.lowered, kChange, &verb, &from, &to, &between, &and_word)) {
    return std::nullopt;
  }
  return from.empty() ? ChangeSaid{verb, between, and_word} : ChangeSaid{verb, from, to};
}

}  // namespace

std::optional<bool> ChangeAmountAsked(const Road& road) {
  static const RE2 kFalling(
      R"(^(?:fall|fell|fallen|drop|dropped|decline|declined|decrease|decreased|shrink|shrank|)"
      R"(shrunk|go\s+down|went\s+down|gone\s+down)$)");
  const std::optional<ChangeSaid> said = ChangeWords(road);
  if (!said) return std::nullopt;
  return RE2::FullMatch(said->verb, kFalling);
}

void TakeChangeWords(Road& road) {
  const std::optional<ChangeSaid> said = ChangeWords(road);
  if (!said) return;
  road.TakeIfFree(said->verb);
  road.TakeIfFree(said->opening);
  road.TakeIfFree(said->closing);
  TakeGapWords(road);
}

}  // namespace ks::answer::internal
