// File: access/visibility.h
//
// Who may see and change what: data sources, boards, the SQL of answers and personal values.
// Pure functions of a user and an item, so that every place that lists or opens a source or a
// board applies the same rules. An absent or switched-off user, or an unknown role, may see
// nothing; an unknown or empty least role opens an item to nobody by role.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/board.h"
#include "store/sources.h"
#include "store/users.h"

namespace ks::access {

// Whether `user` may see an item open to `min_role` and `groups`.
bool Visible(const store::User* user, std::string_view min_role,
             const std::vector<int64_t>& groups);
// Whether `user` may see and use `source`; a switched-off source only for administrators.
bool CanSee(const store::User* user, const store::Source* source);
// The sources `user` may see, in the given order.
std::vector<store::Source> VisibleSources(const store::User* user,
                                          const std::vector<store::Source>& sources);
bool CanSeeBoard(const store::User* user, const store::Board* board);
// Administrators edit every board; an owner edits their own when they are a power user.
bool CanEditBoard(const store::User* user, const store::Board* board);
// A present, enabled user whose role meets `role` (an unknown `role` is met by nobody).
bool Can(const store::User* user, std::string_view role);
bool SeesSql(const store::User* user);
bool SeesPersonal(const store::User* user);

}  // namespace ks::access
