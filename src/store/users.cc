/*
 * Stores users, groups and their memberships in SQLite, checks sign-ins and renders the records as
 * JSON. Public calls open a Read or Write on the store, while FindUserOn, ReplaceGroupLinks and
 * the local helpers work on a connection already held, so they can join a larger transaction.
 * Input is trimmed and checked, and passwords are hashed, before the write begins; rules that
 * depend on stored rows are checked inside it. Rows become User or Group values first, and their
 * membership lists are filled by a second query on the same connection. Changes that set a
 * password or leave a user disabled delete that user's sessions in the same transaction.
 */
#include "store/users.h"

#include <absl/strings/str_format.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "base/text.h"
#include "base/time.h"
#include "store/activity.h"
#include "store/password.h"
#include "store/roles.h"

namespace ks::store {
namespace {

// ScanUser reads these columns by number, so both must change together. The password hash is left
// out on purpose of the list, which keeps it out of every User; Authenticate selects it
// separately.
constexpr char kUserColumns[] =
    "id, username, display_name, email, role, disabled, must_change_password, created_at, "
    "last_login_at, audit_access";

// The extended code is needed because SQLite's primary code is the same for every broken
// constraint, a duplicate name as well as a missing parent row.
bool IsForeignKeyError(const std::exception& e) {
  const auto* sqlite = As<SqliteError>(e);
  return sqlite != nullptr && sqlite->extended_code() == SQLITE_CONSTRAINT_FOREIGNKEY;
}

// Runs `insert` for (owner_id, id) with each of `ids`, a repeated pair being ignored. A pair
// refused by a foreign key fails with "<kind> <id>: not found", which still tests as NotFound.
void InsertLinks(Stmt& insert, int64_t owner_id, const std::vector<int64_t>& ids,
                 std::string_view kind) {
  for (int64_t id : ids) {
    try {
      // One prepared statement serves the whole list, so it has to be reset before it can take the
      // next pair.
      insert.Reset();
      insert.BindAll(owner_id, id);
      // OR IGNORE in the callers' SQL skips a repeated pair only. SQLite still raises a foreign
      // key violation under it, which is how an unknown id gets to the handler below.
      insert.Run();
    } catch (const std::exception& e) {  // only a refused foreign key is answered
      if (!IsForeignKeyError(e)) throw;
      Wrap(absl::StrFormat("%s %d", kind, id), NotFound("not found"));
    }
  }
}

// Reads the current row in the order of kUserColumns and leaves `groups` empty for the caller to
// fill. An unreadable created_at becomes absl::Time(), the Unix epoch, while an unreadable
// last_login_at stays absent.
User ScanUser(Stmt& stmt) {
  User user;
  user.id = stmt.Int(0);
  user.username = stmt.Text(1);
  user.display_name = stmt.Text(2);
  user.email = stmt.Text(3);
  user.role = stmt.Text(4);
  user.disabled = stmt.Int(5) != 0;
  user.must_change_password = stmt.Int(6) != 0;
  user.created_at = ParseStoredTime(stmt.Text(7)).value_or(absl::Time());
  user.last_login_at = ParseStoredTime(stmt.Text(8));
  user.audit_access = stmt.Int(9) != 0;
  return user;
}

// Adds the memberships with one pass over group_members instead of one query per user. Rows of
// users outside the list are skipped, and the ORDER BY makes each list ascending: rows (2, 7) and
// (5, 7) give user 7 the groups {2, 5}.
void FillGroups(Conn& conn, std::vector<User>& users) {
  if (users.empty()) return;
  std::map<int64_t, User*> by_id;
  // The map points into the vector, so `users` must not grow or be reordered until the loop below
  // is done.
  for (User& user : users) by_id[user.id] = &user;
  Stmt stmt = conn.Prepare("SELECT group_id, user_id FROM group_members ORDER BY group_id");
  while (stmt.Step()) {
    const auto it = by_id.find(stmt.Int(1));
    if (it != by_id.end()) it->second->groups.push_back(stmt.Int(0));
  }
}

// Users selected by `where` (with its bound arguments), groups filled in.
template <class... Args>
std::vector<User> SelectUsers(Store& store, std::string_view where, const Args&... args) {
  return store.Read([&](Conn& conn) {
    // `where` becomes part of the SQL text, so it has to be a constant of the code; values belong
    // in `args`, bound to its placeholders.
    Stmt stmt = conn.Prepare(absl::StrFormat("SELECT %s FROM users %s", kUserColumns, where));
    stmt.BindAll(args...);
    std::vector<User> users;
    while (stmt.Step()) users.push_back(ScanUser(stmt));
    FillGroups(conn, users);
    return users;
  });
}

// Takes the vector by value so that the first user can be moved out of it. An empty result becomes
// NotFound.
User OneUser(std::vector<User> users) {
  if (users.empty()) ThrowNotFound();
  return std::move(users.front());
}

void RequireValidRole(std::string_view role) {
  if (!RoleValid(role)) Errorf<InvalidArgument>("unknown role %s", Quote(role));
}

// Keeps absent apart from blank. An absent text is bound as NULL, which COALESCE in UpdateUser
// turns into the stored value, while "  " becomes an empty text and overwrites it.
std::optional<std::string> Trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string(ks::TrimSpace(*text));
}

// The guard of CheckAdminLeft on a connection; inside a write it holds the write lock, so no
// other change can slip between the count and the caller's change.
void RefuseLastAdmin(Conn& conn, int64_t user_id, bool stays_admin) {
  if (stays_admin) return;
  const bool active_admin =
      conn.QueryInt("SELECT COUNT(*) FROM users WHERE id = ? AND role = 'admin' AND disabled = 0",
                    user_id)
          .value_or(0) > 0;
  // Changing somebody who is no enabled administrator cannot lower the count, so it passes even
  // when just one administrator exists. An unknown id passes here too.
  if (!active_admin) return;
  const int64_t admins =
      conn.QueryInt("SELECT COUNT(*) FROM users WHERE role = 'admin' AND disabled = 0").value_or(0);
  // The count still includes this user, so 1 means nobody else is left. With two enabled
  // administrators the first demotion sees 2 and passes; the second sees 1 and is refused.
  if (admins <= 1) throw NoAdminLeft();
}

// Reads one group, or all of them by name when `id` is absent, with the members filled in. An
// unknown id gives an empty list, which FindGroup turns into NotFound.
std::vector<Group> SelectGroups(Store& store, std::optional<int64_t> id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(id ? "SELECT id, name, description, created_at FROM groups "
                                  "WHERE id = ? ORDER BY name"
                                : "SELECT id, name, description, created_at FROM groups "
                                  "ORDER BY name");
    if (id) stmt.Bind(1, *id);
    std::vector<Group> groups;
    while (stmt.Step()) {
      Group group;
      group.id = stmt.Int(0);
      group.name = stmt.Text(1);
      group.description = stmt.Text(2);
      group.created_at = ParseStoredTime(stmt.Text(3)).value_or(absl::Time());
      groups.push_back(std::move(group));
    }
    if (groups.empty()) return groups;
    // Built only once `groups` is complete, because push_back may move the elements and leave
    // earlier pointers dangling.
    std::map<int64_t, Group*> by_id;
    for (Group& group : groups) by_id[group.id] = &group;
    Stmt members = conn.Prepare("SELECT group_id, user_id FROM group_members ORDER BY user_id");
    while (members.Step()) {
      const auto it = by_id.find(members.Int(0));
      // The query covers the memberships of all groups, so with a single group selected the rows
      // of the others find no entry and are dropped.
      if (it != by_id.end()) it->second->members.push_back(members.Int(1));
    }
    return groups;
  });
}

}  // namespace

