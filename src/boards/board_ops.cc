// Boards: who may see and change one, the board list, the board view, and board changes.
#include <absl/strings/str_join.h>

#include <algorithm>
#include <map>

#include "access/visibility.h"
#include "base/errors.h"
#include "base/text.h"
#include "boards/service.h"
#include "boards/sources.h"
#include "errcodes/error.h"
#include "store/boards.h"

namespace ks::boards {
namespace {

bool KnownRole(std::string_view role) {
  return role == "user" || role == "power_user" || role == "admin";
}

void CheckRole(std::string_view role) {
  if (!KnownRole(role)) throw Fail("KS3-5002", "visibility.min_role is user, power_user or admin");
}

// Checks and takes the audience and settings a request gives; what it leaves out stays.
void TakeAudienceAndSettings(const BoardIn& in, store::Board& board) {
  if (in.audience) {
    CheckAudience(*in.audience);
    board.audience = *in.audience;
  }
  if (in.settings) {
    CheckSettings(*in.settings);
    board.settings = ToJson(*in.settings).dump();
  }
}

}  // namespace

nlohmann::ordered_json ToJson(const BoardSummary& summary) {
  const store::Board& b = summary.board;
  return {{"id", b.id},
          {"name", b.name},
          {"description", b.description},
          {"owner_id", b.owner_id},
          {"owner_name", b.owner_name},
          {"visibility", {{"min_role", b.visibility.min_role}, {"groups", b.visibility.groups}}},
          {"visible_to", summary.visible_to},
          {"tiles", summary.tiles},
          {"can_edit", summary.can_edit},
          {"updated_at", store::JsonTime(b.updated_at)}};
}

store::Board Service::SeenBoard(const store::User& user, int64_t id) {
  try {
    store::Board board = store::BoardByID(store_, id);
    if (access::CanSeeBoard(&user, &board)) return board;
  } catch (const NotFound&) {
    // A missing board answers as one the user may not see.
  }
  throw Fail("KS3-5004", "no such board, or you may not see it");
}

store::Board Service::EditableBoard(const store::User& user, int64_t id) {
  store::Board board = SeenBoard(user, id);
  if (!access::CanEditBoard(&user, &board)) {
    throw Fail("KS3-1003", "only the board's owner or an administrator changes it");
  }
  return board;
}

std::string Service::VisibleTo(const store::Board& board) {
  if (board.visibility.min_role == "user") return "Everyone";
  std::vector<std::string> parts;
  if (board.visibility.min_role == "power_user") parts.push_back("Power users");
  parts.push_back("Admins");
  if (!board.visibility.groups.empty()) {
    try {
      for (const store::Group& group : store::Groups(store_)) {
        const std::vector<int64_t>& ids = board.visibility.groups;
        if (std::find(ids.begin(), ids.end(), group.id) != ids.end()) parts.push_back(group.name);
      }
    } catch (const IoError&) {
      // Best effort: without the group list the words name the roles only.
    }
  }
  return absl::StrJoin(parts, ", ");
}

BoardView Service::View(const store::User& user, const store::Board& board) {
  BoardView view{.board = board};
  SourceTable sources(store_);
  for (store::Tile& tile : store::Tiles(store_, board.id)) {
    const store::Source* source = sources.Find(tile.source_id);
    if (!access::CanSee(&user, source)) {
      ++view.hidden_tiles;
      continue;
    }
    if (tile.refreshed_at && (!view.refreshed_at || *tile.refreshed_at < *view.refreshed_at)) {
      view.refreshed_at = tile.refreshed_at;
    }
    if (!access::SeesSql(&user)) tile.sql.clear();
    TileValue value = TileValueFromJson(tile.last_value);
    view.tiles.push_back(
        {.tile = std::move(tile), .source_name = source->name, .value = std::move(value)});
  }
  view.visible_to = VisibleTo(board);
  view.can_edit = access::CanEditBoard(&user, &board);
  return view;
}

std::vector<BoardSummary> Service::Boards(const Context& /*ctx*/, const store::User& user) {
  const std::vector<store::Board> boards = store::Boards(store_);
  std::map<int64_t, int64_t> tiles_per_board;
  for (const store::Tile& tile : store::Tiles(store_, 0)) ++tiles_per_board[tile.board_id];
  std::vector<BoardSummary> out;
  for (const store::Board& board : boards) {
    if (!access::CanSeeBoard(&user, &board)) continue;
    out.push_back({.board = board,
                   .visible_to = VisibleTo(board),
                   .tiles = tiles_per_board[board.id],
                   .can_edit = access::CanEditBoard(&user, &board)});
  }
  return out;
}

BoardView Service::Board(const Context& /*ctx*/, const store::User& user, int64_t id) {
  return View(user, SeenBoard(user, id));
}

store::Board Service::CreateBoard(const Context& /*ctx*/, const store::User& user,
                                  const BoardIn& in) {
  const std::string name(TrimSpace(in.name));
  if (name.empty()) throw Fail("KS3-5002", "a board needs a name");
  store::Board board{.name = name, .description = in.description, .owner_id = user.id};
  board.visibility = in.visibility;
  if (board.visibility.min_role.empty()) board.visibility.min_role = "admin";
  CheckRole(board.visibility.min_role);
  // The body's audience and settings are stored as an update would store them.
  TakeAudienceAndSettings(in, board);
  board.made_in = "pins";
  store::SaveBoard(store_, board);
  return store::BoardByID(store_, board.id);
}

store::Board Service::UpdateBoard(const Context& /*ctx*/, const store::User& user, int64_t id,
                                  const BoardIn& in) {
  store::Board board = EditableBoard(user, id);
  if (const std::string_view name = TrimSpace(in.name); !name.empty()) board.name = name;
  board.description = in.description;
  TakeAudienceAndSettings(in, board);
  if (!in.visibility.min_role.empty()) {
    CheckRole(in.visibility.min_role);
    board.visibility = in.visibility;
  }
  store::SaveBoard(store_, board);
  return store::BoardByID(store_, board.id);
}

store::Board Service::DeleteBoard(const Context& /*ctx*/, const store::User& user, int64_t id) {
  store::Board board = EditableBoard(user, id);
  store::DeleteBoard(store_, id);
  return board;
}

}  // namespace ks::boards
