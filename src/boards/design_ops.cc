// The design check of a stored board.
#include "boards/design_facts.h"
#include "boards/service.h"

namespace ks::boards {

// Service::Fix builds its facts in the same way, so the flag ids returned here match there as long
// as the board and its tiles' values stay the same.
design::Report Service::Check(const Context& ctx, const store::User& user, int64_t board_id) {
  const store::Board board = SeenBoard(user, board_id);
  const BoardView view = View(user, board);
  std::vector<design::Tile> facts;
  facts.reserve(view.tiles.size());
  for (const TileView& tile : view.tiles) {
    facts.push_back(FactsOf(tile.tile, tile.value, TileChoices(ctx, tile.tile)));
  }
  return design::Check(board.audience, facts);
}

}  // namespace ks::boards
