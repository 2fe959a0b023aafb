// Verbs that only say how the rows came about: "orders placed in 2013", "orders going to France",
// "which city received the most orders", "the total quantity ordered", "which exchange is LGNS
// traded on". Right after the rows' noun, right after the figure measured, or between what is
// ranked and the most of the rows, such a verb says nothing the reading does not already hold, so
// it is let go there and nowhere else. One list holds them all, so that a verb is added once.
// The things the rows belong to ("the total profit on orders placed in 2016" over order lines)
// are let go before such a verb where a figure is added up over them.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_row_verbs.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The verbs of how rows of orders, sales or shipments came about, in the forms people ask them.
constexpr std::string_view kEventVerbs =
    "placed|made|received|ordered|sold|given|taken|took|going\\s+to|shipped\\s+to|sent\\s+to|"
    "delivered\\s+to|come\\s+from|comes\\s+from|came\\s+from";

// Verbs that close a question after the value asked about: "which exchange is LGNS traded on",
// "how many countries do our customers come from".
constexpr std::string_view kClosingVerbs =
    "traded\\s+on|listed\\s+on|come\\s+from|comes\\s+from|came\\s+from|based\\s+in|located\\s+in";

// True when the table records events: a date says when each row came about. A catalogue of
// products has no such date, and "products sold" there are not its rows.
bool RecordsEvents(const VTable& table) { return !table.DateColumns().empty(); }

// True when the reading counts rows over a table whose rows may each hold many of the things
// counted (`noun` as said): a whole-number figure named for a count of events ("orders" on a row
// per day and pizza), or for a quantity of goods where the noun is not that of a sale ("which
// category sold the fewest pizzas" where each sale holds a quantity). The count of the rows is
// then not the count asked for.
bool RowCountUnsure(const Road& road, const VTable& table, std::string_view noun) {
  static const RE2 kEventCounts(
      R"(\b(?:orders|sales|count|tickets|visits|transactions|bookings|sold)\b)");
  static const RE2 kQuantities(R"(\b(?:quantity|qty|units|items|pieces)\b)");
  static const RE2 kSaleNoun(
      R"(^(?:sales?|orders?|transactions?|purchases?|bookings?|deals?|invoices?)$)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool rows_counted = std::any_of(measures.begin(), measures.end(), [](const Measure& m) {
    return m.column == "*" && m.agg == "count";
  });
  if (!rows_counted) return false;
  const bool sale_noun = RE2::FullMatch(re2::StringPiece(noun.data(), noun.size()), kSaleNoun);
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden || column.kind != "number" || column.role == "id") return false;
    const std::string words = Words(column.name);
    return RE2::PartialMatch(words, kEventCounts) ||
           (!sale_noun && RE2::PartialMatch(words, kQuantities));
  });
}

// The word that ends right before `at`, past blanks ("" at the opening).
std::string_view WordEndingAt(const Road& road, size_t at) {
  while (at > 0 && road.lowered[at - 1] == ' ') --at;
  size_t start = at;
  while (start > 0 && std::isalpha(static_cast<unsigned char>(road.lowered[start - 1]))) --start;
  return std::string_view(road.lowered).substr(start, at - start);
}

// Takes the verb at [at, at + size) where it is free and names no other column. A verb said
// with where the rows went or came from ("shipped to", "came from") names the place, not a date.
void TakeEventVerb(Road& road, const VTable& table, size_t at, size_t size) {
  const std::string_view verb = std::string_view(road.lowered).substr(at, size);
  if (!road.Free(at, at + size) ||
      (!Contains(verb, " ") && VerbMayNameOtherColumn(road, table, verb))) {
    return;
  }
  road.Take(at, at + size);
}

// True when the byte at `at` was taken by a term, a value or a period.
bool TakenAt(const Road& road, size_t at) {
  return at < road.taken.size() && !road.Free(at, at + 1);
}

