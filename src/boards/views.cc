/*
 * Turns a tile's figures into JSON and back, and adds what a viewer sees to the store's own JSON
 * of tiles, boards and saved answers. Writing leaves out empty parts and reading gives a missing
 * key its default, so the two directions fit together. A board's JSON is built from its tiles'
 * JSON, which in turn holds the figures.
 */
#include "boards/views.h"

#include "store/boards.h"
#include "store/users.h"

namespace ks::boards {
namespace {

using Json = nlohmann::ordered_json;

// Only null and empty lists or objects count as empty; a number 0 or an empty string does not.
bool Empty(const Json& part) {
  return part.is_null() || (part.is_array() && part.empty()) || (part.is_object() && part.empty());
}

// A value of the wrong kind reads as empty text instead of throwing, so one bad key does not lose
// the rest.
std::string TextOf(const Json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json PartOf(const Json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() ? *it : Json();
}

}  // namespace

Json ToJson(const TileValue& value) {
  Json out = {
      {"status", value.status}, {"headline", value.headline}, {"supporting", value.supporting}};
  // Tests whether a figure exists, not its size, so a figure of 0 is still written.
  if (value.value) out["value"] = *value.value;
  if (!value.value_text.empty()) out["value_text"] = value.value_text;
  if (!Empty(value.unit)) out["unit"] = value.unit;
  if (!Empty(value.chart)) out["chart"] = value.chart;
  if (!Empty(value.table)) out["table"] = value.table;
  if (!Empty(value.summary_chips)) out["summary_chips"] = value.summary_chips;
  out["row_count"] = value.row_count;
  if (value.cut) out["cut"] = true;
  if (!value.period.empty()) out["period"] = value.period;
  return out;
}

TileValue TileValueFromJson(std::string_view raw) {
  // With exceptions off, unreadable text gives a discarded value, which is not an object, so the
  // next line handles it together with lists and plain values.
  const Json json = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return {};
  TileValue value;
  value.status = TextOf(json, "status");
  value.headline = TextOf(json, "headline");
  value.supporting = TextOf(json, "supporting");
  if (auto it = json.find("value"); it != json.end() && it->is_number()) {
    value.value = it->get<double>();
  }
  value.value_text = TextOf(json, "value_text");
  value.unit = PartOf(json, "unit");
  value.chart = PartOf(json, "chart");
  value.table = PartOf(json, "table");
  value.summary_chips = PartOf(json, "summary_chips");
  // Stricter than the figure above: 12 is read, while 12.0 leaves the count at 0.
  if (auto it = json.find("row_count"); it != json.end() && it->is_number_integer()) {
    value.row_count = it->get<int64_t>();
  }
  if (auto it = json.find("cut"); it != json.end() && it->is_boolean()) value.cut = it->get<bool>();
  value.period = TextOf(json, "period");
  return value;
}

Json ToJson(const TileView& view) {
  Json out = store::ToJson(view.tile);
  // Assigning replaces anything already held under this key, so the figures go out as an object
  // and not as stored text.
  out["last_value"] = ToJson(view.value);
  out["source_name"] = view.source_name;
  return out;
}

Json ToJson(const BoardView& view) {
  Json out = store::ToJson(view.board);
  out["visible_to"] = view.visible_to;
  out["can_edit"] = view.can_edit;
  Json tiles = Json::array();
  for (const TileView& tile : view.tiles) tiles.push_back(ToJson(tile));
  out["tiles"] = std::move(tiles);
  out["hidden_tiles"] = view.hidden_tiles;
  out["refreshed_at"] = store::JsonTime(view.refreshed_at);
  return out;
}

Json ToJson(const SavedView& view) {
  Json out = store::ToJson(view.saved);
  out["source_name"] = view.source_name;
  out["can_run"] = view.can_run;
  return out;
}

}  // namespace ks::boards
