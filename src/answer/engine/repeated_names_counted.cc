// "How many cities" over visits by city and year, or "how many competitions from 2002 to 2011"
// over an athlete's results, read as a count of the rows the noun's column names: where one of
// those names stands on several of the rows kept, the rows and the different names give two
// counts, and a person may mean either (the same city twice, or two editions of one
// championship). The answer then stands only when both counts agree: else the question is not
// answered.
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <re2/re2.h>

#include <optional>

#include "answer/engine/histogram_writer.h"
#include "answer/engine/result_count.h"
#include "answer/engine/road.h"
#include "answer/figure_names.h"
#include "base/errors.h"

namespace ks::answer {
namespace {

// True for one count of the rows shown as one number.
bool CountsRows(const Choices& choices) {
  return choices.measures.size() == 1 && choices.groupings.empty() && !choices.compare &&
         !choices.top && !choices.having && choices.measures.front().agg == "count" &&
         choices.measures.front().column == "*";
}

// True when the question says the names are counted once each ("different", "distinct").
bool SaysDifferent(const std::string& question) {
  static const RE2 kDifferent(R"(\b(?:different|distinct|unique|separate|individual)\b)");
  return RE2::PartialMatch(absl::AsciiStrToLower(question), kDifferent);
}

}  // namespace

std::string Engine::Road::RepeatedNamesCountedFails(const Choices& choices,
                                                    const std::vector<plugin::Row>& rows) const {
  if (rows_named_by.empty() || !CountsRows(choices) || rows.size() != 1 || rows[0].empty() ||
      SaysDifferent(request.question)) {
    return "";
  }
  const VTable* table = vocab->Table(choices.table);
  const VColumn* column = table == nullptr ? nullptr : table->Column(rows_named_by);
  if (column == nullptr || column->personal) return "";
  const int64_t counted = CountOf(rows[0][0]);
  if (counted <= 0) return "";
  // The different names over the same rows.
  Choices other = choices;
  other.measures = {
      {.name = "Names", .column = column->name, .agg = "count_distinct", .format = "number"}};
  std::optional<Query> query;
  try {
    query = GenerateAny(other, *vocab, calendar);
  } catch (const InvalidArgument&) {
    return "";  // no SQL is written for the other count: the count stands as run
  }
  const EngineServices& services = engine.services();
  // A failure here ends the road like the answer's own run: Run records it as the card's.
  const Ran ran = services.sources->RunQuery(ctx, user, request.session_key, opened, query->sql, 1);
  DropKept(services, request.session_key, ran);
  const int64_t names = !ran.rows.empty() && !ran.rows[0].empty() ? CountOf(ran.rows[0][0]) : -1;
  if (names < 0 || names == counted) return "";
  return absl::StrCat("Some values of ", ChatOf(table, column->name),
                      " stand on more than one of the rows counted (", counted, " rows, ", names,
                      " different), so it is unsure whether the rows or the different values "
                      "are meant; say \u201cdifferent\u201d to count each value once.");
}

}  // namespace ks::answer
