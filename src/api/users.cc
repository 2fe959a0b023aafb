// The administrators' pages of people and groups: list, create, change, reset the password of
// and remove users; list, create, change and remove groups. Every change is audited; no
// password reaches the audit trail, the log or an error.
#include "store/users.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/reply.h"
#include "api/server.h"
#include "auth/first_admin.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "store/mfa.h"
#include "store/password.h"
#include "store/roles.h"

namespace ks::api {
namespace {

// The body of a user's create and change.
nlohmann::json DecodeUser(const Call& call) {
  // One field list serves both handlers, though each leaves a field unread: CreateUser takes no
  // "disabled", and UpdateUser takes no "password", so a password sent with a change has no effect
  // there. ResetPassword is the way to set one.
  return Decode(call, {"username", "display_name", "email", "role", "password", "disabled",
                       "groups", "audit_access"});
}

// The body of a group's create and change.
nlohmann::json DecodeGroup(const Call& call) {
  return Decode(call, {"name", "description", "members"});
}

// A list of 64-bit ids; absent (or null) gives an empty list.
std::vector<int64_t> IdsField(const nlohmann::json& body, std::string_view key) {
  auto it = body.find(std::string(key));
  if (it == body.end() || it->is_null()) return {};
  std::vector<int64_t> ids;
  if (it->is_array()) {
    // The loop stops at the first element that is not an integer, which leaves `ids` shorter than
    // the array, and the size check then refuses the whole list. [3, "x", 5] collects one id
    // against a size of three and is refused; [] compares 0 with 0 and returns an empty list.
    for (const nlohmann::json& id : *it) {
      if (!id.is_number_integer()) break;
      ids.push_back(id.get<int64_t>());
    }
    if (ids.size() == it->size()) return ids;
  }
  // The type named is that of the whole value, not of the element at fault: [3, "x"] under
  // "groups" reads `cannot unmarshal array into field "groups"`.
  throw BadBody(StrCat("json: cannot unmarshal ", it->type_name(), " into field \"", key,
                       "\" of type []int64"));
}

// A key set to null counts as not sent, the same reading IdsField gives it.
bool Present(const nlohmann::json& body, std::string_view key) {
  auto it = body.find(std::string(key));
  return it != body.end() && !it->is_null();
}

// Keeps "not sent" apart from false, which UpdateUser needs in order to fall back on the stored
// state.
std::optional<bool> OptionalBool(const nlohmann::json& body, std::string_view key) {
  if (!Present(body, key)) return std::nullopt;
  return BoolField(body, key);
}

std::optional<std::string> OptionalText(const nlohmann::json& body, std::string_view key) {
  if (!Present(body, key)) return std::nullopt;
  return TextField(body, key);
}

// The role of a body by the lenient role rules; "KS3-5002" with the refusal otherwise.
std::string RoleOf(const nlohmann::json& body) {
  try {
    return store::ParseRole(TextField(body, "role"));
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  }
}

// Runs a membership change; a user or group id that names nothing is answered with `code` and
// the store's "user 7: not found" / "group 7: not found".
template <class Fn>
void ReplaceMembers(errcodes::CodeId code, Fn&& replace) {
  try {
    replace();
  } catch (const std::exception& e) {  // only an unknown member is answered
    // The bare `throw` passes on the original exception with its own type; `throw e` would cut it
    // down to std::exception and the callers' typed handlers would miss it.
    if (!Is<NotFound>(e)) throw;
    throw ks::Fail(code, e.what());
  }
}

// As ReplaceMembers for a user's groups, the refusal handed back for the caller to answer
// once the change so far is audited.
template <class Fn>
std::optional<Error> GroupsRefusal(Fn&& replace) {
  // Nothing returned means the groups were stored. A failure other than NotFound still leaves as
  // an exception, so callers see just the one refusal as a value.
  try {
    replace();
    return std::nullopt;
  } catch (const std::exception& e) {  // only an unknown group is answered
    if (!Is<NotFound>(e)) throw;
    return ks::Fail("KS3-1012", e.what());
  }
}

nlohmann::ordered_json RoleList() {
  nlohmann::ordered_json roles = nlohmann::ordered_json::array();
  for (std::string_view role : {store::kRoleUser, store::kRolePowerUser, store::kRoleAdmin}) {
    // nlohmann turns a list of pairs that each begin with a string into an object, so each entry
    // becomes {"id": ..., "label": ...} and not a nested array.
    roles.push_back({{"id", role}, {"label", store::RoleLabel(role)}});
  }
  return roles;
}

}  // namespace

// Turns an unknown id into "KS3-1009" for the handlers that start from a stored user. The copy it
// returns can be out of date by the time they write, so those that change the user handle NotFound
// again.
store::User Server::UserOfPath(const Call& call) {
  int64_t id = PathId(call, "id");
  try {
    return store::FindUser(*app().store, id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1009");
  }
}

void Server::ListUsers(Call& call) {
  std::vector<store::User> users = store::Users(*app().store);
  // Fetched once as a set, so the loop looks each user up in memory. The loop adds "two_step" just
  // for members of the set and writes no false for the others.
  std::set<int64_t> two_step = store::TwoStepUsers(*app().store);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const store::User& user : users) {
    nlohmann::ordered_json item = UserJson(user);
    if (two_step.contains(user.id)) item["two_step"] = true;
    list.push_back(std::move(item));
  }
  WriteJson(call, 200, {{"users", std::move(list)}, {"roles", RoleList()}});
}

void Server::CreateUser(Call& call) {
  nlohmann::json body = DecodeUser(call);
  std::string role = RoleOf(body);
  // Role and ids are decoded before the store is touched, so a malformed list is refused with no
  // account created.
  std::vector<int64_t> groups = IdsField(body, "groups");
  std::string password = TextField(body, "password");
  // Taken before the password is filled in, since afterwards a generated one looks like one that
  // was sent. It decides whether the reply shows the password.
  const bool generated = password.empty();
  if (generated) password = auth::RandomPassword();
  store::User user;
  try {
    // The account starts with must_change_password set whether the password was sent or generated.
    user = store::CreateUser(*app().store, {.username = TextField(body, "username"),
                                            .display_name = TextField(body, "display_name"),
                                            .email = TextField(body, "email"),
                                            .password = password,
                                            .role = role,
                                            .must_change_password = true,
                                            .audit_access = BoolField(body, "audit_access")});
  } catch (const AlreadyExists&) {
    throw ks::Fail("KS3-1006");
  } catch (const store::PasswordTooShort& e) {
    throw ks::Fail("KS3-1005", e.what());
  } catch (const store::PasswordTooLong& e) {
    throw ks::Fail("KS3-1005", e.what());
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  }
  // A refusal is answered after the audit entry: the account exists either way.
  std::optional<Error> refused;
  if (!groups.empty()) {
    refused = GroupsRefusal([&] { store::SetUserGroups(*app().store, user.id, groups); });
    // `user` was read before the memberships were stored; without this second read the audit entry
    // and the reply would show the old groups.
    if (!refused) user = store::FindUser(*app().store, user.id);
  }
  Audit(call, "user.create", user.username,
        {{"role", user.role}, {"groups", user.groups}, {"audit_access", user.audit_access}});
  if (refused) throw *refused;
  nlohmann::ordered_json reply = {{"user", UserJson(user)}};
  // A generated password has to be handed over here, as the administrator has not seen it; one
  // that was sent is not echoed.
  if (generated) reply["one_time_password"] = password;
  WriteJson(call, 200, reply);
}

// Renames when the body holds a new name and does nothing otherwise. The name is trimmed before it
// is compared, so " anna " for the user "anna" neither writes nor audits. A NotFound from the
// store has no handler here and is answered by UpdateUser, which calls this inside its own try.
void Server::RenameFromBody(const Call& call, const store::User& user, const nlohmann::json& body) {
  std::string name(TrimSpace(TextField(body, "username")));
  if (name.empty() || name == user.username) return;
  try {
    store::RenameUser(*app().store, user.id, name);
  } catch (const AlreadyExists&) {
    throw ks::Fail("KS3-1006");
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  }
  // The entry is filed under the new name; `user` is the caller's copy from before the rename and
  // still holds the old one.
  Audit(call, "user.rename", name, {{"was", user.username}});
}

// Applies a change in separate store steps: the check for a remaining administrator, the rename,
// the field update and then the groups. Each step can refuse, and what earlier steps stored stays,
// so their order matters.
void Server::UpdateUser(Call& call) {
  int64_t id = PathId(call, "id");
  nlohmann::json body = DecodeUser(call);
  store::User was;
  try {
    was = store::FindUser(*app().store, id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1009");
  }
  // Fields left out stay nullopt, while the role is parsed on each change. The username and the
  // groups are not part of this struct; they are stored by their own calls.
  store::UserUpdate update{.display_name = OptionalText(body, "display_name"),
                           .email = OptionalText(body, "email"),
                           .role = RoleOf(body),
                           .disabled = OptionalBool(body, "disabled"),
                           .audit_access = OptionalBool(body, "audit_access"),
                           .guard = store::AdminGuard::kKeepOne};
  // The account counts as an administrator after the change only if the role is admin and it ends
  // up enabled. If "disabled" is not sent, the stored flag decides: for a disabled administrator,
  // a body with just the admin role gives value_or(true), so this is false.
  const bool stays_admin =
      update.role == store::kRoleAdmin && !update.disabled.value_or(was.disabled);
  try {
    // Checked before the rename so that a refused change renames nothing; UpdateUser checks
    // again in its own transaction, where a concurrent demotion cannot slip in.
    store::CheckAdminLeft(*app().store, was.id, stays_admin);
    RenameFromBody(call, was, body);
    store::UpdateUser(*app().store, was.id, update);
  } catch (const store::NoAdminLeft&) {
    throw ks::Fail("KS3-1010");
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1009");  // removed while this request ran
  }
  std::optional<Error> refused;
  // Tests for the key, not for content: [] or null hands the store an empty list, while a missing
  // key leaves the memberships alone. CreateUser can skip an empty list because it has just made
  // the account.
  if (body.contains("groups")) {
    std::vector<int64_t> groups = IdsField(body, "groups");
    refused = GroupsRefusal([&] { store::SetUserGroups(*app().store, was.id, groups); });
  }
  // Audited even when the groups were refused: what was stored above stays.
  store::User user = store::FindUser(*app().store, was.id);
  // `user` was read back after the steps above, so it carries the new name and the groups as
  // stored; "was" is the role before the change.
  Audit(call, "user.update", user.username,
        {{"role", user.role},
         {"was", was.role},
         {"disabled", user.disabled},
         {"groups", user.groups},
         {"audit_access", user.audit_access}});
  if (refused) throw *refused;
  WriteJson(call, 200, {{"user", UserJson(user)}});
}

void Server::ResetPassword(Call& call) {
  std::string password;
  // An empty request body is accepted and skips Decode. It then leads to a generated password, as
  // does an empty "password" field.
  if (!call.request().body().empty()) password = TextField(Decode(call, {"password"}), "password");
  store::User user = UserOfPath(call);
  if (password.empty()) password = auth::RandomPassword();
  try {
    store::ResetPassword(*app().store, user.id, password);
  } catch (const store::PasswordTooShort& e) {
    throw ks::Fail("KS3-1005", e.what());
  } catch (const store::PasswordTooLong& e) {
    throw ks::Fail("KS3-1005", e.what());
  } catch (const NotFound&) {
    // The user was found above, so this is one removed between that lookup and the reset.
    throw ks::Fail("KS3-1009");
  }
  Audit(call, "user.password_reset", user.username);
  // The password is returned whether it was generated or sent, unlike in CreateUser.
  WriteJson(call, 200, {{"one_time_password", password}});
}

void Server::UserUsage(Call& call) {
  store::User user = UserOfPath(call);
  WriteJson(call, 200, {{"usage", store::ToJson(store::UserUsageOf(*app().store, user.id))}});
}

void Server::DeleteUser(Call& call) {
  store::User user = UserOfPath(call);
  // `call.user` may be unset, so it is tested before its id is read. The refusal comes before the
  // store is asked to remove anything.
  if (call.user && call.user->id == user.id) {
    throw ks::Fail("KS3-5002", "you cannot remove yourself");
  }
  try {
    store::DeleteUser(*app().store, user.id, store::AdminGuard::kKeepOne);
  } catch (const store::NoAdminLeft&) {
    throw ks::Fail("KS3-1010");
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1009");
  }
  // Uses the copy loaded before the removal, as the name and role can no longer be read from the
  // store.
  Audit(call, "user.delete", user.username, {{"role", user.role}});
  WriteJson(call, 200, {{"ok", true}});
}

void Server::ListGroups(Call& call) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const store::Group& group : store::Groups(*app().store))
    list.push_back(store::ToJson(group));
  WriteJson(call, 200, {{"groups", std::move(list)}});
}