std::string JsonTime(const std::optional<absl::Time>& t) {
  return t ? FormatRFC3339Nano(*t) : "0001-01-01T00:00:00Z";
}

std::optional<std::string> TimeText(const std::optional<absl::Time>& t) {
  if (!t) return std::nullopt;
  return FormatStoredTime(*t);
}

// Searches the list loaded with this User; a membership changed since then shows only after a
// fresh read.
bool User::InGroup(int64_t group_id) const {
  return std::find(groups.begin(), groups.end(), group_id) != groups.end();
}

bool User::SeesActivity() const { return role == kRoleAdmin || audit_access; }

// ordered_json keeps the keys in the order written here. created_at is never absent, so only
// last_login_at can come out as the zero time.
nlohmann::ordered_json ToJson(const User& user) {
  return {{"id", user.id},
          {"username", user.username},
          {"display_name", user.display_name},
          {"email", user.email},
          {"role", user.role},
          {"disabled", user.disabled},
          {"must_change_password", user.must_change_password},
          {"created_at", JsonTime(user.created_at)},
          {"last_login_at", JsonTime(user.last_login_at)},
          {"groups", user.groups},
          {"audit_access", user.audit_access}};
}

nlohmann::ordered_json ToJson(const Group& group) {
  return {{"id", group.id},
          {"name", group.name},
          {"description", group.description},
          {"created_at", JsonTime(group.created_at)},
          {"members", group.members}};
}

