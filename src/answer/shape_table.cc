// The pieces every shaper shares: the answer table, its totals, the Others row of a top N,
// rounding and the reading of result cells.
#include <absl/strings/str_join.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "answer/figure_names.h"
#include "answer/shape.h"
#include "answer/shape_steps.h"

namespace ks::answer {
namespace {

constexpr int kFigureDecimals = 6;
constexpr int kPercentDecimals = 2;
constexpr double kOthersTolerance = 1e-9;

// Lower-case words for a time grain; BaseTable raises the first letter. A grain not listed is used
// as it stands.
std::string GrainWords(std::string_view grain) {
  if (grain == "fy") return "financial year";
  if (grain == "month_of_year") return "month";
  if (grain == "quarter") return "quarter (financial year)";
  return std::string(grain);
}

// AddTotals uses this count as the index of the first measure column, which holds only while the
// key columns come first.
size_t KeyColumns(const AnswerTable& table) {
  return static_cast<size_t>(std::count_if(table.columns.begin(), table.columns.end(),
                                           [](const TableColumn& c) { return c.role == "key"; }));
}

}  // namespace

// An absent figure becomes null and not 0, so a missing value stays distinct from a real zero in
// the table.
nlohmann::json RoundedCell(const std::optional<double>& figure, int decimals) {
  if (!figure) return nullptr;
  return Round(decimals, *figure);
}

Cell CellOf(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
      return value.get<int64_t>();
    // The JSON parser stores non-negative whole numbers as unsigned, so ordinary counts arrive
    // here. Those beyond the int64_t range become doubles, which may lose their last digits.
    case nlohmann::json::value_t::number_unsigned: {
      const uint64_t n = value.get<uint64_t>();
      if (n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return static_cast<int64_t>(n);
      }
      return static_cast<double>(n);
    }
    case nlohmann::json::value_t::number_float:
      return value.get<double>();
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    case nlohmann::json::value_t::null:
      return std::monostate{};
    default:
      // Arrays and objects are kept as their JSON text.
      return value.dump();
  }
}

// Scales up, rounds to a whole number and scales back: 50.84 at one decimal goes through 508.4 and
// 508 to 50.8. The range check guards the table lookup; other values use pow, so -2 decimals
// rounds 1234 to 1200.
double Round(int decimals, double value) {
  static constexpr double kScales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  const double scale = decimals >= 0 && decimals < static_cast<int>(std::size(kScales))
                           ? kScales[decimals]
                           : std::pow(10.0, decimals);
  return std::round(value * scale) / scale;  // std::round takes halves away from zero
}

std::string RowLabel(const PivotRow& row) { return absl::StrJoin(row.labels, " \u00B7 "); }

double FirstOf(const Figures& figures) {
  return !figures.empty() && figures.front() ? *figures.front() : 0;
}

double FirstFigure(const PivotRow& row) { return FirstOf(row.cur); }

// Only such figures may be summed across rows: averages of 10 and 20 don't make an average of 30.
bool Additive(const Measure& measure) {
  return measure.measure_id == 0 && measure.per.empty() && measure.over.empty() &&
         (measure.agg == "sum" || measure.agg == "count");
}

// The fallback is static so that the returned reference outlives the call. Otherwise the reference
// points into shaped.units and is good only while that vector is left unchanged.
const Unit& FirstUnit(const Shaped& shaped) {
  static const Unit kPlain{.kind = "number", .currency = "", .style = "indian", .decimals = 0};
  return shaped.units.empty() ? kPlain : shaped.units.front();
}

Chart TwoTiles(const std::string& title, const Unit& unit, const RegionFacts& region,
               const LabelledFigure& first, const LabelledFigure& second, int highlight) {
  Chart chart;
  chart.type = "tiles";
  chart.title = title;
  chart.unit = unit;
  chart.highlight = highlight;
  for (const LabelledFigure* figure : {&first, &second}) {
    chart.tiles.push_back(Tile{.label = figure->label,
                               .value = figure->value,
                               .text = unit.Short(figure->value, region),
                               .delta = "",
                               .tone = "",
                               .unit = unit});
  }
  return chart;
}

