// "list islands", "show all the categories", "which regions are listed?", "what product types
// are there": the values a text column holds, asked for by the column's name alone. Such a
// question is read first as the column grouped with no figure, which answers nothing; here it
// becomes the list of the column's different values, in order, under the conditions already
// read ("list the species on Dream island").
//
// Only an order to list said at the opening, or "which|what <noun> are there|listed", asks for
// the values: a grouping read any other way ("species by island", "which island has the most")
// keeps the figure or ranking it asks for. Rows listed by their name ("list the cars from
// Japan") are read as rows before this and are left as they are.
#include <re2/re2.h>

#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the question's own wording asks for the values of what it names.
bool AsksToListValues(std::string_view lowered) {
  static const RE2 kOrder(
      R"(^\s*(?:please\s+)?(?:list|show|display|give|name|enumerate)(?:\s+(?:me|us))?\s)");
  static const RE2 kWhichAreThere(
      R"(^\s*(?:which|what)\s+(?:different\s+|distinct\s+|unique\s+)?[a-z][a-z\s-]*?\s+)"
      R"((?:are|were)\s+(?:there|listed|included|(?:in|on)\s+(?:the|this)\s+)"
      R"((?:list|data|table|file|dataset))\s*[?.!]?\s*$)");
  // "show one species", "name an island" ask for one of them, which a list of all does not give.
  static const RE2 kOneAsked(
      R"(^\s*(?:please\s+)?(?:list|show|display|give|name|enumerate)(?:\s+(?:me|us))?\s+)"
      R"((?:a|an|one|any|some|at\s+least\s+one)\b)");
  if (RE2::PartialMatch(lowered, kOneAsked)) return false;
  return RE2::PartialMatch(lowered, kOrder) || RE2::FullMatch(lowered, kWhichAreThere);
}

}  // namespace

void ReadColumnValuesAsList(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.columns.empty() ||
      choices.groupings.size() != 1 || choices.top || choices.sort || choices.having ||
      choices.row_place || choices.compare || !choices.share_of.empty() || out.wants_share ||
      out.wants_trend || out.wants_change || AsksForCount(road)) {
    return;
  }
  if (choices.output != "list" && choices.output != "ranking" && !choices.output.empty()) return;
  const Grouping& grouping = choices.groupings.front();
  const VColumn* column = table->Column(grouping.column);
  if (column == nullptr || column->kind != "text" || column->hidden || column->personal ||
      column->role == "id" || !grouping.grain.empty() || !AsksToListValues(road.lowered)) {
    return;
  }
  // A condition on the column itself would have the list echo the values it keeps.
  for (const Filter& filter : choices.filters) {
    if (EqualFold(filter.column, column->name)) return;
  }
  // A column that differs on every row ("employee_id" of "list the employees") names the rows:
  // they are what is asked for, listed by their name, not the column's values.
  if (column->distinct > 0 && table->rows > 0 && column->distinct >= table->rows) return;
  choices.columns.push_back(column->name);
  choices.groupings.clear();
  choices.output = "list";
  choices.output_from = "user";
  out.wants_rank = false;
  out.hints.push_back(StrCat("the different values of ", column->name, " are listed"));
}

}  // namespace ks::answer::internal