nlohmann::ordered_json ToJson(const UserUsage& usage) {
  return {{"conversations", usage.conversations},
          {"questions", usage.questions},
          {"saved_answers", usage.saved_answers},
          {"briefs", usage.briefs},
          {"shares", usage.shares},
          {"boards", usage.boards}};
}

User CreateUser(Store& store, const NewUser& user) {
  // Trimmed before the check, so a name of blanks counts as missing and " ann " is stored as
  // "ann".
  const std::string name(ks::TrimSpace(user.username));
  if (name.empty()) throw InvalidArgument("a user name is required");
  RequireValidRole(user.role);
  // bcrypt is slow by design, so the hash is made before the write transaction starts and other
  // writers need not wait for it. A password of a refused length also fails here, before anything
  // is stored.
  const std::string hash = HashPassword(user.password, store.password_cost());
  const int64_t id = store.WriteUnique([&](Conn& conn) {
    conn.Run(
        "INSERT INTO users (username, display_name, email, password_hash, role, disabled, "
        "must_change_password, created_at, audit_access) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)",
        name, ks::TrimSpace(user.display_name), ks::TrimSpace(user.email), hash, user.role,
        user.must_change_password, store.Now(), user.audit_access);
    return conn.LastInsertId();
  });
  // Read back after the commit, so the caller gets the user as stored, with the trimmed texts and
  // the creation time.
  return FindUser(store, id);
}

void RenameUser(Store& store, int64_t user_id, std::string_view name) {
  const std::string trimmed(ks::TrimSpace(name));
  if (trimmed.empty()) throw InvalidArgument("a user name is required");
  const int64_t changed = store.WriteUnique([&](Conn& conn) {
    return conn.Run("UPDATE users SET username = ? WHERE id = ?", trimmed, user_id);
  });
  // SQLite counts the rows matched by the WHERE even when the value stays the same, so giving a
  // user the present name again is no NotFound.
  if (changed == 0) ThrowNotFound();
}

User FindUser(Store& store, int64_t user_id) {
  std::optional<User> user = store.Read([&](Conn& conn) { return FindUserOn(conn, user_id); });
  if (!user) ThrowNotFound();
  return *std::move(user);
}

// Asks for this user's memberships alone, unlike FillGroups, which reads the whole table. Inside a
// write it also sees the caller's own uncommitted changes.
std::optional<User> FindUserOn(Conn& conn, int64_t user_id) {
  Stmt stmt = conn.Prepare(absl::StrFormat("SELECT %s FROM users WHERE id = ?", kUserColumns));
  stmt.Bind(1, user_id);
  if (!stmt.Step()) return std::nullopt;
  User user = ScanUser(stmt);
  Stmt groups =
      conn.Prepare("SELECT group_id FROM group_members WHERE user_id = ? ORDER BY group_id");
  groups.Bind(1, user_id);
  while (groups.Step()) user.groups.push_back(groups.Int(0));
  return user;
}

