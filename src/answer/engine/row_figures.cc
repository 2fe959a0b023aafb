#include "answer/engine/row_figures.h"

#include <absl/strings/numbers.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/figure_names.h"
#include "answer/sql_dialect.h"
#include "answer/sql_writer.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// Rows enough to tell that a name stands on several, and to see whether they agree on the
// figure; a name on this many rows or more is taken to name none.
constexpr int kRowsLookedAt = 20;

std::string NamedText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number() && value.get<double>() == std::trunc(value.get<double>())) {
    return std::to_string(static_cast<int64_t>(value.get<double>()));
  }
  return value.dump();
}

// A count cell as a number; nullopt for anything else.
std::optional<double> Count(const nlohmann::json& cell) {
  double count = 0;
  if (cell.is_number()) return cell.get<double>();
  if (cell.is_string() && absl::SimpleAtod(cell.get<std::string>(), &count)) return count;
  return std::nullopt;
}

// The cell as the condition's value: a number column's figure as a number, any other column's
// cell as its text; nullopt for an empty cell or a figure that does not read as a number.
std::optional<nlohmann::json> FigureOf(const nlohmann::json& cell, const VColumn& figure) {
  if (cell.is_null()) return std::nullopt;
  if (figure.kind == "number") {
    if (cell.is_number()) return cell;
    double number = 0;
    if (cell.is_string() &&
        absl::SimpleAtod(std::string(TrimSpace(cell.get_ref<const std::string&>())), &number) &&
        std::isfinite(number)) {
      return number;
    }
    return std::nullopt;
  }
  const std::string text = cell.is_string() ? cell.get<std::string>() : cell.dump();
  if (TrimSpace(text).empty()) return std::nullopt;
  return text;
}

// Replaces the reference of one filter; "" when done, else why not.
std::string Resolve(Filter& filter, nlohmann::json& value, const NamedRow& row, const Vocab& vocab,
                    const VTable& table, const RunRows& run) {
  const VColumn* figure = table.Column(filter.column);
  const VColumn* names = table.Column(row.column);
  const std::string said = StrCat("“", NamedText(row.value), "”");
  if (figure == nullptr || names == nullptr) {
    return StrCat(said, " names no row of ", table.label);
  }
  const std::vector<plugin::Row> rows = run(RowFigureSql(vocab, table, *names, *figure, row.value));
  constexpr size_t kCells = 4;  // picked, figure, figures, filled
  const bool read = !rows.empty() && rows.front().size() == kCells;
  const std::optional<double> picked = read ? Count(rows.front()[0]) : std::nullopt;
  const std::string figure_name = ChatOf(&table, figure->name);
  if (!picked || *picked < 1) return StrCat(said, " stands on no row of ", table.label);
  // A name on several rows that all hold one figure ("Yosemite National Park" on a row of each
  // county it lies in, each with its one zip code) still names that figure.
  const std::optional<double> figures = Count(rows.front()[2]);
  const std::optional<double> filled = Count(rows.front()[3]);
  const bool agreed = figures == 1 && filled == picked && *picked < kRowsLookedAt;
  if (*picked > 1 && !agreed) {
    return StrCat(said, " stands on ", static_cast<int64_t>(*picked), " rows of ", table.label,
                  ", so it names no one ", figure_name, " to compare with");
  }
  const std::optional<nlohmann::json> found = FigureOf(rows.front()[1], *figure);
  if (!found) return StrCat(said, " has no ", figure_name, " to compare with");
  value = *found;
  filter.figure_of = StrCat("the ", figure_name, " of ", NamedText(row.value));
  return "";
}

}  // namespace

bool HasRowReference(const Choices& choices) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [](const Filter& filter) {
    return std::any_of(filter.values.begin(), filter.values.end(),
                       [](const nlohmann::json& value) { return AsRowReference(value); });
  });
}

std::string RowFigureSql(const Vocab& vocab, const VTable& table, const VColumn& names,
                         const VColumn& figure, const nlohmann::json& value) {
  // A figure kept as text with its unit ("3,465 ft") is read as the number, as the conditions
  // set against it read it.
  std::vector<std::pair<std::string, std::string>> text_numbers;
  if (figure.text_number) text_numbers.emplace_back(figure.name, figure.TextNumberReading());
  const SqlDialect dialect =
      SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right)
          .WithTextNumbers(text_numbers);
  const std::vector<std::string> named =
      dialect.Conditions({Filter{.column = names.name, .op = "=", .values = {value}}},
                         [&](std::string_view column) -> std::string {
                           const VColumn* found = table.Column(column);
                           return found == nullptr ? "" : found->kind;
                         });
  const std::string from = table.view_sql.empty() ? dialect.TableName(table.schema, table.name)
                                                  : StrCat("(", table.view_sql, ") v");
  const bool top_first = dialect.engine() == SqlEngine::kMsSql;
  std::string rows = StrCat("SELECT ", top_first ? StrCat("TOP ", kRowsLookedAt, " ") : "",
                            dialect.ColumnRef(figure.name), " AS figure\nFROM ", from, "\nWHERE ",
                            absl::StrJoin(named, "\n  AND "));
  if (dialect.engine() == SqlEngine::kOracle) {
    StrAppend(&rows, "\nFETCH FIRST ", kRowsLookedAt, " ROWS ONLY");
  } else if (!top_first) {
    StrAppend(&rows, "\nLIMIT ", kRowsLookedAt);
  }
  // One row back, whatever the source's row cap: how many rows the name picked (up to the
  // bound), the least figure, how many different figures they hold and how many hold one.
  return StrCat(
      "SELECT COUNT(*) AS picked, MIN(figure) AS figure, COUNT(DISTINCT figure) AS figures, "
      "COUNT(figure) AS filled\nFROM (",
      rows, ") named");
}

std::string ResolveRowFigures(Choices& choices, const Vocab& vocab, const RunRows& run) {
  const VTable* table = vocab.Table(choices.table);
  for (Filter& filter : choices.filters) {
    for (nlohmann::json& value : filter.values) {
      const std::optional<NamedRow> row = AsRowReference(value);
      if (!row) continue;
      if (table == nullptr) return StrCat("there is no table ", choices.table);
      if (std::string why = Resolve(filter, value, *row, vocab, *table, run); !why.empty()) {
        return why;
      }
    }
  }
  return "";
}

std::string ResolveTotalOfNamed(Choices& choices, const NamedRow& named, const Vocab& vocab,
                                const Calendar& calendar, const RunRows& run) {
  if (!choices.having) return "";
  Choices total{.v = 1,
                .source_id = choices.source_id,
                .table = choices.table,
                .date_column = choices.date_column,
                .period = choices.period,
                .filters = choices.filters,
                .output = "number"};
  total.measures = {choices.having->figure};
  total.filters.push_back(
      Filter{.column = named.column, .op = "=", .values = {named.value}, .from = "user"});
  const std::vector<plugin::Row> rows = run(Generate(total, vocab, calendar).sql);
  const std::optional<double> figure =
      rows.empty() || rows.front().empty() ? std::nullopt : Count(rows.front().front());
  if (!figure) {
    return StrCat("“", NamedText(named.value), "” stands on no row of ", named.column, " with a ",
                  choices.having->figure.column);
  }
  choices.having->value = *figure;
  return "";
}

}  // namespace ks::answer
