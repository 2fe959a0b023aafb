/*
 * Exercises user accounts, password sign-in, groups and group membership against a real store that
 * the fixture opens in a temporary folder. Each test starts with no users, and the fake clock
 * stands still unless a test advances it, so stored times can be compared exactly. Tests mostly
 * change state through one call and read it back through another, or count rows with plain SQL, so
 * that a result is checked as stored. Ids such as 999 stand for rows that do not exist.
 */
#include "store/users.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/password.h"
#include "store/sessions.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

using testing::ErrorOf;

class UsersTest : public testing::StoreTest {};

TEST_F(UsersTest, NamesAreTrimmedAndCaseBlind) {
  EXPECT_TRUE(Users(store()).empty());
  const User ann = CreateUser(store(), {.username = "  Ann\u3000",
                                        .display_name = " Ann Lee ",
                                        .password = "password-1",
                                        .role = "power_user"});
  EXPECT_EQ(ann.username, "Ann");
  EXPECT_EQ(ann.display_name, "Ann Lee");
  EXPECT_TRUE(ann.groups.empty());
  EXPECT_FALSE(ann.last_login_at.has_value());
  EXPECT_EQ(ann.created_at, clock_.Now());
  // Lookup applies the same trimming and case rule as creation.
  EXPECT_EQ(UserByName(store(), "  ANN ").id, ann.id);
  // Names are unique without regard to case, on creation and on renaming alike.
  EXPECT_THROW(AddUser("aNN"), AlreadyExists);
  const User bob = AddUser("bob");
  EXPECT_THROW(RenameUser(store(), bob.id, "ANN"), AlreadyExists);
  EXPECT_THROW(RenameUser(store(), 999, "carl"), NotFound);
  RenameUser(store(), bob.id, " Bobby ");
  EXPECT_EQ(FindUser(store(), bob.id).username, "Bobby");
  // Ordered by name without regard to case.
  AddUser("alice");
  std::vector<std::string> names;
  for (const User& user : Users(store())) names.push_back(user.username);
  // A byte-wise order would give Ann, Bobby, alice, since capitals come before small letters in
  // ASCII.
  EXPECT_EQ(names, (std::vector<std::string>{"alice", "Ann", "Bobby"}));
  EXPECT_THROW(UserByName(store(), "nobody"), NotFound);
  EXPECT_THROW(FindUser(store(), 999), NotFound);
}

TEST_F(UsersTest, CreateRefusesBadInput) {
  struct Case {
    NewUser user;
    std::string want;
  };
  // Each input breaks one rule, so the text shows which check refused it. "123456789" is nine
  // characters, one short of the minimum, and 73 bytes is one over the bcrypt limit: the lower
  // limit counts characters, the upper one bytes. The explicit length 15 (10 + 1 + 4) keeps the
  // NUL and the tail, which a plain conversion from the literal would drop.
  const Case cases[] = {
      {{.username = " \t", .password = "password-1", .role = "user"}, "a user name is required"},
      {{.username = "x", .password = "password-1", .role = "Admin"}, "unknown role \"Admin\""},
      {{.username = "x", .password = "123456789", .role = "user"},
       "the password must be at least 10 characters"},
      {{.username = "x", .password = std::string(73, 'p'), .role = "user"},
       "bcrypt: password length exceeds 72 bytes"},
      {{.username = "x", .password = std::string("password-1\0tail", 15), .role = "user"},
       "the password must not contain a NUL character"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { CreateUser(store(), c.user); }), c.want);
  EXPECT_THROW(CreateUser(store(), {.username = "x", .password = "123456789", .role = "user"}),
               PasswordTooShort);
  // None of the refused inputs left a row behind.
  EXPECT_EQ(CountUsers(store()), 0);
  // Ten characters are enough even when they take two bytes each.
  CreateUser(store(), {.username = "x",
                       .password = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
                       .role = "user"});
  EXPECT_EQ(CountUsers(store()), 1);
}

TEST_F(UsersTest, Authenticate) {
  const User ann = AddUser("ann");
  const User off = AddUser("off");
  UpdateUser(store(), off.id, {.role = "user", .disabled = true});

  // Moves the clock away from the creation time, so that the sign-in time checked below cannot be
  // mistaken for it.
  clock_.Advance(absl::Hours(1));
  const User signed_in = Authenticate(store(), " ANN ", "password-1");
  EXPECT_EQ(signed_in.id, ann.id);
  EXPECT_EQ(signed_in.last_login_at, clock_.Now());

  struct Case {
    std::string_view name, password;
  };
  // One byte more than bcrypt takes. At sign-in this must end as an ordinary WrongLogin, not as
  // the length error that creation reports.
  const std::string too_long(73, 'p');
  // The same exception type comes back for a wrong password, an unknown name and a switched-off
  // user, so the type does not tell a caller which it was. The second case shows that a password,
  // unlike a name, is not trimmed.
  for (const Case& c :
       {Case{"ann", "password-2"}, Case{"ann", " password-1"}, Case{"nobody", "password-1"},
        Case{"off", "password-1"}, Case{"ann", too_long}}) {
    EXPECT_THROW(Authenticate(store(), c.name, c.password), WrongLogin)
        << c.name << " " << c.password;
  }
  // A switched-off user's sign-in time is not touched.
  EXPECT_FALSE(FindUser(store(), off.id).last_login_at.has_value());
}

