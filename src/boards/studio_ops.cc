// The board studio: the starters one source can make, and a whole board built from one.
#include "base/errors.h"
#include "base/text.h"
#include "boards/service.h"
#include "boards/sources.h"
#include "boards/studio_starters.h"
#include "errcodes/error.h"
#include "store/boards.h"

namespace ks::boards {

// The checks shared by both studio calls: the source first, then the audience, each ending the
// call with an exception when it fails.
store::Source Service::StudioSource(const store::User& user, int64_t source_id,
                                    const std::string& audience) {
  std::optional<store::Source> source = UsableSource(store_, user, source_id);
  if (!source) throw Fail("KS3-3001");
  CheckAudience(audience);
  return *source;
}

std::vector<Starter> Service::Starters(const Context& ctx, const store::User& user,
                                       int64_t source_id, const std::string& audience) {
  // Called for its checks alone; the returned source is not needed here.
  StudioSource(user, source_id, audience);
  return StudioStarters(engine_, ctx, source_id, audience);
}

BoardView Service::StudioBoard(const Context& ctx, const store::User& user, const StudioIn& in) {
  const store::Source source = StudioSource(user, in.source_id, in.audience);
  std::optional<Starter> starter;
  if (!in.starter.empty()) {
    // The name is matched against the starters this source can fill, so a known starter with too
    // few cards is refused like an unknown one. This happens before CreateBoard, when there is no
    // board to remove yet.
    for (Starter& offered : StudioStarters(engine_, ctx, in.source_id, in.audience)) {
      if (offered.kind == in.starter) starter = std::move(offered);
    }
    if (!starter) throw Fail("KS3-5002", "this data cannot make that starter");
  }
  const std::string_view name = TrimSpace(in.name);
  // A blank name falls back to the name of the source.
  store::Board board = CreateBoard(ctx, user,
                                   {.name = name.empty() ? source.name : std::string(name),
                                    .visibility = in.visibility,
                                    .audience = in.audience});
  try {
    // Inside the try, so that a failed save removes the new board as well.
    board.made_in = "studio";
    store::SaveBoard(store_, board);
    if (starter) AddStudioTiles(ctx, board, *starter);
  } catch (...) {
    // Nothing half-made is left behind: the board goes with whatever tiles it got.
    try {
      // A failure to delete is only logged, so that the error that stopped the build is the one
      // rethrown below.
      store::DeleteBoard(store_, board.id);
    } catch (const KindError& e) {
      deps_.log.Warn("studio board not removed after a failure",
                     {slog::Int("board", board.id), slog::Err("err", e)});
    }
    throw;
  }
  // Read again from the store, because `board` is the copy from before the tiles were added.
  return View(user, store::BoardByID(store_, board.id));
}

void Service::AddStudioTiles(const Context& ctx, const store::Board& board,
                             const Starter& starter) {
  std::map<int64_t, store::Tile> kept;
  // Counts planned tiles, not kept ones: if the second of four is dropped, the others stay at 1, 3
  // and 4.
  int64_t position = 0;
  for (const StarterTile& planned : starter.tiles) {
    store::Tile tile{.board_id = board.id,
                     .source_id = planned.choices.source_id,
                     .title = planned.title,
                     .kind = planned.kind,
                     .question = planned.question,
                     .choices = planned.choices.Json(),
                     .position = ++position,
                     .page = 1,
                     .width = planned.width,
                     .height = planned.height};
    store::AddTile(store_, tile);
    // The tile is stored first because HasValue looks it up by its id. One that cannot be
    // refreshed, or comes back with nothing to show, is deleted again, so the board may end up
    // with fewer tiles than the starter planned.
    if (!RefreshTile(ctx, tile) || !HasValue(tile.id)) {
      store::DeleteTile(store_, board.id, tile.id);
      continue;
    }
    kept.emplace(tile.id, tile);
  }
  try {
    TidyPage(kept, 1);
  } catch (const KindError& e) {
    // The tiles stand as the starter placed them.
    deps_.log.Warn("studio board not tidied", {slog::Int("board", board.id), slog::Err("err", e)});
  }
}

// Judges the stored tile, not the caller's copy; a tile that is no longer there counts as having
// no value.
bool Service::HasValue(int64_t tile_id) {
  store::Tile tile;
  try {
    tile = store::TileByID(store_, tile_id);
  } catch (const NotFound&) {
    return false;
  }
  const TileValue value = TileValueFromJson(tile.last_value);
  // An "ok" status is not enough: a run that gave no chart, table or value would leave an empty
  // tile on the board.
  return value.status == "ok" && (!value.chart.is_null() || !value.table.is_null() || value.value);
}

}  // namespace ks::boards