// Takes the shown rows away from the figures of the first rest row, which cover shown and unshown
// groups together: 100 in all with 50 and 30 shown leaves 20. Needs a top N over exactly one key.
std::optional<Figures> OthersRow(const Choices& choices, const Query& query,
                                 const std::vector<PivotRow>& rows,
                                 const std::vector<plugin::Row>& rest_rows) {
  // Fewer rows than the top asked for means there are no further groups to gather. The last test
  // keeps the indexing by measure below within the rest row.
  if (!query.rest || rest_rows.empty() || !choices.top || query.keys.size() != 1 ||
      rows.size() < static_cast<size_t>(std::max(choices.top->n, 0)) ||
      rest_rows.front().size() < query.measures.size()) {
    return std::nullopt;
  }
  Figures others;
  for (size_t i = 0; i < query.measures.size(); ++i) {
    const std::optional<double> rest = ToFloat(CellOf(rest_rows.front()[i]));
    if (!rest) return std::nullopt;
    double shown = 0;
    for (const PivotRow& row : rows) {
      // With a shown figure missing, the subtraction would credit its amount to Others, so the
      // whole row is dropped.
      if (i >= row.cur.size() || !row.cur[i]) return std::nullopt;
      shown += *row.cur[i];
    }
    double rest_of_them = *rest - shown;
    // Adding doubles leaves tiny remainders, which would otherwise show up as an Others row. The
    // limit grows with the total, 0.002 for 2,000,000, and stays at 1e-9 for totals below 1.
    if (std::fabs(rest_of_them) <= kOthersTolerance * std::max(1.0, std::fabs(*rest))) {
      rest_of_them = 0;
    }
    others.push_back(Round(kFigureDecimals, rest_of_them));
  }
  // The first measure alone decides: when nothing of it remains there is no Others row, whatever
  // the other measures have left.
  if (others.empty() || *others.front() == 0) return std::nullopt;
  return others;
}

// Columns run keys first, then measures, and the cells of each row follow the same order.
// AddTotals and the share shapers rely on that layout and append their own columns after it.
AnswerTable BaseTable(const Choices& choices, const Query& query, const std::vector<PivotRow>& rows,
                      const std::vector<Unit>& units, const VTable& table) {
  AnswerTable out;
  for (const Key& key : query.keys) {
    const std::string label =
        key.grain.empty() ? ChatOf(&table, key.column) : GrainWords(key.grain);
    out.columns.push_back(TableColumn{
        .name = key.alias, .label = UpperFirst(label), .role = "key", .unit = std::nullopt});
  }
  for (size_t i = 0; i < choices.measures.size(); ++i) {
    TableColumn column;
    column.name = i < query.measures.size() ? query.measures[i] : choices.measures[i].name;
    column.label = choices.measures[i].name;
    column.role = "measure";
    if (i < units.size()) column.unit = units[i];
    column.bars = i == 0 && !query.keys.empty();
    out.columns.push_back(std::move(column));
  }
  out.rows.reserve(rows.size());
  for (const PivotRow& row : rows) {
    std::vector<nlohmann::json> cells(row.labels.begin(), row.labels.end());
    for (size_t i = 0; i < choices.measures.size(); ++i) {
      // A row with fewer figures than measures is filled up with nulls, so it still has a cell for
      // every measure column.
      cells.push_back(RoundedCell(i < row.cur.size() ? row.cur[i] : std::nullopt, kFigureDecimals));
    }
    out.rows.push_back(std::move(cells));
  }
  return out;
}

void AddTotals(AnswerTable& table, const Choices& choices, const std::vector<PivotRow>& rows,
               bool with_previous) {
  if (rows.size() < 2 || table.columns.empty() ||
      std::none_of(choices.measures.begin(), choices.measures.end(), Additive)) {
    return;
  }
  // Starts as null in every column, so measures that can't be summed, and columns not handled
  // below, show no total.
  std::vector<nlohmann::json> totals(table.columns.size(), nullptr);
  totals.front() = "Total";
  const size_t keys = KeyColumns(table);
  for (size_t i = 0; i < choices.measures.size(); ++i) {
    if (!Additive(choices.measures[i])) continue;
    double current = 0;
    double previous = 0;
    for (const PivotRow& row : rows) {
      if (i < row.cur.size() && row.cur[i]) current += *row.cur[i];
      if (with_previous && i < row.prev.size() && row.prev[i]) previous += *row.prev[i];
    }
    if (keys + i < table.columns.size()) {
      const std::string& name = table.columns[keys + i].name;
      for (size_t c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].name == name && table.columns[c].role == "measure") {
          totals[c] = Round(kFigureDecimals, current);
        }
      }
    }
    // The comparison columns belong to the first measure, so later measures must not overwrite
    // them.
    if (!with_previous || i != 0) continue;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const std::string& role = table.columns[c].role;
      if (role == "change") {
        totals[c] = Round(kFigureDecimals, current - previous);
      } else if (role == "previous") {
        totals[c] = Round(kFigureDecimals, previous);
      } else if (role == "change_pct" && previous != 0) {
        // Worked out from the summed figures, as row percentages can't be added: 150 against 120
        // gives 25. Dividing by the absolute value keeps the sign in step with the change, so -50
        // to 50 is +200. A previous total of 0 leaves the cell null.
        totals[c] = Round(kPercentDecimals, (current - previous) * 100 / std::fabs(previous));
      }
    }
  }
  table.totals = std::move(totals);
}

}  // namespace ks::answer