void Server::CreateGroup(Call& call) {
  nlohmann::json body = DecodeGroup(call);
  // Decoded before the group is created, so a malformed list leaves no group behind.
  std::vector<int64_t> members = IdsField(body, "members");
  store::Group group;
  try {
    group =
        store::CreateGroup(*app().store, TextField(body, "name"), TextField(body, "description"));
  } catch (const AlreadyExists&) {
    throw ks::Fail("KS3-1011");
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  }
  if (!members.empty()) {
    ReplaceMembers("KS3-1009", [&] { store::SetGroupMembers(*app().store, group.id, members); });
    // Read again so that the audit entry and the reply list the members as stored.
    group = store::FindGroup(*app().store, group.id);
  }
  Audit(call, "group.create", group.name, {{"members", group.members}});
  WriteJson(call, 200, {{"group", store::ToJson(group)}});
}

void Server::UpdateGroup(Call& call) {
  int64_t id = PathId(call, "id");
  nlohmann::json body = DecodeGroup(call);
  try {
    // Both fields go through TextField, not OptionalText, so each change passes a name and a
    // description to the store; there is no "leave as it is" as for a user's fields.
    store::UpdateGroup(*app().store, id, TextField(body, "name"), TextField(body, "description"));
  } catch (const AlreadyExists&) {
    throw ks::Fail("KS3-1011");
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1012");
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  }
  // As with a user's groups, [] or null passes an empty member list and a missing key keeps the
  // members.
  if (body.contains("members")) {
    std::vector<int64_t> members = IdsField(body, "members");
    ReplaceMembers("KS3-1009", [&] { store::SetGroupMembers(*app().store, id, members); });
  }
  store::Group group = store::FindGroup(*app().store, id);
  Audit(call, "group.update", group.name, {{"members", group.members}});
  WriteJson(call, 200, {{"group", store::ToJson(group)}});
}

void Server::DeleteGroup(Call& call) {
  int64_t id = PathId(call, "id");
  store::Group group;
  try {
    // Loaded first because the audit entry needs the name after the group is gone. Both calls
    // share one try, so a group that vanishes between them also gets "KS3-1012".
    group = store::FindGroup(*app().store, id);
    store::DeleteGroup(*app().store, id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1012");
  }
  Audit(call, "group.delete", group.name);
  WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::api
