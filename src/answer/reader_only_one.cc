// "Who was the only swimmer to take longer than 1:54", "name the only racer from Conquest": a
// claim of one asked by a noun for whoever takes part, which no column is headed by. The noun
// says only what the rows are, so the column "who" asks for (Driver, Name, Player) answers,
// listed over the rows the conditions pick; the answer engine answers only when exactly one row
// does. Dropping the noun cannot change that one row: the row the question means meets every
// condition read, so when one row alone meets them it is that row.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_phrasing.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool PersonNoun(std::string_view word) { return word == "person" || NamesWhoeverTakesPart(word); }

// True when the column names a side rather than a person ("Team", "Nation"), which only a noun
// for whoever takes part that a side may be ("competitor", "entrant") asks for.
bool SideColumn(const VColumn& column) {
  static const RE2 kSide(R"(^(?:team|club|nation|country|school|college|university)s?$)");
  return RE2::FullMatch(Words(column.name), kSide);
}

bool SideMayBe(std::string_view word) {
  static const RE2 kEitherNoun(R"((?:competitor|entrant|participant|finisher)s?)");
  return RE2::FullMatch(word, kEitherNoun);
}

// True when the reading holds anything beside conditions on the rows.
bool ReadsBeyondConditions(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return !out.shortcut.empty() || !choices.measures.empty() || !choices.groupings.empty() ||
         !choices.columns.empty() || !choices.chart.empty() || choices.compare || choices.top ||
         choices.sort || choices.row_place || out.wants_rank || out.wants_share ||
         out.wants_change || out.wants_trend || !choices.share_of.empty();
}

bool UserPicksRows(const Choices& choices) {
  return choices.period.has_value() ||
         std::any_of(choices.filters.begin(), choices.filters.end(),
                     [](const Filter& filter) { return filter.from == "user"; });
}

// True when another shown text column is headed as names ("Winner name" beside "Runner-up
// name"): which of them names the one who takes part is not known.
bool OtherNamesColumn(const VTable& table, const VColumn& asked) {
  static const RE2 kNamed(R"((?:^|\s)names?$)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &asked && column.kind == "text" && !column.hidden &&
           RE2::PartialMatch(Words(column.name), kNamed);
  });
}

}  // namespace

void ReadOnlyOneDoer(Road& road, const VTable* table) {
  if (table == nullptr || !road.one_claimed || ReadsBeyondConditions(road) ||
      !UserPicksRows(road.out.choices)) {
    return;
  }
  // The claim is written as "which <noun> ..." over the opening.
  static const RE2 kOpening(R"(^\s*(?:which|what)\s+([a-z]+)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kOpening, &noun)) return;
  const std::string_view word(noun.data(), noun.size());
  if (!PersonNoun(word)) return;
  const size_t start = road.OffsetOf(noun);
  if (!road.Free(start, start + noun.size())) return;
  const VColumn* asked = ColumnAskedByWho(*table);
  // Names of people may be personal: the noun asks for a person, and the answer's rows are
  // masked for whoever may not see them, as every result is.
  if (asked == nullptr || asked->hidden || OtherNamesColumn(*table, *asked) ||
      (SideColumn(*asked) && !SideMayBe(word))) {
    return;
  }
  Choices& choices = road.out.choices;
  // A list of the column the rows are kept to would only say the value again.
  const auto keeps_asked = [&](const Filter& filter) {
    return EqualFold(filter.column, asked->name) && (filter.op == "=" || filter.op == "in");
  };
  if (std::any_of(choices.filters.begin(), choices.filters.end(), keeps_asked)) return;
  road.Take(start, start + noun.size());
  choices.columns = {asked->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.asserts_one_row = true;
  road.out.hints.push_back(StrCat("“", word, "” is whoever ", asked->name,
                                  " names; it is shown for the one row the conditions pick, as "
                                  "“only” says"));
}

}  // namespace ks::answer::internal
