// File: api/board_fields.h
//
// Request fields the board routes share: a board's visibility as the browser sends it, and the
// desktop edition's refusal of a board shown to anyone but its one person.
#pragma once

#include <nlohmann/json.hpp>

#include "store/board.h"

namespace ks::api {

// The body's "visibility" object ({"min_role", "groups"}); empty when absent or null.
store::Visibility VisibilityOf(const nlohmann::json& body);

// "KS3-1014" with `field` "visibility" on the desktop for groups or a role above "user".
void CheckDesktopVisibility(bool desktop, const store::Visibility& visibility);

}  // namespace ks::api
