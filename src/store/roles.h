// File: store/roles.h
//
// The three roles and how they compare. Pure functions on values; safe everywhere.
// An unknown role meets no requirement, and an unknown required role is met by nobody, so a
// typo in a route table or a stored row can only ever deny access.
#pragma once

#include <string>
#include <string_view>

namespace ks::store {

inline constexpr std::string_view kRoleUser = "user";
inline constexpr std::string_view kRolePowerUser = "power_user";
inline constexpr std::string_view kRoleAdmin = "admin";
// The requirement met by administrators and by users with audit access.
inline constexpr std::string_view kRequireAuditor = "auditor";

// 1 user, 2 power user, 3 admin, 0 anything else.
int RoleRank(std::string_view role);
inline bool RoleValid(std::string_view role) { return RoleRank(role) > 0; }

// Whether `role` meets `minimum`: false when either is unknown.
bool AtLeast(std::string_view role, std::string_view minimum);

// "User", "Power user", "Admin"; an unknown role's own text.
std::string RoleLabel(std::string_view role);

// Reads a role typed by a person ("Administrator", "power user"). Throws InvalidArgument
// "unknown role %q (user, power_user or admin)" for anything else.
std::string ParseRole(std::string_view text);

// Whether a signed-in person with `role` and `audit_access` may use something needing
// `requirement` (a role, or "auditor").
bool Allowed(std::string_view role, bool audit_access, std::string_view requirement);

}  // namespace ks::store
