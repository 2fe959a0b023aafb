/*
 * Answers access questions from a user's role, groups and ownership, and keeps no state. Visible
 * holds the shared rule of rank or group; CanSee and CanSeeBoard add what is special to a source
 * or a board, and VisibleSources filters a list through CanSee. Changing a board and the role
 * checks do not go through Visible, so being in a group gives no right there.
 */
#include "access/visibility.h"

#include <algorithm>

#include "store/roles.h"

namespace ks::access {

using store::kRoleAdmin;
using store::kRolePowerUser;

bool Visible(const store::User* user, std::string_view min_role,
             const std::vector<int64_t>& groups) {
  if (user == nullptr || user->disabled) return false;
  const int rank = store::RoleRank(user->role);
  if (rank == 0) return false;
  if (user->role == kRoleAdmin) return true;
  const int need = store::RoleRank(min_role);
  // Without need > 0, an unknown min_role, which ranks 0, would let in every ranked user.
  if (need > 0 && rank >= need) return true;
  return std::any_of(groups.begin(), groups.end(),
                     [&](int64_t group) { return user->InGroup(group); });
}

bool CanSee(const store::User* user, const store::Source* source) {
  if (source == nullptr) return false;
  if (!Visible(user, source->visibility.min_role, source->visibility.groups)) return false;
  // user cannot be null here, because Visible has already refused that.
  return source->enabled || user->role == kRoleAdmin;
}

std::vector<store::Source> VisibleSources(const store::User* user,
                                          const std::vector<store::Source>& sources) {
  std::vector<store::Source> visible;
  for (const store::Source& source : sources) {
    if (CanSee(user, &source)) visible.push_back(source);
  }
  return visible;
}

bool CanSeeBoard(const store::User* user, const store::Board* board) {
  if (board == nullptr || user == nullptr || user->disabled) return false;
  // Id 0 stands for no owner, so it matches nobody.
  if (board->owner_id != 0 && board->owner_id == user->id) return true;
  return Visible(user, board->visibility.min_role, board->visibility.groups);
}

bool CanEditBoard(const store::User* user, const store::Board* board) {
  if (board == nullptr || user == nullptr || user->disabled) return false;
  if (user->role == kRoleAdmin) return true;
  if (board->owner_id != user->id) return false;
  return user->role == kRolePowerUser;
}

bool Can(const store::User* user, std::string_view role) {
  return user != nullptr && !user->disabled && store::AtLeast(user->role, role);
}

bool SeesSql(const store::User* user) { return Can(user, kRolePowerUser); }

bool SeesPersonal(const store::User* user) { return Can(user, kRoleAdmin); }

}  // namespace ks::access
