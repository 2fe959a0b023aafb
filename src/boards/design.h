// File: boards/design.h
//
// The fifteen dashboard design rules a board is checked against: the rule table, the check that
// turns the facts of a board's tiles into flags (each naming its rule, tile, message key with
// parameters and, mostly, a fix the boards service can apply), the arithmetic of the
// four-column tile grid, the shortening of titles, and the rules one tile already meets (shown
// by the board studio). The words shown to people live in the web client, keyed by the rule,
// flag, fix and note keys used here.
//
// Pure: reads no store, runs no query, keeps no state; calls may run at the same time.
//
// Example:
//   design::Report report = design::Check(board.audience, facts);
//   for (const design::Flag& flag : report.flags) ...
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::boards::design {

struct Rule {
  int n = 0;
  std::string_view key;
  bool automatic = false;  // applied when drawing; never flagged
};

// The rule table, rules 1 to 15 in order.
const std::vector<Rule>& Rules();

// The facts of one tile that the check reads.
struct Tile {
  int64_t id = 0;  // 0 for a tile not yet pinned
  int64_t page = 1;
  int64_t position = 0;
  int64_t width = 1;
  int64_t height = 1;
  std::string title = {};
  std::string kind = {};   // "number", "chart" or "table"
  std::string chart = {};  // the drawn form: a chart type, "tiles", "table" or empty
  int64_t items = 0;       // categories on the chart
  int64_t series = 0;
  int64_t rows = 0;
  std::string measure = {};  // identity of the first measure
  std::string unit = {};     // kind|currency|style; empty when none
  std::string period = {};   // label of the period shown
  bool over_time = false;
  bool share = false;
  bool compared = false;
  bool can_compare = false;
  std::string asks = {};  // signature of what the tile asks
  bool failed = false;
};

struct Fix {
  std::string kind;  // audience, pages, tidy, number, changed, title, period, top, compare,
                     // chart, remove
  std::string chart = {};
  int64_t n = 0;
  std::string phrase = {};
  std::string title = {};
  int64_t from = 0;
  std::vector<int64_t> tiles = {};
  int64_t page = 0;
};

struct Flag {
  std::string id;  // "<rule>-<tile id>-<key>"; tile id 0 for board and page flags
  int rule = 0;
  int64_t tile_id = 0;
  std::string key;
  std::map<std::string, std::string> params = {};
  std::optional<Fix> fix = {};
};

struct RuleState {
  Rule rule;
  bool met = false;
};

struct Report {
  bool empty = true;
  int met = 0;
  int of = 0;
  std::vector<RuleState> rules;
  std::vector<Flag> flags;
};

// A rule one tile already meets.
struct Note {
  int rule = 0;
  std::string key;
  std::map<std::string, std::string> params = {};
};

// One grid row of four cells: the 1-based place of the tile covering each cell, 0 when empty.
using GridRow = std::array<int, 4>;

// The board's flags for `audience` (empty when none is chosen) and its tiles' facts.
Report Check(std::string_view audience, const std::vector<Tile>& tiles);

// First fit of the tiles, in the given order, on a four-column grid.
std::vector<GridRow> Place(const std::vector<Tile>& tiles);
// Empty cells of the tiles' grid, those right of the last tile included.
int Gaps(const std::vector<Tile>& tiles);
// Widens one-row tiles of one page (in position order) to close the gaps at the rows' ends;
// the new width of each tile widened, by id. The widths in `tiles` change too.
std::map<int64_t, int64_t> Tidy(std::vector<Tile>& tiles);
// `text` trimmed and, when longer than `limit` characters, cut at a word where one lies past
// the middle and ended with "…"; never longer than `limit` characters.
std::string Shorten(std::string_view text, int limit);

// The rules `tile` already meets, for the studio's list of what was done for the user.
std::vector<Note> Applied(bool highlight, bool big, const Tile& tile);

// JSON forms; optional keys are left out when empty or 0.
nlohmann::ordered_json ToJson(const Tile& tile);
nlohmann::ordered_json ToJson(const Fix& fix);
nlohmann::ordered_json ToJson(const Flag& flag);
nlohmann::ordered_json ToJson(const Report& report);
nlohmann::ordered_json ToJson(const Note& note);

}  // namespace ks::boards::design
