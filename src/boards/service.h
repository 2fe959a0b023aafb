// File: boards/service.h
//
// The boards service: saved answers, boards and their tiles, tile values and share links.
// It decides who may see or change what (access/visibility.h) and works everything out
// through the store and the answer engine; it holds no state of its own, so one service per
// application object serves every request and background job at once.
//
// User-facing refusals are coded errors ("KS3-5004" "no such board, or you may not see it",
// ...); other store errors pass through unchanged.
//
// Example:
//   Service boards({.store = &store, .engine = &engine, .log = log});
//   BoardView view = boards.Board(ctx, user, 3);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/context.h"
#include "boards/design.h"
#include "boards/preview_registry.h"
#include "boards/settings.h"
#include "boards/starters.h"
#include "boards/views.h"
#include "logging/slog/slog.h"
#include "store/board.h"
#include "store/shares.h"
#include "store/sources.h"
#include "store/tiles.h"
#include "store/users.h"

namespace ks::store {
class Store;
}
namespace ks::answer {
class Engine;
struct Card;
}  // namespace ks::answer

namespace ks::boards {

struct ServiceDeps {
  store::Store* store = nullptr;     // required
  answer::Engine* engine = nullptr;  // required
  slog::Logger log = {};
};

// A board as sent by the browser; an absent audience or settings leaves the stored one.
struct BoardIn {
  std::string name = {};
  std::string description = {};
  store::Visibility visibility = {};
  std::optional<std::string> audience = {};
  std::optional<Settings> settings = {};
};

// A tile as sent by the browser.
struct TileIn {
  int64_t saved_answer_id = 0;
  int64_t answer_id = 0;
  int64_t source_id = 0;
  std::string choices = {};  // raw JSON; empty when none
  int64_t page = 0;
  std::string title = {};
  std::string kind = {};
  int64_t position = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// One entry of the board list.
struct BoardSummary {
  store::Board board;
  std::string visible_to;
  int64_t tiles = 0;  // hidden ones included
  bool can_edit = false;
};
nlohmann::ordered_json ToJson(const BoardSummary& summary);

// A request to share.
struct ShareIn {
  std::string kind = {};  // "answer", "saved_answer" or "board"
  int64_t item_id = 0;
  int64_t to_user_id = 0;  // 0: a link for anyone signed in who may see the data
  std::string note = {};
  int64_t expires_in_days = 0;  // 1 to 365; 0 for never
};

// A new share with its token, shown only here.
struct Created {
  store::Share share;
  std::string token;
  std::string url;  // "/s/" and the token
};
nlohmann::ordered_json ToJson(const Created& created);

// A share as listed.
struct MyShare {
  store::Share share;
  std::string title;
  std::string to_name;
  std::string state;  // "active", "withdrawn", "expired" or "gone"
};
nlohmann::ordered_json ToJson(const MyShare& share);

// What opening a share gives.
struct Opened {
  store::Share share;
  std::string question;
  std::string headline;
  std::string title;
  int64_t source_id = 0;
  std::string source;
  nlohmann::ordered_json choices;  // null when they do not read
  bool runnable = false;
  nlohmann::ordered_json chart;  // null when it may not be shown
  std::optional<BoardView> board;
};
nlohmann::ordered_json ToJson(const Opened& opened);

// A request to apply design fixes: the flags named, and with `all` every other flag's fix
// except removals and the audience.
struct FixIn {
  std::vector<std::string> flags = {};
  bool all = false;
};

// A fix asked for that was not applied, and why.
struct NotFixed {
  std::string flag;
  std::string reason;
};

// The board after its fixes, with the fixes that could not be applied.
struct Fixed {
  BoardView board;
  std::vector<NotFixed> not_fixed;
};
// The board view's keys, then "not_fixed": [{"flag", "reason"}].
nlohmann::ordered_json ToJson(const Fixed& fixed);

// A tile to preview before it is pinned.
struct PreviewIn {
  int64_t source_id = 0;
  std::string choices = {};  // raw JSON
  std::string kind = {};     // "number", "chart" or "table"; empty means "chart"
  int64_t board_id = 0;      // the board whose settings apply; 0 for none
};

// A previewed tile: its figures, the choices as worked out, the design rules it already meets.
struct Preview {
  TileValue value;
  std::string question;
  answer::Choices choices;
  std::vector<design::Note> notes;
  std::vector<std::string> skipped;  // board filter columns the tile's table lacks
  design::Tile facts;
  std::string chart_note;  // the answer's note on the chart type asked for; empty when none
};
// "value", "question", "choices", "notes", "skipped" (when any), "facts", "chart_note" (when
// any).
nlohmann::ordered_json ToJson(const Preview& preview);

// A board to build from a starter.
struct StudioIn {
  int64_t source_id = 0;
  std::string starter = {};   // a starter kind; empty builds an empty board
  std::string audience = {};  // "owner", "sales", "finance", "operations" or empty
  std::string name = {};      // blank takes the source's name
  store::Visibility visibility = {};
};

struct Person {
  int64_t id = 0;
  std::string username;
  std::string display_name;
};

class Service {
 public:
  explicit Service(ServiceDeps deps);