// "orders were placed in 2013", "orders going to France", "how many products were sold": the
// verb right after the rows' noun (or the noun of the things the rows belong to, `nouns`), past
// a form of "be", followed by what the reading took or by the end of the question.
void TakeVerbAfterRowNoun(Road& road, const VTable& table,
                          const std::vector<std::pair<size_t, size_t>>& nouns) {
  static const RE2 kAfterNoun(
      StrCat(R"(^\s+(?:(?:were|was|are|is|being|been|have\s+been|has\s+been|had\s+been|got)\s+)?()",
             kEventVerbs,
             R"()\b(\s+(?:in|on|during|at|for|by|from|to|between)\b(?:\s+(?:the|a|an)\b)?)?\s*)"));
  if (!RecordsEvents(table)) return;
  for (const auto& [start, end] : nouns) {
    if (end > road.lowered.size()) continue;
    re2::StringPiece verb, link;
    const re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end);
    // The cheap match first: the check of the rows reads every column.
    if (!RE2::PartialMatch(after, kAfterNoun, &verb, &link) ||
        RowCountUnsure(road, table, std::string_view(road.lowered).substr(start, end - start))) {
      continue;
    }
    const size_t verb_at = road.OffsetOf(verb);
    size_t next = verb_at + verb.size() + link.size();
    while (next < road.lowered.size() && road.lowered[next] == ' ') ++next;
    const bool closes = road.lowered.find_first_not_of(" ?.!", next) == std::string::npos;
    if (!closes && !TakenAt(road, next)) continue;
    TakeEventVerb(road, table, verb_at, verb.size());
  }
}

// True when every measure of the reading adds up a figure of a column, plainly.
bool AllPlainSums(const Choices& choices) {
  return !choices.measures.empty() &&
         std::all_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
           return measure.agg == "sum" && measure.column != "*" && measure.per.empty() &&
                  measure.over.empty();
         });
}

// True when every condition of the reading is a text value said before `at`: a condition said
// after the things' noun ("orders with a discount") may be on the things, which the rows need
// not each meet, where one said before ("furniture sales across all orders") is on the figure.
bool ConditionsSaidBefore(const Road& road, size_t at) {
  return std::all_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        return std::all_of(
            filter.values.begin(), filter.values.end(), [&](const nlohmann::json& value) {
              if (!value.is_string()) return false;
              const size_t said = road.lowered.find(LowerKeepOffsets(value.get<std::string>()));
              return said != std::string::npos && said < at;
            });
      });
}

// "the total profit on orders placed in 2016", "total sales across all orders": a figure added
// up over the things an identifier column numbers ("orders" for Order ID) is the figure added up
// over their rows, however many rows each has. Only for a sum: the average or the largest of an
// order is not that of its lines. Returns the bytes of the nouns taken.
std::vector<std::pair<size_t, size_t>> TakeThingsTotalled(Road& road, const VTable& table) {
  static const RE2 kOverThings(
      R"(\b(?:on|across|for|of|over|from)\s+(?:all\s+(?:of\s+)?(?:the\s+)?|every\s+|the\s+|our\s+)?([a-z]+)\b)");
  std::vector<std::pair<size_t, size_t>> taken;
  if (!AllPlainSums(road.out.choices)) return taken;
  re2::StringPiece rest(road.lowered), noun;
  while (RE2::FindAndConsume(&rest, kOverThings, &noun)) {
    const size_t start = road.OffsetOf(noun);
    const size_t end = start + noun.size();
    if (!road.Free(start, end) || !ConditionsSaidBefore(road, start)) continue;
    const VColumn* ids = IdColumnOfThing(table, std::string_view(noun.data(), noun.size()));
    if (ids == nullptr) continue;
    road.Take(start, end);
    taken.emplace_back(start, end);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                    "” are added up over their rows (", ids->name, ")"));
  }
  return taken;
}

