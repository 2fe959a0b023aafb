#include "answer/engine/scaled_bounds.h"

#include <absl/strings/str_cat.h>
#include <absl/time/time.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "answer/sql_dialect.h"
#include "base/errors.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// The longest the query of a figure's range may run.
constexpr absl::Duration kRangeTimeout = absl::Seconds(3);

struct Range {
  double lowest = 0;
  double highest = 0;
};

std::optional<double> FigureOf(const nlohmann::json& cell) {
  if (cell.is_number()) return cell.get<double>();
  return std::nullopt;
}

// The lowest and highest cell of `column`; nullopt when the column holds no figure or the
// source does not answer.
std::optional<Range> RangeOf(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                             const VTable& table, const VColumn& column) {
  std::optional<SqlDialect> dialect;
  try {
    dialect =
        SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right);
  } catch (const InvalidArgument&) {
    return std::nullopt;  // an engine no SQL is written for is not asked
  }
  if (column.text_number)
    dialect = dialect->WithTextNumbers({{column.name, column.TextNumberReading()}});
  const std::string ref = dialect->ColumnRef(column.name);
  const std::string sql = absl::StrCat("SELECT MIN(", ref, "), MAX(", ref, ") FROM ",
                                       dialect->TableName(table.schema, table.name));
  plugin::Result result;
  try {
    result = source.Query(ctx.WithTimeout(kRangeTimeout), sql, {.max_rows = 1});
  } catch (const Error&) {  // the source's coded refusal: the reading stays as it was
    ctx.Check();
    return std::nullopt;
  } catch (const KindError&) {  // the driver's failure: the reading stays as it was
    ctx.Check();
    return std::nullopt;
  }
  if (result.rows.size() != 1 || result.rows.front().size() != 2) return std::nullopt;
  const std::optional<double> lowest = FigureOf(result.rows.front()[0]);
  const std::optional<double> highest = FigureOf(result.rows.front()[1]);
  if (!lowest || !highest) return std::nullopt;
  return Range{.lowest = *lowest, .highest = *highest};
}

// True when the reading still compares `column` with `value`.
bool StillFiltered(const Choices& choices, const ScaledBound& bound) {
  for (const Filter& filter : choices.filters) {
    if (filter.column != bound.column || filter.values.size() != 1) continue;
    const std::optional<double> value = FigureOf(filter.values.front());
    if (value && *value == bound.value) return true;
  }
  return false;
}

}  // namespace

std::string UnsureScaledBound(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                              const Parsed& parsed) {
  if (parsed.scaled_bounds.empty()) return "";
  const VTable* table = vocab.TableOrOnly(parsed.choices.table);
  if (table == nullptr || !table->view_sql.empty() || table->kind == "saved_view") return "";
  for (const ScaledBound& bound : parsed.scaled_bounds) {
    const VColumn* column = table->Column(bound.column);
    if (column == nullptr || !StillFiltered(parsed.choices, bound)) continue;
    const std::optional<Range> range = RangeOf(ctx, source, vocab, *table, *column);
    if (!range) continue;
    const double unscaled = bound.value / bound.scale;
    if (bound.value > range->highest && unscaled >= range->lowest && unscaled <= range->highest) {
      return absl::StrCat("The figures of ", column->name, " reach only ", range->highest,
                          ": the file may keep them in thousands, millions or billions already, "
                          "so the bound said with its scale word is not sure.");
    }
  }
  return "";
}

}  // namespace ks::answer
