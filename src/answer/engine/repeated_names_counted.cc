// "How many cities" over visits by city and year, or "how many competitions from 2002 to 2011"
// over an athlete's results, read as a count of the rows the noun's column names or of that
// column's different names: where one of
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

// True for one count shown as one number: of the rows, or of the different values of `column`.
// A count divided by groups ("races per year") is an average of rows, never a count of names.
bool CountsOnce(const Choices& choices, std::string_view agg, std::string_view column) {
  if (choices.measures.size() != 1) return false;
  const Measure& measure = choices.measures.front();
  return choices.groupings.empty() && !choices.compare && !choices.top && !choices.having &&
         measure.agg == agg && measure.column == column && measure.per.empty() &&
         measure.over.empty();
}

}  // namespace

int64_t Engine::Road::CountOver(const Choices& counting) const {
  std::optional<Query> query;
  try {
    query = GenerateAny(counting, *vocab, calendar);
  } catch (const InvalidArgument&) {
    return -1;  // no SQL is written for this count: the answer's count stands as run
  }
  const EngineServices& services = engine.services();
  // A failure here ends the road like the answer's own run: Run records it as the card's.
  const Ran ran = services.sources->RunQuery(ctx, user, request.session_key, opened, query->sql, 1);
  DropKept(services, request.session_key, ran);
  return !ran.rows.empty() && !ran.rows[0].empty() ? CountOf(ran.rows[0][0]) : -1;
}

bool Engine::Road::SaysCountedOnce() const {
  static const RE2 kDifferent(R"(\b(?:different|distinct|unique|separate|individual)\b)");
  return RE2::PartialMatch(absl::AsciiStrToLower(request.question), kDifferent);
}

std::string Engine::Road::RepeatedNamesCountedFails(const Choices& choices,
                                                    const std::vector<plugin::Row>& rows) const {
  if (rows_named_by.empty() || rows.size() != 1 || rows[0].empty() || SaysCountedOnce()) {
    return "";
  }
  // The rows counted are held against the different names, and the different names counted
  // against the rows.
  const bool names_counted = CountsOnce(choices, "count_distinct", rows_named_by);
  if (!names_counted && !CountsOnce(choices, "count", "*")) return "";
  const VTable* table = vocab->Table(choices.table);
  const VColumn* column = table == nullptr ? nullptr : table->Column(rows_named_by);
  if (column == nullptr || column->personal) return "";
  const int64_t counted = CountOf(rows[0][0]);
  if (counted <= 0) return "";
  // The other count over the same rows.
  Choices other = choices;
  other.measures = {names_counted
                        ? Measure{.name = "Rows", .column = "*", .agg = "count", .format = "number"}
                        : Measure{.name = "Names",
                                  .column = column->name,
                                  .agg = "count_distinct",
                                  .format = "number"}};
  const int64_t other_count = CountOver(other);
  if (other_count < 0 || other_count == counted) return "";
  const int64_t row_count = names_counted ? other_count : counted;
  const int64_t names = names_counted ? counted : other_count;
  return absl::StrCat("Some values of ", ChatOf(table, column->name),
                      " stand on more than one of the rows counted (", row_count, " rows, ", names,
                      " different), so it is unsure whether the rows or the different values "
                      "are meant; say \u201cdifferent\u201d to count each value once.");
}

}  // namespace ks::answer
