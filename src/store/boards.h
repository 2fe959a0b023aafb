// File: store/boards.h
//
// Boards and the groups they are visible to. The store checks no rights: it returns every
// board, and the boards service decides who may see or change one. A board is saved with its
// groups in one transaction.
//
// Example:
//   Board board{.name = "Sales", .owner_id = 7, .visibility = {.min_role = "user"}};
//   SaveBoard(store, board);  // board.id is set
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "store/board.h"
#include "store/store.h"

namespace ks::store {

// The JSON form; `settings` goes out as a JSON value, `groups` always as a list.
nlohmann::ordered_json ToJson(const Board& board);

// Every board with its owner's name and groups, by name (ASCII case ignored), then id.
std::vector<Board> Boards(Store& store);
// NotFound when none.
Board BoardByID(Store& store, int64_t id);
// Inserts (id 0) or changes (id above 0) a board with its groups in one transaction. A least
// role other than "user", "power_user" or "admin" becomes "admin" and an empty made_in
// "pins", both written back into `board`. A change keeps the owner and creation time. A
// missing board is NotFound; a group that does not exist fails; either way nothing changes.
void SaveBoard(Store& store, Board& board);
// NotFound when none; its tiles and group rows go with it, share links stay.
void DeleteBoard(Store& store, int64_t id);
// Stamps the board's updated_at. Best effort: a failure is ignored.
void TouchBoard(Store& store, int64_t id) noexcept;

}  // namespace ks::store