User UserByName(Store& store, std::string_view name) {
  return OneUser(SelectUsers(store, "WHERE username = ?", ks::TrimSpace(name)));
}

std::vector<User> Users(Store& store) { return SelectUsers(store, "ORDER BY username"); }

// Counts disabled users too, unlike CountActive.
int64_t CountUsers(Store& store) {
  return store.Read(
      [](Conn& conn) { return conn.QueryInt("SELECT COUNT(*) FROM users").value_or(0); });
}

int64_t CountActiveAdmins(Store& store) { return CountActive(store).admins; }

ActiveCounts CountActive(Store& store) {
  return store.Read([](Conn& conn) {
    // A comparison is 0 or 1 in SQLite, so the sum counts the administrators: two enabled
    // administrators and one other enabled user give {3, 2}. SUM over no rows is NULL, hence the
    // COALESCE.
    Stmt stmt = conn.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(role = 'admin'), 0) FROM users WHERE disabled = 0");
    ActiveCounts counts;
    if (stmt.Step()) counts = {stmt.Int(0), stmt.Int(1)};
    return counts;
  });
}

// `stays_admin` tells whether the user would still be an enabled administrator after the planned
// change; when true the check passes without a query.
void CheckAdminLeft(Store& store, int64_t user_id, bool stays_admin) {
  store.Read([&](Conn& conn) { RefuseLastAdmin(conn, user_id, stays_admin); });
}

User Authenticate(Store& store, std::string_view name, std::string_view password) {
  struct Row {
    int64_t id;
    std::string hash;
    bool disabled;
  };
  // The read ends before the password is compared, so the slow bcrypt work does not hold up a
  // connection.
  const std::optional<Row> row = store.Read([&](Conn& conn) -> std::optional<Row> {
    Stmt stmt = conn.Prepare("SELECT id, password_hash, disabled FROM users WHERE username = ?");
    stmt.Bind(1, ks::TrimSpace(name));
    if (!stmt.Step()) return std::nullopt;
    return Row{stmt.Int(0), stmt.Text(1), stmt.Int(2) != 0};
  });
  if (!row) {
    CheckPassword(password,
                  DecoyHash(store.password_cost()));  // spend the same time as for a known name
    throw WrongLogin();
  }
  // The password is compared first, so a disabled user costs the same bcrypt time as an enabled
  // one. Both cases throw the same error, which does not tell the caller which one it was.
  if (!CheckPassword(password, row->hash) || row->disabled) throw WrongLogin();
  try {
    store.Write([&](Conn& conn) {
      conn.Run("UPDATE users SET last_login_at = ? WHERE id = ?", store.Now(), row->id);
    });
  } catch (const std::exception&) {
    // The sign-in stands even when its time cannot be recorded.
  }
  // Read again so that last_login_at carries the time just recorded. A user deleted in the
  // meantime gives NotFound.
  return FindUser(store, row->id);
}

// The caller gets no word on whether the id matched a user; ResetPassword does report that.
void SetPassword(Store& store, int64_t user_id, std::string_view password) {
  const std::string hash = HashPassword(password, store.password_cost());
  // One transaction: a new password must never be in force while the sessions it was meant to
  // end still work.
  store.Write([&](Conn& conn) {
    conn.Run("UPDATE users SET password_hash = ?, must_change_password = 0 WHERE id = ?", hash,
             user_id);
    conn.Run("DELETE FROM sessions WHERE user_id = ?", user_id);
  });
}

// Sets only the mark: the password and the running sessions stay as they are.
void ForcePasswordChange(Store& store, int64_t user_id) {
  store.Write([&](Conn& conn) {
    conn.Run("UPDATE users SET must_change_password = 1 WHERE id = ?", user_id);
  });
}

