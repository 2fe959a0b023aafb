// "what did Casino Royale gross in the US" over a table of films with a US Gross and a Worldwide
// Gross: the verb "gross" with the place it grossed in names the one figure called "<place>
// gross", as in "how much more did Up gross in the US than Coco". A place as short as "US" or "UK"
// is read only after "in the", where it can be no pronoun.
#include <re2/re2.h>

#include <string>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadGrossInPlace(Road& road, const VTable* table) {
  // At the end of the question, or before "than" of two films set against each other.
  static const RE2 kGrossIn(
      R"(\b(gross|grossed|grosses)\s+(in\s+the\s+([a-z]{2,}))(?:\s*[?.!]*\s*$|\s+than\b))");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.groupings.empty() || choices.top || choices.sort ||
      !road.out.shortcut.empty()) {
    return;
  }
  re2::StringPiece verb, said, place;
  if (!RE2::PartialMatch(road.lowered, kGrossIn, &verb, &said, &place) || !road.Free(verb) ||
      !road.Free(said)) {
    return;
  }
  const std::string name = StrCat(std::string(place.data(), place.size()), " gross");
  const VColumn* figure = OnlyColumnWhere(*table, [&](const VColumn& column) {
    return !column.hidden && column.kind == "number" && Words(column.name) == name;
  });
  if (figure == nullptr) return;
  // Only where nothing else was read as the figure, or a gross from the bare verb.
  if (choices.measures.size() > 1) return;
  if (choices.measures.size() == 1) {
    const Measure& measure = choices.measures.front();
    const VColumn* read = table->Column(measure.column);
    if (measure.agg != "sum" || read == nullptr || !Words(read->name).ends_with("gross")) return;
  }
  road.Take(verb);
  road.Take(said);
  choices.measures = {Measure{.column = figure->name, .agg = "sum", .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", std::string_view(verb.data(), verb.size()), " ",
                                  std::string_view(said.data(), said.size()), "” is ",
                                  figure->name));
}

}  // namespace ks::answer::internal
