#include "answer/engine/one_row_each.h"

#include <absl/strings/str_cat.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/engine/rows_counted.h"

namespace ks::answer {
namespace {

// The reading's conditions with the one on two values of `column` kept to `value` alone; nullopt
// when the reading holds no such condition.
std::optional<std::vector<Filter>> KeptToValue(const Choices& choices, std::string_view column,
                                               const nlohmann::json& value) {
  std::vector<Filter> filters = choices.filters;
  for (Filter& filter : filters) {
    if (filter.column != column || filter.op != "in") continue;
    filter.op = "=";
    filter.values = {value};
    return filters;
  }
  return std::nullopt;
}

// The rows the reading's conditions keep with its pair kept to `value`; nullopt when the source
// does not answer or the count cannot be written.
std::optional<int64_t> RowsOfValue(const Context& ctx, const plugin::Source& source,
                                   const Vocab& vocab, const Calendar& calendar,
                                   const Choices& choices, std::vector<Filter> filters) {
  // A period read on no date column yet is kept on the table's own date, as the answer's query
  // keeps it; with none to keep it on, the count would run over every row.
  std::string date_column = choices.date_column;
  if (choices.period && date_column.empty()) {
    const VTable* table = vocab.Table(choices.table);
    const VColumn* date = table != nullptr ? DefaultDate(vocab, *table) : nullptr;
    if (date == nullptr) return std::nullopt;
    date_column = date->name;
  }
  Choices count{.v = 1,
                .source_id = choices.source_id,
                .table = choices.table,
                .date_column = date_column,
                .period = choices.period,
                .filters = std::move(filters),
                .output = "number"};
  count.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  return RowsCounted(ctx, source, vocab, calendar, count);
}

}  // namespace

std::optional<Parsed> OneRowEachBorneOut(const Context& ctx, const plugin::Source& source,
                                         const Vocab& vocab, const Calendar& calendar,
                                         const Parsed& parsed) {
  if (parsed.complete || parsed.one_row_each.empty() || !parsed.choices_if_one_row_each) {
    return std::nullopt;
  }
  const Choices& choices = *parsed.choices_if_one_row_each;
  const Filter* pair = nullptr;
  for (const Filter& filter : choices.filters) {
    if (filter.column == parsed.one_row_each && filter.op == "in") pair = &filter;
  }
  if (pair == nullptr || pair->values.size() != 2) return std::nullopt;
  for (const nlohmann::json& value : pair->values) {
    std::optional<std::vector<Filter>> kept = KeptToValue(choices, parsed.one_row_each, value);
    if (!kept) return std::nullopt;
    const std::optional<int64_t> rows =
        RowsOfValue(ctx, source, vocab, calendar, choices, *std::move(kept));
    if (rows != 1) return std::nullopt;
  }
  Parsed sure = parsed;
  sure.choices = choices;
  sure.complete = true;
  sure.hints.push_back(absl::StrCat("the file holds each of the two values of ",
                                    parsed.one_row_each, " on one row"));
  return sure;
}

}  // namespace ks::answer