  // Saved answers (the user's own only).
  store::SavedAnswer Save(const Context& ctx, const store::User& user, int64_t answer_id,
                          const std::string& title);
  std::vector<SavedView> Saved(const Context& ctx, const store::User& user);
  SavedView OneSaved(const Context& ctx, const store::User& user, int64_t id);
  void Rename(const Context& ctx, const store::User& user, int64_t id, const std::string& title);
  void DeleteSaved(const Context& ctx, const store::User& user, int64_t id);
  answer::Card RunSaved(const Context& ctx, const store::User& user, const std::string& session_key,
                        int64_t id, int64_t conversation_id);

  // Boards and tiles.
  std::vector<BoardSummary> Boards(const Context& ctx, const store::User& user);
  BoardView Board(const Context& ctx, const store::User& user, int64_t id);
  store::Board CreateBoard(const Context& ctx, const store::User& user, const BoardIn& in);
  store::Board UpdateBoard(const Context& ctx, const store::User& user, int64_t id,
                           const BoardIn& in);
  store::Board DeleteBoard(const Context& ctx, const store::User& user, int64_t id);
  TileView AddTile(const Context& ctx, const store::User& user, int64_t board_id, const TileIn& in);
  store::Tile UpdateTile(const Context& ctx, const store::User& user, int64_t board_id,
                         int64_t tile_id, const TileIn& in);
  void DeleteTile(const Context& ctx, const store::User& user, int64_t board_id, int64_t tile_id);
  BoardView RefreshBoard(const Context& ctx, const store::User& user, int64_t id);
  // Refreshes every tile that asks the source; (tried, failed). Stops between tiles once `ctx`
  // ends.
  std::pair<int, int> RefreshSource(const Context& ctx, int64_t source_id);
  // Works the tile's value out as the system and stores it; a failure is stored on the tile
  // and logged. True when a value was stored.
  bool RefreshTile(const Context& ctx, const store::Tile& tile);
  // The tile's stored choices with its board's settings applied; none when they do not read.
  std::optional<answer::Choices> TileChoices(const Context& ctx, const store::Tile& tile);
  // The design check of the board as the user sees it (its shown tiles, with the choices they
  // ask on it), for the board's audience.
  design::Report Check(const Context& ctx, const store::User& user, int64_t board_id);
  // Applies the fixes the board's design check proposes, as `in` asks, and works every tile
  // they changed or added out again. A fix that fails is logged and named in the reply; the
  // others go on.
  Fixed Fix(const Context& ctx, const store::User& user, int64_t board_id, const FixIn& in);

  // The board studio. Previews and studio tiles run as the system user, so personal columns
  // stay masked whoever asks; one person has at most one preview running, a second cancels the
  // first.
  Preview PreviewTile(const Context& ctx, const store::User& user, const PreviewIn& in);
  std::vector<Starter> Starters(const Context& ctx, const store::User& user, int64_t source_id,
                                const std::string& audience);
  // A new board from the starter, keeping the tiles that show a value. A failure while the
  // tiles are added removes the board again.
  BoardView StudioBoard(const Context& ctx, const store::User& user, const StudioIn& in);

  // Share links.
  Created Share(const Context& ctx, const store::User& user, const ShareIn& in);
  std::vector<MyShare> Mine(const Context& ctx, const store::User& user);
  std::vector<MyShare> Received(const Context& ctx, const store::User& user);
  std::vector<MyShare> All(const Context& ctx, const store::User& user);
  Opened Open(const Context& ctx, const store::User& user, const std::string& token);
  Opened OpenReceived(const Context& ctx, const store::User& user, int64_t share_id);
  std::vector<Person> People(const Context& ctx, const store::User& user);

 private:
  store::Board SeenBoard(const store::User& user, int64_t id);
  store::Board EditableBoard(const store::User& user, int64_t id);
  BoardView View(const store::User& user, const store::Board& board);
  std::string VisibleTo(const store::Board& board);
  struct FixTarget;
  void ApplyFix(const Context& ctx, FixTarget& target, const design::Flag& flag);
  void ChangeChoices(FixTarget& target, int64_t tile_id,
                     const std::function<void(answer::Choices&)>& change);
  void AddFromTile(FixTarget& target, const design::Fix& fix);
  void TidyPage(std::map<int64_t, store::Tile>& tiles, int64_t page);
  void MoveToPage(FixTarget& target, const design::Fix& fix);
  SavedView SavedViewOf(const store::User& user, const store::SavedAnswer& saved);
  store::SavedAnswer OwnSaved(const store::User& user, int64_t id);
  void FillTileRecipe(const Context& ctx, const store::User& user, const TileIn& in,
                      store::Tile& tile, std::string& default_title);
  std::vector<MyShare> Describe(const std::vector<store::Share>& shares);
  Opened OpenShare(const store::User& user, const store::Share& share);
  bool KeptIsSafe(const store::User& opener, int64_t giver_id);

  store::Source StudioSource(const store::User& user, int64_t source_id,
                             const std::string& audience);
  void AddStudioTiles(const Context& ctx, const store::Board& board, const Starter& starter);
  bool HasValue(int64_t tile_id);

  ServiceDeps deps_;
  store::Store& store_;
  answer::Engine& engine_;
  std::shared_ptr<PreviewRegistry> previews_;
};

// The value a tile shows of an answer card: its texts and figures, its table cut to 50 rows
// (keeping an "Others" row last).
TileValue ValueOf(const answer::Card& card);

// The SHA-256 of a share token's text as 64 lower-case hexadecimal digits.
std::string HashToken(std::string_view token);
// "withdrawn", "expired" or "active" at `now`.
std::string ShareState(const store::Share& share, absl::Time now);

}  // namespace ks::boards
