/*
 * Reads the JSON kept in a tile value into typed records for drawing. PartsOf copies the plain
 * fields and hands chart, table and unit to their readers, which are built on a few small helpers
 * that test a member's type before taking it. A member of the wrong type therefore reads like a
 * missing one, and a list entry that should be an object but is not is passed over. FigureUnit
 * then picks the unit from the finished parts.
 */
#include "docs/pdf/value_parts.h"

namespace ks::docs::pdf {
namespace {

using Json = nlohmann::ordered_json;

// find gives end() on anything but an object, so a non-object `json` also reads as empty text.
std::string Text(const Json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing number reads as 0 here; where a gap must stay apart from zero, OptionalNumber is used
// instead.
double Number(const Json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_number() ? it->get<double>() : 0;
}

std::optional<double> OptionalNumber(const Json& json) {
  return json.is_number() ? std::optional<double>(json.get<double>()) : std::nullopt;
}

const Json& List(const Json& json, const char* key) {
  // Returned by reference, so the empty list has to outlive the call. The other result points into
  // `json`, which callers must keep alive while they loop.
  static const Json kEmpty = Json::array();
  auto it = json.find(key);
  return it != json.end() && it->is_array() ? *it : kEmpty;
}

// A row of table cells; anything but a list reads as no cells.
std::vector<nlohmann::json> CellsOf(const Json& row) {
  std::vector<nlohmann::json> cells;
  if (row.is_array()) {
    // Written out and parsed again because the cells are plain nlohmann::json, a different type
    // from the ordered one read here.
    for (const Json& cell : row) cells.push_back(nlohmann::json::parse(cell.dump()));
  }
  return cells;
}

void ReadSeries(const Json& json, answer::Chart& chart) {
  for (const Json& one : List(json, "series")) {
    if (!one.is_object()) continue;
    answer::Series series{.name = Text(one, "name")};
    // A value that is not a number is kept as a gap, not skipped, so later values stay under their
    // categories: [5, null, 7] keeps 7 third.
    for (const Json& value : List(one, "values")) series.values.push_back(OptionalNumber(value));
    chart.series.push_back(std::move(series));
  }
}

void ReadShapes(const Json& json, answer::Chart& chart) {
  for (const Json& tile : List(json, "tiles")) {
    // value() throws on anything but an object, so such entries must be skipped before it is
    // reached.
    if (!tile.is_object()) continue;
    chart.tiles.push_back({.label = Text(tile, "label"),
                           .value = OptionalNumber(tile.value("value", Json())),
                           .text = Text(tile, "text"),
                           .delta = Text(tile, "delta"),
                           .tone = Text(tile, "tone"),
                           .unit = UnitFromJson(tile.value("unit", Json()))});
  }
  for (const Json& step : List(json, "steps")) {
    if (!step.is_object()) continue;
    chart.steps.push_back(
        {.label = Text(step, "label"), .value = Number(step, "value"), .kind = Text(step, "kind")});
  }
  for (const Json& dot : List(json, "dots")) {
    if (!dot.is_object()) continue;
    // An absent start or end becomes null and then a gap, while a step's missing value above
    // counts as 0.
    chart.dots.push_back({.label = Text(dot, "label"),
                          .start = OptionalNumber(dot.value("start", Json())),
                          .end = OptionalNumber(dot.value("end", Json()))});
  }
  for (const Json& bin : List(json, "bins")) {
    if (!bin.is_object()) continue;
    chart.bins.push_back(
        {.from = Number(bin, "from"), .to = Number(bin, "to"), .count = Number(bin, "count")});
  }
  for (const Json& point : List(json, "points")) {
    if (!point.is_object()) continue;
    chart.points.push_back({.label = Text(point, "label"),
                            .x = Number(point, "x"),
                            .y = Number(point, "y"),
                            .size = OptionalNumber(point.value("size", Json()))});
  }
}

}  // namespace

answer::Unit UnitFromJson(const Json& json) {
  if (!json.is_object()) return {};
  // Only a JSON integer counts: 2 is read as 2, but 2.0 and "2" give 0.
  auto decimals = json.find("decimals");
  return {.kind = Text(json, "kind"),
          .currency = Text(json, "currency"),
          .style = Text(json, "style"),
          .decimals =
              decimals != json.end() && decimals->is_number_integer() ? decimals->get<int>() : 0};
}

std::optional<answer::Chart> ChartFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  answer::Chart chart;
  chart.type = Text(json, "type");
  chart.title = Text(json, "title");
  chart.unit = UnitFromJson(json.value("unit", Json()));
  for (const Json& category : List(json, "categories")) {
    // Categories that are not text keep their place as JSON text: the number 2024 becomes "2024",
    // a null "null".
    chart.categories.push_back(category.is_string() ? category.get<std::string>()
                                                    : category.dump());
  }
  ReadSeries(json, chart);
  // When absent or of another type, this and the flags below keep the defaults of answer::Chart.
  if (auto it = json.find("highlight"); it != json.end() && it->is_number_integer()) {
    chart.highlight = it->get<int>();
  }
  if (auto it = json.find("others"); it != json.end() && it->is_boolean())
    chart.others = it->get<bool>();
  ReadShapes(json, chart);
  if (auto it = json.find("x_unit"); it != json.end() && it->is_object())
    chart.x_unit = UnitFromJson(*it);
  if (auto it = json.find("size_unit"); it != json.end() && it->is_object())
    chart.size_unit = UnitFromJson(*it);
  chart.x_label = Text(json, "x_label");
  chart.y_label = Text(json, "y_label");
  chart.size_label = Text(json, "size_label");
  chart.value_label = Text(json, "value_label");
  chart.category_label = Text(json, "category_label");
  if (auto it = json.find("sample_data"); it != json.end() && it->is_boolean())
    chart.sample_data = it->get<bool>();
  return chart;
}

std::optional<answer::AnswerTable> TableFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  answer::AnswerTable table;
  for (const Json& column : List(json, "columns")) {
    if (!column.is_object()) continue;
    answer::TableColumn read{
        .name = Text(column, "name"), .label = Text(column, "label"), .role = Text(column, "role")};
    if (auto unit = column.find("unit"); unit != column.end() && unit->is_object()) {
      read.unit = UnitFromJson(*unit);
    }
    if (auto bars = column.find("bars"); bars != column.end() && bars->is_boolean()) {
      read.bars = bars->get<bool>();
    }
    table.columns.push_back(std::move(read));
  }
  // A row that is not a list is added with no cells, so the row count is kept.
  for (const Json& row : List(json, "rows")) table.rows.push_back(CellsOf(row));
  table.totals = CellsOf(json.value("totals", Json()));
  if (auto others = json.find("others"); others != json.end() && others->is_boolean()) {
    table.others = others->get<bool>();
  }
  return table;
}

ValueParts PartsOf(const boards::TileValue& value) {
  ValueParts parts{.status = value.status,
                   .headline = value.headline,
                   .value = value.value,
                   .value_text = value.value_text,
                   .chart = ChartFromJson(value.chart),
                   .table = TableFromJson(value.table),
                   .cut = value.cut,
                   .period = value.period,
                   .region = packs::ActiveFacts()};
  // Left unset for anything but an object; UnitFromJson would give a unit without a kind, and
  // FigureUnit would take it in place of its own default.
  if (value.unit.is_object()) parts.unit = UnitFromJson(value.unit);
  return parts;
}

answer::Unit FigureUnit(const ValueParts& parts) {
  if (parts.chart && !parts.chart->unit.kind.empty()) return parts.chart->unit;
  if (parts.unit) return *parts.unit;
  return {.kind = "number", .style = "indian", .decimals = 0};
}

}  // namespace ks::docs::pdf