void ResetPassword(Store& store, int64_t user_id, std::string_view password) {
  const std::string hash = HashPassword(password, store.password_cost());
  // One transaction: a reset that left the mark unset would let the one-time password stay.
  const int64_t changed = store.Write([&](Conn& conn) {
    const int64_t rows = conn.Run(
        "UPDATE users SET password_hash = ?, must_change_password = 1 WHERE id = ?", hash, user_id);
    conn.Run("DELETE FROM sessions WHERE user_id = ?", user_id);
    // The count of the UPDATE is kept, not that of the session delete, because a user without
    // sessions is still a user that was found.
    return rows;
  });
  if (changed == 0) ThrowNotFound();
}

void UpdateUser(Store& store, int64_t user_id, const UserUpdate& update) {
  // The role is no optional field, so the caller must pass a valid one even when it does not
  // change.
  RequireValidRole(update.role);
  store.Write([&](Conn& conn) {
    // Read inside the transaction, so the value filled in for an absent `disabled` cannot be
    // outdated by another writer.
    const std::optional<int64_t> stored =
        conn.QueryInt("SELECT disabled FROM users WHERE id = ?", user_id);
    if (!stored) ThrowNotFound();
    const bool disabled = update.disabled.value_or(*stored != 0);
    if (update.guard == AdminGuard::kKeepOne) {
      // The guard judges the state after the change: an administrator who keeps the role but gets
      // disabled counts as lost, just like one who is demoted.
      RefuseLastAdmin(conn, user_id, update.role == kRoleAdmin && !disabled);
    }
    // NULL stands for an absent field and COALESCE then keeps the column. Role and disabled are
    // already final values and are written directly.
    conn.Run(
        "UPDATE users SET display_name = COALESCE(?, display_name), email = COALESCE(?, email), "
        "role = ?, disabled = ?, audit_access = COALESCE(?, audit_access) WHERE id = ?",
        Trimmed(update.display_name), Trimmed(update.email), update.role, disabled,
        update.audit_access, user_id);
    // Goes by the final state, so it also runs when the user was disabled before this call.
    if (disabled) conn.Run("DELETE FROM sessions WHERE user_id = ?", user_id);
  });
}

void DeleteUser(Store& store, int64_t user_id, AdminGuard guard) {
  const int64_t changed = store.Write([&](Conn& conn) {
    // A deleted user never stays an administrator, hence the false. The guard throws before the
    // deletion is recorded.
    if (guard == AdminGuard::kKeepOne) RefuseLastAdmin(conn, user_id, false);
    // Runs before the DELETE, while the user's row still exists, and in the same transaction, so
    // the record and the removal are committed together.
    RecordUserDeletion(store, conn, user_id);
    return conn.Run("DELETE FROM users WHERE id = ?", user_id);
  });
  if (changed == 0) ThrowNotFound();
}

UserUsage UserUsageOf(Store& store, int64_t user_id) {
  return store.Read([&](Conn& conn) {
    // All six subqueries share the numbered parameter ?1, so one Bind serves them. An unknown user
    // gives zeros rather than NotFound.
    Stmt stmt = conn.Prepare(
        "SELECT (SELECT COUNT(*) FROM conversations WHERE user_id = ?1),"
        " (SELECT COUNT(*) FROM questions WHERE conversation_id IN"
        "   (SELECT id FROM conversations WHERE user_id = ?1)),"
        " (SELECT COUNT(*) FROM saved_answers WHERE user_id = ?1),"
        " (SELECT COUNT(*) FROM exec_briefs WHERE owner_id = ?1),"
        " (SELECT COUNT(*) FROM shares WHERE from_user = ?1),"
        " (SELECT COUNT(*) FROM boards WHERE owner_id = ?1)");
    stmt.Bind(1, user_id);
    UserUsage usage;
    if (stmt.Step()) {
      // Filled by position: the subqueries must stay in the field order of UserUsage.
      usage = {stmt.Int(0), stmt.Int(1), stmt.Int(2), stmt.Int(3), stmt.Int(4), stmt.Int(5)};
    }
    return usage;
  });
}

