// The check of a figure asked of one row taken as one period ("the most deaths in a single
// month"): the largest row is the largest month only when no month holds two rows.
#include <absl/strings/str_format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "answer/engine/result_count.h"
#include "answer/engine/road.h"
#include "answer/period_phrases.h"

namespace ks::answer {

std::string Engine::Road::OneRowPerFails(const Choices& choices, const Grouping& per) {
  // The rows the question picks, counted for each period, the fullest first; where two
  // periods are set against each other, of each in turn.
  std::vector<std::optional<Period>> periods = {choices.period};
  if (choices.compare) periods.push_back(choices.compare);
  int64_t most = 0;
  for (const std::optional<Period>& period : periods) {
    Choices counted = choices.Clone();
    counted.period = period;
    counted.compare.reset();
    counted.measures = {Measure{.name = "Rows", .column = "*", .agg = "count"}};
    counted.groupings = {per};
    counted.top = Top{.n = 2};
    counted.sort.reset();
    counted.chart.clear();
    counted.output = "ranking";
    const EngineServices& services = engine.services();
    // A failure here ends the road like the answer's own run: Run records it as the card's.
    const Query query = Generate(counted, *vocab, calendar);
    const Ran ran =
        services.sources->RunQuery(ctx, user, request.session_key, opened, query.sql, 1);
    DropKept(services, request.session_key, ran);
    if (!ran.rows.empty() && !ran.rows[0].empty()) {
      most = std::max(most, CountOf(ran.rows[0].back()));
    }
  }
  if (most <= 1) return "";
  // Of a column rather than a date's periods: a label said by its number ("tree 3") or a group
  // whose rows the question's conditions leave several, or the peak row of a column of periods.
  if (per.grain.empty()) {
    return absl::StrFormat(
        "%d of the rows the question picks share one %s, and it does not say how their figures "
        "are taken together (an average, a total, the largest).",
        most, per.column);
  }
  return absl::StrFormat(
      "The table holds more than one row for some %ss (%d in the fullest), so the largest single "
      "row is not the figure of one %s.",
      per.grain, most, per.grain);
}

}  // namespace ks::answer
