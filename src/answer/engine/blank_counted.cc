// "How many parent stations (location type 1)": the different values of a column counted over
// rows that hold none of them give 0, though rows meet the condition. The noun named those rows,
// not the column's values, and 0 would be a wrong figure: the question is not answered.
#include <absl/strings/str_cat.h>

#include <optional>

#include "answer/engine/histogram_writer.h"
#include "answer/engine/result_count.h"
#include "answer/engine/road.h"
#include "answer/figure_names.h"
#include "base/errors.h"

namespace ks::answer {
namespace {

// True for one different-values count, over some rows, shown as one number.
bool CountsValuesOverSomeRows(const Choices& choices) {
  return choices.measures.size() == 1 && choices.measures.front().agg == "count_distinct" &&
         choices.measures.front().column != "*" && choices.groupings.empty() &&
         !choices.filters.empty() && !choices.compare;
}

}  // namespace

std::string Engine::Road::BlankCountedFails(const Choices& choices,
                                            const std::vector<plugin::Row>& rows) const {
  if (!CountsValuesOverSomeRows(choices) || rows.size() != 1 || rows[0].empty() ||
      CountOf(rows[0][0]) != 0) {
    return "";
  }
  Choices kept = choices;
  kept.measures = {{.name = "Rows", .column = "*", .agg = "count", .format = "number"}};
  kept.top.reset();
  kept.sort.reset();
  const EngineServices& services = engine.services();
  std::optional<Query> query;
  try {
    query = GenerateAny(kept, *vocab, calendar);
  } catch (const InvalidArgument&) {
    return "";  // no SQL is written for the rows alone: the count stands as run
  }
  // A failure here ends the road like the answer's own run: Run records it as the card's.
  const Ran ran = services.sources->RunQuery(ctx, user, request.session_key, opened, query->sql, 1);
  DropKept(services, request.session_key, ran);
  const int64_t rows_kept = !ran.rows.empty() && !ran.rows[0].empty() ? CountOf(ran.rows[0][0]) : 0;
  if (rows_kept <= 0) return "";
  const VTable* table = vocab->Table(choices.table);
  return absl::StrCat("Every row that meets the condition leaves ",
                      ChatOf(table, choices.measures.front().column),
                      " empty, so counting its values would give 0 for rows that are there.");
}

}  // namespace ks::answer
