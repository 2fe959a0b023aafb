// File: boards/views.h
//
// What boards show: a tile's figures (`TileValue`, kept as JSON in a tile's last value), a tile
// with its source's name (`TileView`) and a board as one user sees it (`BoardView`). The board
// pages, share links and the board documents read these records.
//
// Example:
//   TileValue value = TileValueFromJson(tile.last_value);  // empty when it does not read
//   std::string text = ToJson(value).dump();
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/board.h"
#include "store/saved_answers.h"
#include "store/tiles.h"

namespace ks::boards {

// The figures a tile shows. The card's parts are kept in their JSON form; a null part is
// absent.
struct TileValue {
  std::string status = {};  // "ok" when it ran
  std::string headline = {};
  std::string supporting = {};
  std::optional<double> value = {};  // the single figure, when there is one
  std::string value_text = {};       // that figure as shown
  nlohmann::ordered_json unit = {};  // the card's first unit
  nlohmann::ordered_json chart = {};
  nlohmann::ordered_json table = {};          // at most 50 rows
  nlohmann::ordered_json summary_chips = {};  // a list
  int64_t row_count = 0;                      // the card's, not cut
  bool cut = false;                           // the table's rows were cut to 50
  std::string period = {};                    // the label of the choices' period
};

// Keys in a fixed order; value, value_text, unit, chart, table, summary_chips, cut and period
// are left out when empty.
nlohmann::ordered_json ToJson(const TileValue& value);
// A stored value; an empty value when the text is empty or does not read.
TileValue TileValueFromJson(std::string_view raw);

struct TileView {
  store::Tile tile;  // `sql` emptied for users who may not see SQL
  std::string source_name;
  TileValue value;  // the tile's last value
};

// The tile's keys with `last_value` as its TileValue, then `source_name`.
nlohmann::ordered_json ToJson(const TileView& view);

struct BoardView {
  store::Board board;
  std::string visible_to;  // "Everyone", "Admins, Finance", ...
  bool can_edit = false;
  std::vector<TileView> tiles;  // those the user may see, by page, position, id
  int64_t hidden_tiles = 0;
  std::optional<absl::Time> refreshed_at;  // the stalest shown tile's; none when none has one
};

// The board's keys, then visible_to, can_edit, tiles, hidden_tiles and refreshed_at.
nlohmann::ordered_json ToJson(const BoardView& view);

// One saved answer as its owner sees it.
struct SavedView {
  store::SavedAnswer saved;  // `sql` emptied for users who may not see SQL
  std::string source_name;   // empty unless the user may use the source
  bool can_run = false;
};

nlohmann::ordered_json ToJson(const SavedView& view);

}  // namespace ks::boards