TEST_F(UsersTest, SetPasswordEndsEverySession) {
  const User ann = CreateUser(
      store(),
      {.username = "ann", .password = "password-1", .role = "user", .must_change_password = true});
  const User bob = AddUser("bob");
  // Two sessions for ann and one for bob, so the checks below can show both that all of ann's go
  // and that bob's stays.
  NewSession(store(), ann.id, absl::Hours(8), "", "");
  NewSession(store(), ann.id, absl::Hours(8), "", "");
  const std::string bobs = NewSession(store(), bob.id, absl::Hours(8), "", "");

  // A refused password must not sign anyone out: all three sessions are still there.
  EXPECT_THROW(SetPassword(store(), ann.id, "short"), PasswordTooShort);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM sessions"), 3);

  SetPassword(store(), ann.id, "password-2");
  // A successful change also clears the flag that ann was created with; ForcePasswordChange below
  // sets it again.
  EXPECT_FALSE(FindUser(store(), ann.id).must_change_password);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM sessions WHERE user_id = ?", ann.id), 0);
  EXPECT_EQ(SessionUser(store(), bobs).id, bob.id);
  EXPECT_THROW(Authenticate(store(), "ann", "password-1"), WrongLogin);
  EXPECT_EQ(Authenticate(store(), "ann", "password-2").id, ann.id);

  ForcePasswordChange(store(), ann.id);
  EXPECT_TRUE(FindUser(store(), ann.id).must_change_password);
  SetPassword(store(), 999, "password-3");  // no such user: nothing happens
}

TEST_F(UsersTest, UpdateUser) {
  const User ann = AddUser("ann");
  const std::string token = NewSession(store(), ann.id, absl::Hours(8), "", "");

  // The display name is valid here, so reading it back empty shows that one bad field stops the
  // whole update.
  EXPECT_EQ(ErrorOf([&] { UpdateUser(store(), ann.id, {.display_name = "X", .role = "owner"}); }),
            "unknown role \"owner\"");
  EXPECT_EQ(FindUser(store(), ann.id).display_name, "");  // nothing written
  EXPECT_THROW(UpdateUser(store(), 999, {.role = "user"}), NotFound);

  UpdateUser(store(), ann.id,
             {.display_name = " Ann ", .email = " a@x ", .role = "admin", .audit_access = true});
  User read = FindUser(store(), ann.id);
  EXPECT_EQ(read.display_name, "Ann");
  EXPECT_EQ(read.email, "a@x");
  EXPECT_EQ(read.role, "admin");
  EXPECT_TRUE(read.audit_access);
  EXPECT_TRUE(read.SeesActivity());
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);  // not switched off: the session stays

  // Switching the user off ends the session that the update above left alone, and takes the user
  // out of the active count.
  UpdateUser(store(), ann.id, {.role = "admin", .disabled = true});
  EXPECT_TRUE(FindUser(store(), ann.id).disabled);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM sessions"), 0);
  EXPECT_EQ(CountActive(store()).users, 0);
}

TEST_F(UsersTest, CountsAndDelete) {
  AddUser("a", "admin");
  const User b = AddUser("b", "admin");
  AddUser("c");
  // Of three users, two of them admins, this leaves two active users and one active admin.
  // CountUsers still counts all three.
  UpdateUser(store(), b.id, {.role = "admin", .disabled = true});
  EXPECT_EQ(CountUsers(store()), 3);
  EXPECT_EQ(CountActiveAdmins(store()), 1);
  const ActiveCounts active = CountActive(store());
  EXPECT_EQ(active.users, 2);
  EXPECT_EQ(active.admins, 1);

  store().Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO conversations (id, user_id, created_at, updated_at) VALUES (1, ?, 't', 't')",
        b.id);
    // The question rows name only their conversation, so the usage count of 2 has to be reached
    // through the conversation's owner.
    conn.Run(
        "INSERT INTO questions (conversation_id, text, created_at) VALUES (1, 'a', 't'), "
        "(1, 'b', 't')");
  });
  const UserUsage usage = UserUsageOf(store(), b.id);
  EXPECT_EQ(usage.conversations, 1);
  EXPECT_EQ(usage.questions, 2);
  // An unknown user has zero usage and is no error here. The exact dump also pins the key names
  // and their order.
  const UserUsage none = UserUsageOf(store(), 999);
  EXPECT_EQ(
      ToJson(none).dump(),
      R"({"conversations":0,"questions":0,"saved_answers":0,"briefs":0,"shares":0,"boards":0})");
  // The user still owns a conversation with two questions, and deletion has to succeed all the
  // same.
  DeleteUser(store(), b.id);
  EXPECT_THROW(DeleteUser(store(), b.id), NotFound);
  EXPECT_EQ(CountUsers(store()), 2);
}

