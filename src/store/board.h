// File: store/board.h
//
// The part of a board that deciding who may see or edit it needs. The board store adds the
// rest of a board's fields around it.
#pragma once

#include <cstdint>

#include "store/sources.h"

namespace ks::store {

struct Board {
  int64_t owner_id = 0;  // 0 when the board has no owner
  Visibility visibility;
};

}  // namespace ks::store
