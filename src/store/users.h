// File: store/users.h
//
// The people who may use the system and the named groups that sources and boards are opened to,
// kept in `users`, `groups` and `group_members` of app.db. Every operation works on the store's
// pool and is safe to call from many request handlers at once. Names are unique without regard
// to the case of ASCII letters. Passwords are kept only as bcrypt hashes (store/password.h).
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "store/store.h"

namespace ks::store {

// A wrong user name or password, or a switched-off user: "wrong username or password".
class WrongLogin : public KindError {
 public:
  WrongLogin() : KindError("wrong username or password") {}
};

struct User {
  int64_t id = 0;
  std::string username;
  std::string display_name;
  std::string email;
  std::string role;
  bool disabled = false;
  bool must_change_password = false;
  absl::Time created_at;
  std::optional<absl::Time> last_login_at;  // none until the first sign-in
  std::vector<int64_t> groups;              // ascending
  bool audit_access = false;

  bool InGroup(int64_t group_id) const;
  // An administrator or a user with audit access.
  bool SeesActivity() const;
};

struct NewUser {
  std::string username = {};
  std::string display_name = {};
  std::string email = {};
  std::string password = {};  // plain text; only its hash is stored
  std::string role = {};
  bool must_change_password = false;
  bool audit_access = false;
};

// Whether a change may leave the system with no enabled administrator.
enum class AdminGuard { kNone, kKeepOne };

// The refusal of a change that would leave no enabled administrator; nothing was changed.
class NoAdminLeft : public FailedPrecondition {
 public:
  NoAdminLeft() : FailedPrecondition("no enabled administrator would be left") {}
};

// A change of a user; an absent field keeps the stored value.
struct UserUpdate {
  std::optional<std::string> display_name = {};
  std::optional<std::string> email = {};
  std::string role = {};
  std::optional<bool> disabled = {};
  std::optional<bool> audit_access = {};
  AdminGuard guard = AdminGuard::kNone;
};

struct Group {
  int64_t id = 0;
  std::string name;
  std::string description;
  absl::Time created_at;
  std::vector<int64_t> members;  // user ids, ascending
};

struct UserUsage {
  int64_t conversations = 0;
  int64_t questions = 0;
  int64_t saved_answers = 0;
  int64_t briefs = 0;
  int64_t shares = 0;
  int64_t boards = 0;
};

// JSON forms with the keys the API uses; times in RFC 3339 (the zero time when absent).
nlohmann::ordered_json ToJson(const User& user);
nlohmann::ordered_json ToJson(const Group& group);
nlohmann::ordered_json ToJson(const UserUsage& usage);

// Creates a user. Throws InvalidArgument "a user name is required" / "unknown role %q",
// PasswordTooShort / PasswordTooLong, AlreadyExists for a taken name.
User CreateUser(Store& store, const NewUser& user);
// Throws "a user name is required", AlreadyExists, NotFound.
void RenameUser(Store& store, int64_t user_id, std::string_view name);
// Throws NotFound.
User FindUser(Store& store, int64_t user_id);
// As FindUser, on a connection the caller already holds; nothing when there is no such user.
std::optional<User> FindUserOn(Conn& conn, int64_t user_id);
User UserByName(Store& store, std::string_view name);
// Every user ordered by name (ASCII case ignored).
std::vector<User> Users(Store& store);
int64_t CountUsers(Store& store);
int64_t CountActiveAdmins(Store& store);
// Throws NoAdminLeft when the user is an enabled administrator, would not stay one, and no
// other enabled administrator exists. A read only: the writes that must not race with it
// (UpdateUser, DeleteUser with AdminGuard::kKeepOne) repeat it inside their transaction.
void CheckAdminLeft(Store& store, int64_t user_id, bool stays_admin);
struct ActiveCounts {
  int64_t users = 0;
  int64_t admins = 0;
};
ActiveCounts CountActive(Store& store);

// The user of a correct name and password. An unknown name costs one bcrypt comparison like
// a known one. Throws WrongLogin for an unknown name, a wrong password or a switched-off user.
User Authenticate(Store& store, std::string_view name, std::string_view password);
// Stores a new hash, clears must-change, then ends every session of the user.
void SetPassword(Store& store, int64_t user_id, std::string_view password);
void ForcePasswordChange(Store& store, int64_t user_id);
// An administrator's reset: stores a new hash and marks that it must be changed at the next
// sign-in, and ends every session of the user, in one transaction. Throws PasswordTooShort /
// PasswordTooLong before writing, NotFound.
void ResetPassword(Store& store, int64_t user_id, std::string_view password);
// Throws "unknown role %q" before writing, NotFound; with AdminGuard::kKeepOne, NoAdminLeft
// (the count and the change are one transaction, so two administrators demoting each other at
// once leave one). A switched-off user loses every session.
void UpdateUser(Store& store, int64_t user_id, const UserUpdate& update);
// Throws NotFound; NoAdminLeft as UpdateUser.
void DeleteUser(Store& store, int64_t user_id, AdminGuard guard = AdminGuard::kNone);
UserUsage UserUsageOf(Store& store, int64_t user_id);

// Throws "a group name is required", AlreadyExists.
Group CreateGroup(Store& store, std::string_view name, std::string_view description);
void UpdateGroup(Store& store, int64_t group_id, std::string_view name,
                 std::string_view description);
void DeleteGroup(Store& store, int64_t group_id);
Group FindGroup(Store& store, int64_t group_id);
std::vector<Group> Groups(Store& store);
// Replace memberships in one transaction; a missing user / group fails with "user %d: not
// found" / "group %d: not found" (testing as NotFound) and keeps the old memberships.
void SetGroupMembers(Store& store, int64_t group_id, const std::vector<int64_t>& user_ids);
void SetUserGroups(Store& store, int64_t user_id, const std::vector<int64_t>& group_ids);

// Deletes every row of `owner_column` = owner_id in `link_table` and inserts one (owner, group)
// row per group, ignoring repeats. A group that does not exist fails with "group %d: not found".
// REQUIRES: called inside a Write transaction; table and column names are the caller's constants.
void ReplaceGroupLinks(Conn& conn, std::string_view link_table, std::string_view owner_column,
                       int64_t owner_id, const std::vector<int64_t>& group_ids);

// RFC 3339 text of a stored time for JSON, "0001-01-01T00:00:00Z" when absent.
std::string JsonTime(const std::optional<absl::Time>& t);

// A nullable time column's value: the stored text, NULL when absent.
std::optional<std::string> TimeText(const std::optional<absl::Time>& t);

}  // namespace ks::store
