/*
 * Gathers one tile's design facts from three sources in a fixed order: the stored tile gives
 * layout, title and kind, its last value gives the drawn chart's counts, the unit and the period,
 * and its choices give the measure, the comparison state and the signature. The later sources fill
 * in the chart form only where it is still empty, so the order in FactsOf decides which one wins.
 * Chart or unit fields that are missing or of the wrong JSON type read as empty or 0.
 */
#include "boards/design_facts.h"

#include <absl/strings/ascii.h>

#include <algorithm>

#include "base/strings.h"
#include "brief/signature.h"

namespace ks::boards {
namespace {

using Json = nlohmann::ordered_json;

std::string Text(const Json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t ListSize(const Json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_array() ? static_cast<int64_t>(it->size()) : 0;
}

// kind|currency|style; empty when the unit has no kind.
std::string UnitKey(const Json& unit) {
  if (!unit.is_object() || Text(unit, "kind").empty()) return "";
  return StrCat(Text(unit, "kind"), "|", Text(unit, "currency"), "|", Text(unit, "style"));
}

void FromValue(const TileValue& value, design::Tile& facts) {
  facts.rows = value.row_count;
  if (value.chart.is_object()) {
    const Json& chart = value.chart;
    if (facts.chart.empty()) facts.chart = Text(chart, "type");
    facts.series = ListSize(chart, "series");
    int64_t items = 0;
    // The entries may sit under any of these keys, so the longest list found is the count.
    for (const char* key : {"categories", "steps", "bins", "points", "dots"}) {
      items = std::max(items, ListSize(chart, key));
    }
    auto others = chart.find("others");
    // The entry for the rest is not an item of its own: eight categories with "others" set count
    // as 7, which still passes the pie limit in ChartFlags.
    if (others != chart.end() && others->is_boolean() && others->get<bool>() && items > 0) --items;
    facts.items = items;
    facts.unit = UnitKey(chart.value("unit", Json()));
  }
  if (facts.unit.empty()) facts.unit = UnitKey(value.unit);
  facts.period = value.period;
}

std::string MeasureKey(const answer::Choices& choices) {
  if (choices.measures.empty()) return "";
  const answer::Measure& m = choices.measures.front();
  const std::string table = absl::AsciiStrToLower(choices.table);
  // A measure with an id is known by table and id alone, such as orders|measure|7; its column and
  // aggregate do not enter the key.
  if (m.measure_id != 0) return StrCat(table, "|measure|", m.measure_id);
  std::string key = StrCat(table, "|", m.column, "|", m.agg, "|", m.per, "|", m.over);
  // Only where set, so that the keys already kept stay as they were.
  if (!m.weight.empty()) StrAppend(&key, "|w=", m.weight);
  return key;
}

void FromChoices(const answer::Choices& choices, design::Tile& facts) {
  if (facts.kind == "chart" && facts.chart.empty() && choices.chart != "table") {
    facts.chart = choices.chart;
  }
  facts.measure = MeasureKey(choices);
  facts.over_time = choices.output == "trend" ||
                    std::any_of(choices.groupings.begin(), choices.groupings.end(),
                                [](const answer::Grouping& g) { return !g.grain.empty(); });
  facts.share = choices.output == "share";
  facts.compared =
      choices.compare.has_value() || choices.output == "comparison" || choices.output == "change";
  facts.can_compare =
      choices.period.has_value() && !choices.date_column.empty() && choices.period->kind != "all";
  facts.asks = brief::CardSignature(choices);
  // Tiles that differ only in how many items they keep then have different signatures and are not
  // flagged as copies.
  if (!facts.asks.empty() && choices.top) facts.asks += StrCat("|top:", choices.top->n);
}

}  // namespace

design::Tile FactsOf(const store::Tile& tile, const TileValue& value,
                     const std::optional<answer::Choices>& choices) {
  design::Tile facts{.id = tile.id,
                     .page = tile.page,
                     .position = tile.position,
                     .width = tile.width,
                     .height = tile.height,
                     .title = tile.title,
                     .kind = tile.kind,
                     .failed = value.status != "ok"};
  if (tile.kind == "table") facts.chart = "table";
  if (tile.kind == "number") facts.chart = "tiles";
  FromValue(value, facts);
  // Without choices the measure and signature stay empty and can_compare stays false, so the tile
  // draws no copy, consistency, context or change flag.
  if (choices) FromChoices(*choices, facts);
  return facts;
}

}  // namespace ks::boards
