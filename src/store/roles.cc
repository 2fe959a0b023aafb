/*
 * Ranks the role names as numbers and answers access questions by comparing the ranks. AtLeast,
 * RoleLabel and the role part of Allowed rest on RoleRank, so a new role needs its rank there
 * first, while ParseRole separately maps typed spellings to the role constants.
 */
#include "store/roles.h"

#include <absl/strings/ascii.h>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::store {

int RoleRank(std::string_view role) {
  if (role == kRoleUser) return 1;
  if (role == kRolePowerUser) return 2;
  if (role == kRoleAdmin) return 3;
  return 0;
}

bool AtLeast(std::string_view role, std::string_view minimum) {
  const int have = RoleRank(role);
  const int need = RoleRank(minimum);
  // Without the test on need, an unknown minimum would rank 0 and any known role would meet it.
  return have > 0 && need > 0 && have >= need;
}

std::string RoleLabel(std::string_view role) {
  switch (RoleRank(role)) {
    case 1:
      return "User";
    case 2:
      return "Power user";
    case 3:
      return "Admin";
    default:
      return std::string(role);
  }
}

std::string ParseRole(std::string_view text) {
  // Blanks become "_" before trimming, so a leading or trailing blank is not ignored.
  std::string normal(text);
  for (char& c : normal) {
    if (c == ' ') c = '_';
  }
  // Only whitespace other than the blank is left to trim here: a tab before "admin" is dropped.
  normal = std::string(ToStd(absl::StripAsciiWhitespace(normal)));
  absl::AsciiStrToLower(&normal);
  if (normal == "user") return std::string(kRoleUser);
  if (normal == "power_user" || normal == "power" || normal == "poweruser") {
    return std::string(kRolePowerUser);
  }
  if (normal == "admin" || normal == "administrator") return std::string(kRoleAdmin);
  Errorf<InvalidArgument>("unknown role %s (user, power_user or admin)", Quote(text));
}

bool Allowed(std::string_view role, bool audit_access, std::string_view requirement) {
  // The auditor requirement has no rank, so it must be caught before AtLeast, which would refuse
  // even an admin.
  if (requirement == kRequireAuditor) return role == kRoleAdmin || audit_access;
  return AtLeast(role, requirement);
}

}  // namespace ks::store