// "how many different products were sold?": the verb closing a count of the rows or of a column's
// different values, past a form of "be" right after what the reading took.
void TakeVerbClosingCount(Road& road, const VTable& table) {
  static const RE2 kClosing(
      StrCat(R"(\s(?:were|was|are|is|been|got)\s+()", kEventVerbs, R"()\s*[?.!]*\s*$)"));
  const Choices& choices = road.out.choices;
  const bool counted =
      choices.measures.size() == 1 && choices.groupings.empty() &&
      (choices.measures.front().agg == "count_distinct" ||
       (choices.measures.front().agg == "count" && choices.measures.front().column == "*"));
  re2::StringPiece verb;
  if (!counted || !RecordsEvents(table) || !RE2::PartialMatch(road.lowered, kClosing, &verb)) {
    return;
  }
  const size_t at = road.OffsetOf(verb);
  // The word before the form of "be" was read: the rows' noun or the column counted.
  const size_t be = road.lowered.rfind(' ', at - 2);
  if (be == std::string::npos || be == 0 || road.Free(be - 1, be) ||
      RowCountUnsure(road, table, WordEndingAt(road, be))) {
    return;
  }
  TakeEventVerb(road, table, at, verb.size());
}

// "the total quantity ordered", "the biggest discount given": the verb right after a figure the
// reading measures.
void TakeVerbAfterFigure(Road& road) {
  static const RE2 kAfterFigure(StrCat(R"(^\s+()", kEventVerbs, R"()\b)"));
  TakeAfterMeasuredFigures(road, kAfterFigure);
}

// "which city received the most orders": one grouping ranked by the count of the rows, the verb
// right before the most (or fewest) of the rows' noun.
void TakeVerbBeforeRankedRows(Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const bool rows_ranked =
      choices.groupings.size() == 1 && RowsCountedOnly(choices) && road.out.wants_rank;
  if (!rows_ranked) return;
  for (const auto& [start, end] : road.row_nouns) {
    if (RowCountUnsure(road, table, std::string_view(road.lowered).substr(start, end - start))) {
      continue;
    }
    TakeEventVerbBeforeMost(road, table, start);
  }
}

// True when the reading asks for one column of the rows a value picks, or counts a column's
// different values: the closing verb then says how the rows stand to that column.
bool AsksForAColumn(const Choices& choices) {
  const bool distinct_count = choices.measures.size() == 1 &&
                              choices.measures.front().agg == "count_distinct" &&
                              choices.groupings.empty();
  const bool column_shown =
      choices.measures.empty() && (choices.columns.size() + choices.groupings.size()) == 1;
  return distinct_count || column_shown;
}

// "which exchange is LGNS traded on?", "how many countries do our customers come from?": the
// verb ends the question right after what the reading took (a value or the rows' noun).
void TakeClosingVerb(Road& road, const VTable& table) {
  static const RE2 kClosing(StrCat(R"(\s()", kClosingVerbs, R"()\s*[?.!]*\s*$)"));
  re2::StringPiece verb;
  if (!AsksForAColumn(road.out.choices) || !RE2::PartialMatch(road.lowered, kClosing, &verb)) {
    return;
  }
  const size_t at = road.OffsetOf(verb);
  // The word right before, past "do our", must be part of what was read.
  size_t before = at;
  while (before > 0 && road.lowered[before - 1] == ' ') --before;
  if (before == 0 || road.Free(before - 1, before)) return;
  TakeEventVerb(road, table, at, verb.size());
}

// "for periods ending in 2014" over a date named for a period's end ("Period Ending"): the verb
// names that date, which the period is read on.
void TakeEndingBeforePeriod(Road& road, const VTable& table) {
  static const RE2 kEnding(R"(\b(ending|ended)\s+(?:(?:in|on|during)\s+)?$)");
  static const RE2 kEndDate(R"(\b(?:ending|ended|end)\b)");
  const std::vector<const VColumn*> dates = table.DateColumns();
  const bool end_dated = std::any_of(dates.begin(), dates.end(), [](const VColumn* column) {
    return RE2::PartialMatch(Words(column->name), kEndDate);
  });
  if (!end_dated) return;
  for (const Found& found : road.out.periods) {
    if (found.as_of || !found.period || found.at > road.lowered.size()) continue;
    re2::StringPiece verb;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), found.at), kEnding, &verb)) {
      continue;
    }
    const size_t at = road.OffsetOf(verb);
    TakeEventVerb(road, table, at, verb.size());
  }
}

