// File: common/board_json.h
//
// How the document commands read a board given as JSON: in the form the board endpoints write
// it (the board's keys with "settings" as JSON, "visible_to", "tiles" with each tile's
// "last_value" and "source_name", "hidden_tiles", "refreshed_at"). Missing or mistyped keys
// read as empty, as the server reads a stored tile value.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/time.h"
#include "boards/views.h"

namespace ks::tools {

namespace board_json {

using Json = nlohmann::ordered_json;

inline std::string Text(const Json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline std::optional<absl::Time> Time(const Json& json, const char* key) {
  const std::string text = Text(json, key);
  return text.empty() ? std::nullopt : ParseRFC3339(text);
}

inline int64_t Int(const Json& json, const char* key, int64_t fallback) {
  auto it = json.find(key);
  return it != json.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}

inline const Json& List(const Json& json, const char* key) {
  static const Json kEmpty = Json::array();
  auto it = json.find(key);
  return it != json.end() && it->is_array() ? *it : kEmpty;
}

inline boards::TileValue ValueOf(const Json& json, const char* key) {
  auto it = json.find(key);
  return it == json.end() ? boards::TileValue{} : boards::TileValueFromJson(it->dump());
}

}  // namespace board_json

inline boards::BoardView BoardFromJson(const nlohmann::ordered_json& json) {
  using namespace board_json;
  boards::BoardView view;
  view.board.name = Text(json, "name");
  view.board.description = Text(json, "description");
  if (auto it = json.find("settings"); it != json.end() && it->is_object()) {
    view.board.settings = it->dump();
  }
  view.visible_to = Text(json, "visible_to");
  view.hidden_tiles = Int(json, "hidden_tiles", 0);
  view.refreshed_at = Time(json, "refreshed_at");
  for (const Json& tile : List(json, "tiles")) {
    boards::TileView read;
    read.tile.title = Text(tile, "title");
    read.tile.kind = Text(tile, "kind");
    read.tile.page = Int(tile, "page", 1);
    read.tile.refreshed_at = Time(tile, "refreshed_at");
    read.tile.refresh_error = Text(tile, "refresh_error");
    read.source_name = Text(tile, "source_name");
    read.value = ValueOf(tile, "last_value");
    view.tiles.push_back(std::move(read));
  }
  return view;
}

}  // namespace ks::tools
