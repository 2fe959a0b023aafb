#include "answer/reader_need_verbs.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"

namespace ks::answer::internal {
namespace {

// True when a word of a column's name begins as the verb does.
bool ColumnSaysVerb(const VTable& table) {
  static const RE2 kVerb(R"(\b(?:need|requir))");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return RE2::PartialMatch(Words(column.name), kVerb);
  });
}

}  // namespace

void TakeNeedVerb(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.empty() ||
      (!choices.top && !choices.compare && choices.output != "ranking")) {
    return;
  }
  static const RE2 kNeeds(
      R"(\b(needs?|needed|requires?|required)\s+(?:the\s+)?)"
      R"((?:most|least|less|more|fewer|highest|lowest|largest|smallest|biggest|greatest|)"
      R"(maximum|minimum|higher|lower|larger|smaller)\s+)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  if (!RE2::FindAndConsume(&rest, kNeeds, &verb) || ColumnSaysVerb(*table)) return;
  // The figure ranked or compared must be named right after the ranking word.
  const size_t figure_at = road.OffsetOf(rest);
  const auto figure =
      std::find_if(road.figures.begin(), road.figures.end(), [&](const Road::Figure& read) {
        return read.start == figure_at &&
               std::any_of(choices.measures.begin(), choices.measures.end(),
                           [&](const Measure& measure) { return measure.column == read.column; });
      });
  if (figure == road.figures.end()) return;
  // Before the most of a figure ranked by one grouping the verb may be read already
  // (TakeVerbBeforeMostRows).
  road.TakeIfFree(verb);
  // "the highest neomycin dose": the amount's noun right after the figure's name.
  static const RE2 kAmount(R"(^\s+(doses?|dosages?|amounts?|quantity|quantities)\b)");
  const size_t figure_end = figure->end;
  re2::StringPiece noun;
  const re2::StringPiece after(road.lowered.data() + figure_end, road.lowered.size() - figure_end);
  if (RE2::PartialMatch(after, kAmount, &noun)) road.TakeIfFree(noun);
}

}  // namespace ks::answer::internal