// The one figure of a table of events that counts the units of each row: a number column named
// for a quantity ("order_quantity", "qty", "units"); null when none or several are.
const VColumn* QuantityColumn(const VTable& table) {
  static const RE2 kQuantity(R"(\b(?:quantity|qty|units)\b)");
  static const RE2 kNotAmount(R"(\b(?:price|cost|stock|per|value)\b)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    const std::string words = Words(column.name);
    if (column.hidden || column.kind != "number" || column.role == "id" ||
        !RE2::PartialMatch(words, kQuantity) || RE2::PartialMatch(words, kNotAmount)) {
      return false;
    }
    return true;
  });
}

// "which product sold the most units", "units sold by country": the units a row of sales counts
// are its quantity, where the table has one quantity figure and the reading no other figure.
void ReadUnitsSold(Road& road, const VTable& table) {
  static const RE2 kUnitsSold(
      R"(\b(?:(sold|ordered|bought|purchased)\s+(?:the\s+)?(?:most|fewest|least|more|fewer)\s+(units|items)|(units|items)\s+(sold|ordered|bought|purchased))\b)");
  Choices& choices = road.out.choices;
  const bool no_figure = choices.measures.empty() || RowsCountedOnly(choices);
  re2::StringPiece verb_first, units_after, units_first, verb_after;
  if (!no_figure || !RecordsEvents(table) ||
      !RE2::PartialMatch(road.lowered, kUnitsSold, &verb_first, &units_after, &units_first,
                         &verb_after)) {
    return;
  }
  const re2::StringPiece verb = verb_first.empty() ? verb_after : verb_first;
  const re2::StringPiece units = verb_first.empty() ? units_first : units_after;
  const size_t verb_at = road.OffsetOf(verb);
  const size_t units_at = road.OffsetOf(units);
  const VColumn* quantity = QuantityColumn(table);
  if (quantity == nullptr || !road.Free(verb_at, verb_at + verb.size()) ||
      !road.Free(units_at, units_at + units.size())) {
    return;
  }
  road.Take(verb_at, verb_at + verb.size());
  road.Take(units_at, units_at + units.size());
  choices.measures = {Measure{.column = quantity->name, .agg = "sum", .from = "user"}};
  road.measure_at.emplace_back(quantity->name, units_at);
  road.out.hints.push_back(StrCat("“", road.question.substr(units_at, units.size()), "” are what ",
                                  quantity->name, " counts"));
}

}  // namespace

void TakeEventVerbBeforeMost(Road& road, const VTable& table, size_t counted_at) {
  static const RE2 kBeforeMost(
      StrCat(R"(\b()", kEventVerbs, R"()\s+(?:the\s+)?(?:most|fewest|least|highest\s+number\s+of|)",
             R"(largest\s+number\s+of)\s+$)"));
  re2::StringPiece verb;
  if (!RecordsEvents(table) ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), counted_at), kBeforeMost, &verb)) {
    return;
  }
  TakeEventVerb(road, table, road.OffsetOf(verb), verb.size());
}

void ReadEventWords(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadUnitsSold(road, *table);
  TakeVerbAfterRowNoun(road, *table, road.row_nouns);
  TakeVerbAfterRowNoun(road, *table, TakeThingsTotalled(road, *table));
  TakeVerbClosingCount(road, *table);
  TakeVerbAfterFigure(road);
  TakeVerbBeforeRankedRows(road, *table);
  TakeClosingVerb(road, *table);
  TakeEndingBeforePeriod(road, *table);
  ReadRowVerbs(road, *table);
  ReadPeriodVerbs(road, *table);
}

}  // namespace ks::answer::internal
