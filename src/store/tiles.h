// File: store/tiles.h
//
// Board tiles: a pinned question (choices or SQL on one source) with the figures it showed
// last and the outcome of its last refresh. Every change of a tile's layout, question or
// existence stamps its board; recording a refresh does not.
//
// Example:
//   Tile tile{.board_id = 3, .source_id = 5, .title = "Sales", .kind = "number"};
//   AddTile(store, tile);  // tile.id and tile.position are set
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct Tile {
  int64_t id = 0;
  int64_t board_id = 0;
  int64_t source_id = 0;        // 0 when none
  int64_t saved_answer_id = 0;  // 0 when none
  std::string title = {};
  std::string kind = {};  // "number", "chart" or "table"
  std::string question = {};
  std::string choices = {};  // raw JSON
  std::string sql = {};
  std::string chart = {};  // raw JSON
  int64_t position = 0;    // from 1 on its page
  int64_t page = 1;
  int64_t width = 1;
  int64_t height = 1;
  std::string last_value = {};                  // raw JSON
  std::optional<absl::Time> refreshed_at = {};  // none when never refreshed
  std::string refresh_error = {};
};

// The JSON form, keys in the order above; raw JSON columns go out as values.
nlohmann::ordered_json ToJson(const Tile& tile);

// The board's tiles (0: every board's) by board, page, position and id.
std::vector<Tile> Tiles(Store& store, int64_t board_id);
// Every tile that asks the source, by board and position.
std::vector<Tile> TilesOfSource(Store& store, int64_t source_id);
// NotFound when none.
Tile TileByID(Store& store, int64_t id);
// Adds the tile: a position below 1 goes after the board's last; a width, height or page
// below 1 becomes 1 (written back); an unknown kind is refused by the database.
void AddTile(Store& store, Tile& tile);
// Sets title, kind, position, page (at least 1) and size of the tile with that id on that
// board; NotFound when none.
void UpdateTileLayout(Store& store, Tile& tile);
// Sets question, choices and chart of the tile with that id on that board; NotFound when none.
void UpdateTileQuestion(Store& store, const Tile& tile);
// NotFound unless the board holds a tile with that id.
void DeleteTile(Store& store, int64_t board_id, int64_t tile_id);
// Records a refresh: with an error only the error (the last value stays), else the value with
// the refresh time and no error. A missing tile is no error.
void SetTileValue(Store& store, int64_t tile_id, std::string_view value, std::string_view error);

}  // namespace ks::store