Group CreateGroup(Store& store, std::string_view name, std::string_view description) {
  const std::string trimmed(ks::TrimSpace(name));
  if (trimmed.empty()) throw InvalidArgument("a group name is required");
  const int64_t id = store.WriteUnique([&](Conn& conn) {
    conn.Run("INSERT INTO groups (name, description, created_at) VALUES (?, ?, ?)", trimmed,
             ks::TrimSpace(description), store.Now());
    return conn.LastInsertId();
  });
  return FindGroup(store, id);
}

void UpdateGroup(Store& store, int64_t group_id, std::string_view name,
                 std::string_view description) {
  const std::string trimmed(ks::TrimSpace(name));
  if (trimmed.empty()) throw InvalidArgument("a group name is required");
  // Both columns are replaced, so an empty description clears the stored one; nothing here means
  // "keep", unlike in UpdateUser.
  const int64_t changed = store.WriteUnique([&](Conn& conn) {
    return conn.Run("UPDATE groups SET name = ?, description = ? WHERE id = ?", trimmed,
                    ks::TrimSpace(description), group_id);
  });
  if (changed == 0) ThrowNotFound();
}

void DeleteGroup(Store& store, int64_t group_id) {
  const int64_t changed = store.Write(
      [&](Conn& conn) { return conn.Run("DELETE FROM groups WHERE id = ?", group_id); });
  if (changed == 0) ThrowNotFound();
}

Group FindGroup(Store& store, int64_t group_id) {
  std::vector<Group> groups = SelectGroups(store, group_id);
  if (groups.empty()) ThrowNotFound();
  return std::move(groups.front());
}

std::vector<Group> Groups(Store& store) { return SelectGroups(store, std::nullopt); }

void ReplaceGroupLinks(Conn& conn, std::string_view link_table, std::string_view owner_column,
                       int64_t owner_id, const std::vector<int64_t>& group_ids) {
  // SQL cannot bind table or column names, so these are formatted into the text while the ids are
  // bound. If an insert below fails, the exception leaves the caller's transaction and this delete
  // is undone with it. An empty list just removes the links; {4, 4, 9} leaves two rows.
  conn.Run(absl::StrFormat("DELETE FROM %s WHERE %s = ?", link_table, owner_column), owner_id);
  Stmt insert = conn.Prepare(absl::StrFormat(
      "INSERT OR IGNORE INTO %s (%s, group_id) VALUES (?, ?)", link_table, owner_column));
  InsertLinks(insert, owner_id, group_ids, "group");
}

void SetGroupMembers(Store& store, int64_t group_id, const std::vector<int64_t>& user_ids) {
  store.Write([&](Conn& conn) {
    // Checked first because an empty `user_ids` would insert nothing and so never hit the foreign
    // key, and with users given, a missing group would be reported as a missing user.
    if (conn.QueryInt("SELECT COUNT(*) FROM groups WHERE id = ?", group_id).value_or(0) == 0) {
      ThrowNotFound();
    }
    conn.Run("DELETE FROM group_members WHERE group_id = ?", group_id);
    Stmt insert =
        conn.Prepare("INSERT OR IGNORE INTO group_members (group_id, user_id) VALUES (?, ?)");
    InsertLinks(insert, group_id, user_ids, "user");
  });
}

// Writes the same table as SetGroupMembers from the other side: the user is the owner of the
// links, and the memberships of other users stay untouched.
void SetUserGroups(Store& store, int64_t user_id, const std::vector<int64_t>& group_ids) {
  store.Write(
      [&](Conn& conn) { ReplaceGroupLinks(conn, "group_members", "user_id", user_id, group_ids); });
}

}  // namespace ks::store
