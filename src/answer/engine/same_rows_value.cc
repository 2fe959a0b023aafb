/*
 * Settles a reading left incomplete over one value that two columns hold. Up to three row counts
 * test whether both columns hold it on the same rows; if so, either column selects the same rows,
 * and the question is parsed again with a vocabulary copy that no longer samples the value in the
 * second column. The new reading is returned only if it is complete and filters the first column
 * by that value. A doubtful step gives nullopt, leaving the caller's reading as it was.
 */
#include "answer/engine/same_rows_value.h"

#include <absl/strings/str_cat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/engine/rows_counted.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// The rows of `table` that `filters` keep; nullopt when the source does not answer or the count
// cannot be written.
std::optional<int64_t> RowsKept(const Context& ctx, const plugin::Source& source,
                                const Vocab& vocab, const Calendar& calendar, const Choices& read,
                                std::vector<Filter> filters) {
  Choices count{.v = 1,
                .source_id = read.source_id,
                .table = read.table,
                .filters = std::move(filters),
                .output = "number"};
  count.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  return RowsCounted(ctx, source, vocab, calendar, count);
}

// A copy of `vocab` whose column `column` of the table `table` no longer samples `cell`; nullopt
// when the table or the column is not there.
std::optional<Vocab> WithoutSample(const Vocab& vocab, const std::string& table,
                                   const std::string& column, const std::string& cell) {
  Vocab copy = vocab;
  for (VTable& own : copy.MutableTables()) {
    if (own.ref != table) continue;
    for (VColumn& held : own.MutableColumns()) {
      if (held.name != column) continue;
      // Samples are compared without regard to case, so "Acme" also removes "ACME". A column that
      // had no such sample still yields a copy, unchanged.
      std::erase_if(held.samples,
                    [&](const std::string& sample) { return EqualFold(sample, cell); });
      return copy;
    }
  }
  return std::nullopt;
}

// True when the reading keeps the rows whose `column` is `cell`, by that condition alone.
bool KeepsCell(const Choices& choices, const std::string& column, const std::string& cell) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.column == column && filter.op == "=" && filter.values.size() == 1 &&
           filter.values.front().is_string() &&
           EqualFold(filter.values.front().get<std::string>(), cell);
  });
}

}  // namespace

std::optional<Parsed> ValueOnSameRowsPlaced(const Context& ctx, const plugin::Source& source,
                                            const Vocab& vocab, const Calendar& calendar,
                                            std::string_view question, const Parsed& parsed) {
  if (parsed.complete || parsed.values_of_columns.size() != 1 || parsed.choices.table.empty()) {
    return std::nullopt;
  }
  const Parsed::ValueOfColumns& value = parsed.values_of_columns.front();
  // The counts below compare one pair of columns, so a value with three holders is left alone.
  if (value.holders.size() != 2) return std::nullopt;
  const auto& [first, first_cell] = value.holders[0];
  const auto& [second, second_cell] = value.holders[1];
  const Filter in_first{.column = first, .op = "=", .values = {first_cell}, .from = "user"};
  const Filter in_second{.column = second, .op = "=", .values = {second_cell}, .from = "user"};
  const Choices& read = parsed.choices;
  // The reading's own filters are left out, so the match is shown over the whole table and holds
  // under further conditions too.
  const std::optional<int64_t> of_first = RowsKept(ctx, source, vocab, calendar, read, {in_first});
  // With no rows, all three counts would agree at zero and show nothing.
  if (!of_first || *of_first <= 0) return std::nullopt;
  const std::optional<int64_t> of_second =
      RowsKept(ctx, source, vocab, calendar, read, {in_second});
  // A failed second count is nullopt, which never equals the held first count, so it also ends
  // here.
  if (of_second != of_first) return std::nullopt;
  const std::optional<int64_t> of_both =
      RowsKept(ctx, source, vocab, calendar, read, {in_first, in_second});
  // Equal counts alone could come from different rows: 12 and 12 with 9 in common leaves 3
  // unshared on each side. Only 12, 12 and 12 means the same rows.
  if (of_both != of_first) return std::nullopt;
  const std::optional<Vocab> placed = WithoutSample(vocab, read.table, second, second_cell);
  if (!placed) return std::nullopt;
  Parsed reread = Parse(*placed, question, calendar);
  // The counts speak for this table and this cell only, so a second parse that moved to another
  // table or dropped the condition is refused.
  if (!reread.complete || reread.choices.table != read.table ||
      !KeepsCell(reread.choices, first, first_cell)) {
    return std::nullopt;
  }
  reread.hints.push_back(absl::StrCat("“", value.said, "” stands in ", first, " and in ", second,
                                      " on the same ", *of_first, " rows: either reads alike"));
  return reread;
}

}  // namespace ks::answer