TEST_F(UsersTest, Groups) {
  EXPECT_TRUE(Groups(store()).empty());
  const Group sales = CreateGroup(store(), " Sales ", " the sales team ");
  EXPECT_EQ(sales.name, "Sales");
  EXPECT_EQ(sales.description, "the sales team");
  EXPECT_TRUE(sales.members.empty());
  // Group names follow the same rules as user names: trimmed, required, and unique without regard
  // to case.
  EXPECT_THROW(CreateGroup(store(), "SALES", ""), AlreadyExists);
  EXPECT_EQ(ErrorOf([&] { CreateGroup(store(), "  ", ""); }), "a group name is required");
  const Group audit = CreateGroup(store(), "audit", "");
  EXPECT_THROW(UpdateGroup(store(), audit.id, "sales", ""), AlreadyExists);
  EXPECT_EQ(ErrorOf([&] { UpdateGroup(store(), audit.id, "", ""); }), "a group name is required");
  EXPECT_THROW(UpdateGroup(store(), 999, "x", ""), NotFound);
  UpdateGroup(store(), audit.id, "Audit", "checks");
  EXPECT_EQ(FindGroup(store(), audit.id).description, "checks");
  EXPECT_THROW(FindGroup(store(), 999), NotFound);

  std::vector<std::string> names;
  for (const Group& group : Groups(store())) names.push_back(group.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Audit", "Sales"}));

  const User ann = AddUser("ann");
  const User bob = AddUser("bob");
  // bob is given first and twice: duplicates collapse, and the members read back with ann, who was
  // created earlier, in front.
  SetGroupMembers(store(), sales.id, {bob.id, ann.id, bob.id});
  EXPECT_EQ(FindGroup(store(), sales.id).members, (std::vector<int64_t>{ann.id, bob.id}));
  // The list replaces the user's whole set, so sales has to be named again to be kept. An empty
  // list, as further down, removes the user from every group.
  SetUserGroups(store(), ann.id, {sales.id, audit.id});
  EXPECT_EQ(FindUser(store(), ann.id).groups, (std::vector<int64_t>{sales.id, audit.id}));
  EXPECT_TRUE(FindUser(store(), ann.id).InGroup(audit.id));

  // Deleting a group takes its memberships along, which leaves ann in sales alone.
  DeleteGroup(store(), audit.id);
  EXPECT_THROW(DeleteGroup(store(), audit.id), NotFound);
  EXPECT_EQ(FindUser(store(), ann.id).groups, (std::vector<int64_t>{sales.id}));
  SetUserGroups(store(), ann.id, {});
  EXPECT_TRUE(FindUser(store(), ann.id).groups.empty());
}

TEST_F(UsersTest, FailedMembershipReplacementKeepsTheOldOnes) {
  const Group sales = CreateGroup(store(), "sales", "");
  const User ann = AddUser("ann");
  SetGroupMembers(store(), sales.id, {ann.id});

  try {
    SetGroupMembers(store(), sales.id, {ann.id, 4242});
    ADD_FAILURE() << "a missing user was accepted";
  } catch (const std::exception& e) {
    // EXPECT_THROW would check the type only. Catching the error lets the test see that the text
    // names the missing id and that the error still counts as NotFound.
    EXPECT_EQ(std::string(e.what()), "user 4242: not found");
    EXPECT_TRUE(Is<NotFound>(e));
  }
  EXPECT_EQ(FindGroup(store(), sales.id).members, (std::vector<int64_t>{ann.id}));
  EXPECT_THROW(SetGroupMembers(store(), 999, {ann.id}), NotFound);

  try {
    SetUserGroups(store(), ann.id, {777});
    ADD_FAILURE() << "a missing group was accepted";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "group 777: not found");
    EXPECT_TRUE(Is<NotFound>(e));
  }
  // A replacement that cleared the old set and then stopped at the missing group would leave ann
  // in no group, so the clearing and the adding must succeed or fail together.
  EXPECT_EQ(FindUser(store(), ann.id).groups, (std::vector<int64_t>{sales.id}));
}

TEST_F(UsersTest, JsonForm) {
  const User ann = AddUser("ann");
  // ann has no groups and has never signed in. The list is still written as [] and the missing
  // time as the first moment of year 1, so both keys keep their type for a reader. The creation
  // time is where the fake clock stands.
  const nlohmann::ordered_json json = ToJson(FindUser(store(), ann.id));
  EXPECT_EQ(json["groups"].dump(), "[]");
  EXPECT_EQ(json["last_login_at"], "0001-01-01T00:00:00Z");
  EXPECT_EQ(json["created_at"], "2026-01-01T00:00:00Z");
}

}  // namespace
}  // namespace ks::store
