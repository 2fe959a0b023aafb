// File: store/board.h
//
// A board as app.db keeps it (`boards` with its `board_groups`). Deciding who may see or edit
// a board needs only its owner and visibility; the board operations (store/boards.h) fill the
// rest.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <string>

#include "store/sources.h"

namespace ks::store {

struct Board {
  int64_t id = 0;
  std::string name = {};         // at most 200 bytes stored
  std::string description = {};  // at most 2000 bytes stored
  int64_t owner_id = 0;          // 0 when the board has no owner
  std::string owner_name = {};   // read only: display name, else user name, else ""
  Visibility visibility = {};    // groups ascending when read
  std::string audience = {};     // whom the studio made it for; "" for pinned boards
  std::string made_in = {};      // "pins" or "studio"
  std::string settings = {};     // raw JSON, passed through unread
  absl::Time created_at = {};
  absl::Time updated_at = {};
};

}  // namespace ks::store
