// The check of a figure asked of one row taken as one period ("the most deaths in a single
// month"): the largest row is the largest month only when no month holds two rows.
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include "answer/engine/road.h"
#include "answer/period_phrases.h"
#include "resultarea/area.h"

namespace ks::answer {
namespace {

// The count of a result cell as a whole number; 0 when it is none.
int64_t CountIn(const nlohmann::json& cell) {
  if (cell.is_number_integer()) return cell.get<int64_t>();
  if (cell.is_number()) return static_cast<int64_t>(cell.get<double>());
  int64_t count = 0;
  if (cell.is_string() && absl::SimpleAtoi(cell.get<std::string>(), &count)) return count;
  return 0;
}

}  // namespace

std::string Engine::Road::OneRowPerFails(const Choices& choices, const Grouping& per) {
  // The rows the question picks, counted for each period, the fullest first.
  Choices counted = choices.Clone();
  counted.measures = {Measure{.name = "Rows", .column = "*", .agg = "count"}};
  counted.groupings = {per};
  counted.top = Top{.n = 2};
  counted.sort.reset();
  counted.chart.clear();
  counted.output = "ranking";
  const EngineServices& services = engine.services();
  Ran ran;
  try {
    const Query query = Generate(counted, vocab, calendar);
    ran = services.sources->RunQuery(ctx, user, request.session_key, opened, query.sql, 1);
  } catch (...) {
    // Every failure of the check becomes the card's coded failure, as the answer's own would.
    throw Failed(std::current_exception());
  }
  if (!ran.result_id.empty() && !request.session_key.empty()) {
    try {
      services.results->Drop(request.session_key, ran.result_id);
    } catch (const std::exception&) {
      // Already gone.
    }
  }
  if (ran.rows.empty() || ran.rows[0].empty()) return "";
  const int64_t most = CountIn(ran.rows[0].back());
  if (most <= 1) return "";
  return absl::StrFormat(
      "The table holds more than one row for some %ss (%d in the fullest), so the largest single "
      "row is not the figure of one %s.",
      per.grain, most, per.grain);
}

}  // namespace ks::answer
