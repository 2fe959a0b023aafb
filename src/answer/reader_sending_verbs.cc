// "Which country fielded the most riders", "which club sent the fewest players": a verb of sending
// or supplying between the group and "the most" of what is counted says only how the counted rows
// came to their group, so a count per group read already answers it. Only where the count is of
// the rows themselves or of the column the noun names, and the verb stands right after the group's
// word; a verb of doing ("won the most races") is no such verb and stays.
#include <re2/re2.h>

#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

void TakeSendingVerbOfMostRows(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty() || !choices.top || choices.measures.size() != 1) {
    return;
  }
  static const RE2 kVerb(
      R"(\b(fielded|fields|entered|enters|sent|sends|supplied|supplies|provided|provides|)"
      R"(contributed|contributes)\s+(?:the\s+)?(?:most|fewest|least)\s+([a-z]+)\s*[?.!]?\s*$)");
  re2::StringPiece verb, noun;
  if (!RE2::PartialMatch(road.lowered, kVerb, &verb, &noun)) return;
  const Measure& measure = choices.measures.front();
  const std::string_view said(noun.data(), noun.size());
  const bool rows_counted = measure.agg == "count" && measure.column == "*";
  const bool column_counted = measure.agg == "count_distinct" && table->Column(measure.column) &&
                              Singular(Words(measure.column)) == Singular(said);
  const size_t at = road.OffsetOf(verb);
  // The word before the verb is the group's, read already.
  const size_t before = road.lowered.find_last_not_of(' ', at == 0 ? 0 : at - 1);
  if ((!rows_counted && !column_counted) || at == 0 || before == std::string::npos ||
      road.Free(before, before + 1)) {
    return;
  }
  road.TakeIfFree(verb);
}

}  // namespace ks::answer::internal
