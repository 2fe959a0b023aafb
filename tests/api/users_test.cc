// The administrators' people and groups routes: creating users with a chosen or one-time
// password, changes that keep what they do not name, the last-administrator guard (also under
// concurrent demotions), password resets, removal, groups and what never reaches the log.
#include "store/users.h"

#include <gtest/gtest.h>

#include <latch>
#include <regex>
#include <thread>

#include "api/api_fixture.h"
#include "store/sessions.h"

namespace ks::api {
namespace {

using testing::Reply;

// Sends requests to the administrators' user and group routes and then checks the outcome in the
// reply, the store, the audit table and the log. The constructor adds "boss" and signs in, and
// most requests carry that session in admin_. Since boss is the one administrator at the start,
// the last-administrator tests begin at the edge of the rule, and those that need a second one add
// it themselves. Anywhere looks for a secret in both the log and the audit table, so it belongs
// after the requests that might have leaked it.
class UsersApiTest : public testing::ApiTest {
 protected:
  UsersApiTest() {
    boss_ = AddReadyUser("boss", "admin");
    admin_ = SignIn("boss");
  }

  // Put and Delete attach the X-KS header along with the cookie; tests that call Send directly for
  // a POST have to add it themselves.
  Reply Put(std::string_view target, const nlohmann::json& body, const std::string& token) {
    return Send("PUT", target, body.dump(), {.headers = {{"X-KS", "1"}}, .cookie = token});
  }
  Reply Delete(std::string_view target, const std::string& token) {
    return Send("DELETE", target, {}, {.headers = {{"X-KS", "1"}}, .cookie = token});
  }
  Reply Create(const nlohmann::json& body) {
    return Post("/api/admin/users", body, {.cookie = admin_});
  }
  // `rest` is appended as it stands and brings its own slash: Path(7, "/usage") gives
  // "/api/admin/users/7/usage".
  static std::string Path(int64_t id, std::string_view rest = "") {
    return "/api/admin/users/" + std::to_string(id) + std::string(rest);
  }
  // For refusals: a missing detail gives an empty string, but a reply without an error object has
  // nothing to call value() on.
  std::string Detail(const Reply& reply) { return reply.Json()["error"].value("detail", ""); }
  // Takes the newest row, so a test may trigger the same action several times and check each in
  // turn.
  std::string AuditDetail(std::string_view action) {
    return QueryText("SELECT detail FROM audit WHERE action = ? ORDER BY id DESC LIMIT 1", action);
  }
  // instr compares literally, so a percent sign or underscore in a secret is no wildcard, as it
  // would be with LIKE. The audit target is searched as well as the detail.
  bool Anywhere(std::string_view secret) {
    return Logged(secret) ||
           QueryInt("SELECT COUNT(*) FROM audit WHERE instr(detail, ?) > 0 OR instr(target, ?) > 0",
                    secret, secret) > 0;
  }

  store::User boss_;
  std::string admin_;
};

TEST_F(UsersApiTest, OneTimePasswordSignsInAndMustBeChanged) {
  // An empty password asks the server to make one up.
  Reply made = Create({{"username", "analyst"}, {"role", "Power user"}, {"password", ""}});
  ASSERT_EQ(made.status, 200) << made.body;
  const std::string once = made.Json()["one_time_password"];
  // regex_match must cover the whole string, so this also fixes the length at 16.
  EXPECT_TRUE(std::regex_match(once, std::regex("[A-Za-z0-9]{16}"))) << once;
  nlohmann::json user = made.Json()["user"];
  EXPECT_EQ(user["role"], "power_user");
  EXPECT_EQ(user["role_label"], "Power user");
  EXPECT_EQ(user["must_change_password"], true);
  EXPECT_EQ(user["groups"], nlohmann::json::array());
  EXPECT_EQ(AuditDetail("user.create"),
            R"({"role":"power_user","groups":[],"audit_access":false})");
  EXPECT_FALSE(Anywhere(once));

  // The terms are accepted beforehand so that the password change is the one thing still holding
  // this user back.
  AcceptTerms(store::FindUser(store(), user["id"]));
  std::string token = SignIn("analyst", once);
  ASSERT_FALSE(token.empty());
  // The one-time password is good enough to sign in, but other routes stay closed until it has
  // been changed.
  EXPECT_EQ(Send("GET", "/api/sources", {}, {.cookie = token}).Code(), "KS3-1004");
  Reply changed = Post("/api/auth/password", {{"current", once}, {"new", "chosen-password"}},
                       {.cookie = token});
  ASSERT_EQ(changed.status, 200) << changed.body;
  // The reply to the change carries a session cookie, and from here on that one is used instead of
  // the token from sign-in.
  EXPECT_EQ(Send("GET", "/api/sources", {}, {.cookie = changed.SessionCookie()}).status, 200);
  EXPECT_EQ(Send("GET", "/api/admin/users", {}, {.cookie = changed.SessionCookie()}).Code(),
            "KS3-1003");
}

TEST_F(UsersApiTest, CreateRefusals) {
  // Needed for the "ANN" row: user names are the same whatever their case.
  AddUser("ann");
  struct Case {
    nlohmann::json body;
    std::string code;
    std::string detail;
  };
  // "nine-char" has 9 characters, one too few. A missing role is reported like an unknown one,
  // with an empty name, and groups must be a list and not a string. Rows with an empty detail
  // compare the code alone.
  const std::vector<Case> cases = {
      {{{"username", "kim"}, {"role", "user"}, {"password", "nine-char"}},
       "KS3-1005",
       "the password must be at least 10 characters"},
      {{{"username", "ANN"}, {"role", "user"}}, "KS3-1006", ""},
      {{{"username", "  "}, {"role", "user"}}, "KS3-5002", "a user name is required"},
      {{{"username", "kim"}, {"role", "owner"}},
       "KS3-5002",
       R"(unknown role "owner" (user, power_user or admin))"},
      {{{"username", "kim"}}, "KS3-5002", R"(unknown role "" (user, power_user or admin))"},
      {{{"username", "kim"}, {"role", "user"}, {"groups", "1,2"}}, "KS3-5002", ""},
  };
  for (const Case& c : cases) {
    Reply reply = Create(c.body);
    EXPECT_EQ(reply.Code(), c.code) << c.body.dump() << " " << reply.body;
    if (!c.detail.empty()) {
      EXPECT_EQ(Detail(reply), c.detail) << c.body.dump();
    }
  }
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM users WHERE username = 'kim'"), 0);
  // A password that was refused must not be recorded any more than one that was accepted.
  EXPECT_FALSE(Anywhere("nine-char"));
}

TEST_F(UsersApiTest, RolesAreReadLeniently) {
  // Case is ignored, and the label, the stored form and short forms all lead to the same stored
  // role: "Power user", "poweruser" and "POWER" become "power_user".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"user", "user"},        {"Power user", "power_user"}, {"poweruser", "power_user"},
      {"POWER", "power_user"}, {"Administrator", "admin"},   {"admin", "admin"},
  };
  int n = 0;
  for (const auto& [typed, stored] : cases) {
    // The counter gives each user a new name, p1 to p6, so that no row fails as a duplicate.
    Reply reply = Create(
        {{"username", "p" + std::to_string(++n)}, {"role", typed}, {"password", "password-long"}});
    ASSERT_EQ(reply.status, 200) << typed << " " << reply.body;
    EXPECT_EQ(reply.Json()["user"]["role"], stored) << typed;
    // The key is absent, not empty, when the administrator chose the password.
    EXPECT_FALSE(reply.Json().contains("one_time_password"));
  }
}

TEST_F(UsersApiTest, CreateWithUnknownGroupStillAudits) {
  store::Group sales = store::CreateGroup(store(), "sales", "");
  // The user is created before the groups are set, so an unknown group gives a refusal although
  // the user now exists.
  Reply reply = Create({{"username", "kim"}, {"role", "user"}, {"groups", {sales.id, 999}}});
  EXPECT_EQ(reply.Code(), "KS3-1012");
  EXPECT_EQ(Detail(reply), "group 999: not found");
  EXPECT_EQ(reply.body.find("one_time_password"), std::string::npos);
  const store::User kim = store::UserByName(store(), "kim");
  // One unknown group spoils the whole list: not even the valid "sales" is assigned.
  EXPECT_TRUE(kim.groups.empty());
  // The account exists, so it has to be in the audit even though the request was refused.
  EXPECT_EQ(QueryText("SELECT target FROM audit WHERE action = 'user.create'"), "kim");

  Reply ok = Create({{"username", "lee"}, {"role", "user"}, {"groups", {sales.id}}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.Json()["user"]["groups"], nlohmann::json::array({sales.id}));
}

TEST_F(UsersApiTest, UpdateKeepsWhatItDoesNotName) {
  store::Group sales = store::CreateGroup(store(), "sales", "");
  // Every field that the update could lose is given a value other than its default; a field reset
  // by mistake would then show up below.
  store::User kim = store::CreateUser(store(), {.username = "kim",
                                                .display_name = "Kim Lee",
                                                .email = "kim@example.com",
                                                .password = "password-1",
                                                .role = "user",
                                                .audit_access = true});
  store::SetUserGroups(store(), kim.id, {sales.id});
  store::UpdateUser(store(), kim.id, {.role = "user", .disabled = true});

  // The request names the role and nothing else.
  Reply reply = Put(Path(kim.id), {{"role", "power"}}, admin_);
  ASSERT_EQ(reply.status, 200) << reply.body;
  store::User after = store::FindUser(store(), kim.id);
  EXPECT_EQ(after.role, "power_user");
  EXPECT_EQ(after.username, "kim");
  EXPECT_EQ(after.display_name, "Kim Lee");
  EXPECT_EQ(after.email, "kim@example.com");
  EXPECT_TRUE(after.disabled);
  EXPECT_TRUE(after.audit_access);
  EXPECT_EQ(after.groups, std::vector<int64_t>{sales.id});
  // The audit row records the complete state after the change, including what was kept, with the
  // earlier role under "was".
  EXPECT_EQ(AuditDetail("user.update"),
            absl::StrCat(R"({"role":"power_user","was":"user","disabled":true,"groups":[)",
                         sales.id, R"(],"audit_access":true})"));

  // Named fields change; an empty group list empties; a new name is audited on its own.
  reply = Put(Path(kim.id),
              {{"username", " kimberly "},
               {"display_name", ""},
               {"role", "user"},
               {"disabled", false},
               {"groups", nlohmann::json::array()}},
              admin_);
  ASSERT_EQ(reply.status, 200) << reply.body;
  after = store::FindUser(store(), kim.id);
  EXPECT_EQ(after.username, "kimberly");
  EXPECT_EQ(after.display_name, "");
  EXPECT_FALSE(after.disabled);
  EXPECT_TRUE(after.groups.empty());
  // The target is the new name, with the spaces around it trimmed, and the old name is kept in the
  // detail.
  EXPECT_EQ(QueryText("SELECT target || ' ' || detail FROM audit WHERE action = 'user.rename'"),
            R"(kimberly {"was":"kim"})");

  // Renaming obeys the same rule as creating: "BOSS" collides with "boss".
  EXPECT_EQ(Put(Path(kim.id), {{"username", "BOSS"}, {"role", "user"}}, admin_).Code(), "KS3-1006");
  EXPECT_EQ(Put(Path(kim.id), {{"username", "x"}}, admin_).Code(), "KS3-5002");  // no role
  EXPECT_EQ(Put(Path(999), {{"role", "user"}}, admin_).Code(), "KS3-1009");
  Reply bad_group = Put(Path(kim.id), {{"role", "user"}, {"groups", {424242}}}, admin_);
  EXPECT_EQ(bad_group.Code(), "KS3-1012");
  EXPECT_EQ(Detail(bad_group), "group 424242: not found");
}

TEST_F(UsersApiTest, LastAdministratorStays) {
  const std::string path = Path(boss_.id);
  // Three ways to lose the last administrator: a lower role, switching off with the role kept, and
  // a lower role sent together with a new name. The third shows whether the rename would slip
  // through before the refusal.
  for (const nlohmann::json& change : {nlohmann::json{{"role", "power_user"}},
                                       nlohmann::json{{"role", "admin"}, {"disabled", true}},
                                       nlohmann::json{{"username", "chief"}, {"role", "user"}}}) {
    Reply reply = Put(path, change, admin_);
    EXPECT_EQ(reply.Code(), "KS3-1010") << change.dump();
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(reply.Json()["error"]["message"].get<std::string>().rfind(
                  "this would leave nobody who can manage ", 0),
              0u);
  }
  store::User after = store::FindUser(store(), boss_.id);
  EXPECT_EQ(after.username, "boss");  // a refused change renames nothing
  EXPECT_EQ(after.role, "admin");
  EXPECT_FALSE(after.disabled);
  // Removing oneself has a refusal of its own, which comes before the last-administrator rule.
  Reply self = Delete(path, admin_);
  EXPECT_EQ(self.Code(), "KS3-5002");
  EXPECT_EQ(Detail(self), "you cannot remove yourself");

  // A switched-off administrator does not count; keeping the role is no demotion.
  store::User off = AddUser("off", "admin");
  // Switched off through the store, so that there are two administrators by role but one who can
  // act.
  store::UpdateUser(store(), off.id, {.role = "admin", .disabled = true});
  EXPECT_EQ(Put(path, {{"role", "user"}}, admin_).Code(), "KS3-1010");
  EXPECT_EQ(Put(path, {{"role", "Administrator"}, {"email", "b@x"}}, admin_).status, 200);
  // With a second enabled administrator either may go.
  EXPECT_EQ(Put(Path(off.id), {{"role", "admin"}, {"disabled", false}}, admin_).status, 200);
  // Has to come after the other account was enabled, and last of all, because it takes the
  // administrator role from the person whose session sends it.
  EXPECT_EQ(Put(path, {{"role", "user"}}, admin_).status, 200);
}

TEST_F(UsersApiTest, ConcurrentDemotionsLeaveOneAdministrator) {
  store::User ann = AddReadyUser("ann", "admin");
  const std::string anns = SignIn("ann");
  // A race does not show on every attempt, so it is run many times.
  for (int run = 0; run < 50; ++run) {
    // The previous run left one of the two demoted; both must be administrators again before the
    // next start.
    store::UpdateUser(store(), boss_.id, {.role = "admin"});
    store::UpdateUser(store(), ann.id, {.role = "admin"});
    // Each thread counts down and then waits, so both requests are released together, once the
    // second thread has arrived.
    std::latch start(2);
    // Each reply is written by one thread and read after both joins, so no lock is needed.
    Reply by_boss, by_ann;
    std::thread a([&] {
      start.arrive_and_wait();
      by_boss = Put(Path(ann.id), {{"role", "user"}}, admin_);
    });
    std::thread b([&] {
      start.arrive_and_wait();
      by_ann = Put(Path(boss_.id), {{"role", "user"}}, anns);
    });
    // Both joins come before the ASSERT, which returns from the test on failure; destroying a
    // thread that was not joined would end the whole program.
    a.join();
    b.join();
    ASSERT_EQ(store::CountActiveAdmins(store()), 1)
        << "run " << run << ": " << by_boss.body << " / " << by_ann.body;
    // Which request wins, and with what code the other is refused, is left open; exactly one must
    // succeed.
    EXPECT_EQ((by_boss.status == 200) + (by_ann.status == 200), 1) << "run " << run;
  }
}

TEST_F(UsersApiTest, ConcurrentRemovalsLeaveOneAdministrator) {
  for (int run = 0; run < 10; ++run) {
    // A removed user cannot be restored like a demoted one, so each run makes a new pair with
    // names of its own.
    const std::string a_name = "a" + std::to_string(run), b_name = "b" + std::to_string(run);
    store::User a = AddReadyUser(a_name, "admin");
    store::User b = AddReadyUser(b_name, "admin");
    const std::string a_token = SignIn(a_name), b_token = SignIn(b_name);
    // Only these two may manage: every other administrator is switched off.
    store().Write([&](store::Conn& conn) {
      // Written straight to the table in one statement. It covers boss and the survivors of
      // earlier runs, who would otherwise count as administrators and let both removals succeed.
      conn.Run("UPDATE users SET disabled = 1 WHERE id NOT IN (?, ?)", a.id, b.id);
    });
    std::latch start(2);
    Reply by_a, by_b;
    std::thread ta([&] {
      start.arrive_and_wait();
      by_a = Delete(Path(b.id), a_token);
    });
    std::thread tb([&] {
      start.arrive_and_wait();
      by_b = Delete(Path(a.id), b_token);
    });
    ta.join();
    tb.join();
    ASSERT_EQ(store::CountActiveAdmins(store()), 1)
        << "run " << run << ": " << by_a.body << " / " << by_b.body;
    EXPECT_EQ((by_a.status == 200) + (by_b.status == 200), 1) << "run " << run;
  }
}

TEST_F(UsersApiTest, DisablingEndsSessions) {
  store::User ann = AddReadyUser("ann");
  const std::string token = SignIn("ann");
  ASSERT_EQ(Send("GET", "/api/me", {}, {.cookie = token}).status, 200);
  ASSERT_EQ(Put(Path(ann.id), {{"role", "user"}, {"disabled", true}}, admin_).status, 200);
  // The session rows themselves are gone, so the old token is not merely refused for as long as
  // the account is off.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM sessions WHERE user_id = ?", ann.id), 0);
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = token}).Code(), "KS3-1001");
  EXPECT_EQ(Post("/api/auth/login", {{"username", "ann"}, {"password", "password-1"}}).Code(),
            "KS3-1002");
}

TEST_F(UsersApiTest, ResetPassword) {
  store::User ann = AddReadyUser("ann");
  const std::string token = SignIn("ann");

  // An empty body asks for a generated password, as an empty password does when creating a user.
  Reply once =
      Send("POST", Path(ann.id, "/password"), "", {.headers = {{"X-KS", "1"}}, .cookie = admin_});
  ASSERT_EQ(once.status, 200) << once.body;
  const std::string password = once.Json()["one_time_password"];
  EXPECT_TRUE(std::regex_match(password, std::regex("[A-Za-z0-9]{16}")));
  EXPECT_TRUE(store::FindUser(store(), ann.id).must_change_password);
  // The reset also ends the sessions the person already had.
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = token}).Code(), "KS3-1001");
  EXPECT_FALSE(SignIn("ann", password).empty());
  EXPECT_EQ(QueryText("SELECT target FROM audit WHERE action = 'user.password_reset'"), "ann");
  EXPECT_FALSE(Anywhere(password));

  Reply chosen =
      Post(Path(ann.id, "/password"), {{"password", "typed-password"}}, {.cookie = admin_});
  // A password typed by the administrator comes back under the same key and must be changed at the
  // next sign-in just like a generated one.
  EXPECT_EQ(chosen.Json()["one_time_password"], "typed-password");
  EXPECT_TRUE(store::FindUser(store(), ann.id).must_change_password);

  Reply short_one =
      Post(Path(ann.id, "/password"), {{"password", "nine-char"}}, {.cookie = admin_});
  EXPECT_EQ(short_one.Code(), "KS3-1005");
  EXPECT_EQ(Detail(short_one), "the password must be at least 10 characters");
  EXPECT_EQ(Post(Path(999, "/password"), nullptr, {.cookie = admin_}).Code(), "KS3-1009");
  // A misspelt key is refused and not ignored; otherwise the request would look like one for a
  // generated password.
  EXPECT_EQ(Post(Path(ann.id, "/password"), {{"pass", "x"}}, {.cookie = admin_}).Code(),
            "KS3-5002");
  EXPECT_FALSE(Anywhere("nine-char"));
}

TEST_F(UsersApiTest, MalformedBodiesLeaveNoSecretInTheLog) {
  // The first body breaks off inside the password, the second ends after a comma, and the third is
  // valid JSON with an unknown key. The JSON library's parse errors quote the text last read, so
  // passing one on in full could reveal the password.
  const std::vector<std::string> bodies = {
      R"({"username":"kim","role":"user","password":"hunter-secret-1)",
      R"({"username":"kim","role":"user","password":"hunter-secret-1",)",
      R"({"username":"kim","role":"user","password":"hunter-secret-1","extra":1})",
  };
  for (const std::string& body : bodies) {
    // Goes through Send because these texts are not valid JSON values that Post could take.
    Reply reply =
        Send("POST", "/api/admin/users", body, {.headers = {{"X-KS", "1"}}, .cookie = admin_});
    EXPECT_EQ(reply.Code(), "KS3-5002") << body;
    // Searches for a part of the password, so that a shortened quotation is found as well.
    EXPECT_EQ(reply.body.find("hunter-secret"), std::string::npos) << reply.body;
  }
  EXPECT_FALSE(Anywhere("hunter-secret"));
}

TEST_F(UsersApiTest, ListUsageAndRemove) {
  store::User ann = AddReadyUser("ann");
  // Two-step sign-in is started and then enabled, so the list has one user with it and one
  // without.
  store::StartMfa(store(), ann.id, "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
  store::EnableMfa(store(), ann.id, 100, {"h1"});

  Reply list = Send("GET", "/api/admin/users", {}, {.cookie = admin_});
  ASSERT_EQ(list.status, 200) << list.body;
  nlohmann::json users = list.Json()["users"];
  ASSERT_EQ(users.size(), 2u);
  // ann was created after boss but is listed first.
  EXPECT_EQ(users[0]["username"], "ann");
  EXPECT_EQ(users[0]["two_step"], true);
  // The key is left out, not set to false, for a person without two-step sign-in.
  EXPECT_FALSE(users[1].contains("two_step"));
  // boss has a last login because the fixture's constructor signed in.
  EXPECT_EQ(users[1]["last_login_at"].is_string(), true);
  EXPECT_EQ(list.Json()["roles"], nlohmann::json::parse(R"([{"id":"user","label":"User"},
              {"id":"power_user","label":"Power user"},{"id":"admin","label":"Admin"}])"));

  Reply usage = Send("GET", Path(ann.id, "/usage"), {}, {.cookie = admin_});
  EXPECT_EQ(usage.Json()["usage"]["conversations"], 0);
  EXPECT_EQ(Send("GET", Path(999, "/usage"), {}, {.cookie = admin_}).Code(), "KS3-1009");
  // "x1" is no number and is refused as a bad id, whereas 999 above is well formed but belongs to
  // nobody.
  Reply bad = Send("GET", "/api/admin/users/x1/usage", {}, {.cookie = admin_});
  EXPECT_EQ(bad.Code(), "KS3-5002");
  EXPECT_EQ(Detail(bad), "bad id");

  ASSERT_EQ(Delete(Path(ann.id), admin_).status, 200);
  // The audit row outlives the user and keeps the name and the role.
  EXPECT_EQ(QueryText("SELECT target || ' ' || detail FROM audit WHERE action = 'user.delete'"),
            R"(ann {"role":"user"})");
  EXPECT_EQ(Delete(Path(ann.id), admin_).Code(), "KS3-1009");
}

TEST_F(UsersApiTest, Groups) {
  store::User ann = AddUser("ann");
  store::User bob = AddUser("bob");
  // The members are sent as bob, ann and come back as ann, bob, in the reply and in the audit
  // alike. The spaces around the name are trimmed.
  Reply made = Post("/api/admin/groups",
                    {{"name", " Sales "}, {"description", "d"}, {"members", {bob.id, ann.id}}},
                    {.cookie = admin_});
  ASSERT_EQ(made.status, 200) << made.body;
  nlohmann::json group = made.Json()["group"];
  EXPECT_EQ(group["name"], "Sales");
  EXPECT_EQ(group["members"], nlohmann::json::array({ann.id, bob.id}));
  const int64_t id = group["id"];
  const std::string path = "/api/admin/groups/" + std::to_string(id);
  EXPECT_EQ(AuditDetail("group.create"),
            absl::StrCat(R"({"members":[)", ann.id, ",", bob.id, "]}"));

  EXPECT_EQ(Post("/api/admin/groups", {{"name", "SALES"}}, {.cookie = admin_}).Code(), "KS3-1011");
  Reply blank = Post("/api/admin/groups", {{"name", " "}}, {.cookie = admin_});
  EXPECT_EQ(Detail(blank), "a group name is required");
  // As with users, the group is made before its members are set: the reply is a refusal, but "ops"
  // exists from now on, and the checks below count on it.
  Reply stranger =
      Post("/api/admin/groups", {{"name", "ops"}, {"members", {999}}}, {.cookie = admin_});
  EXPECT_EQ(stranger.Code(), "KS3-1009");
  EXPECT_EQ(Detail(stranger), "user 999: not found");

  // Without "members" the members stay; an empty list empties.
  Reply renamed = Put(path, {{"name", "Sales EU"}}, admin_);
  ASSERT_EQ(renamed.status, 200) << renamed.body;
  EXPECT_EQ(renamed.Json()["group"]["members"].size(), 2u);
  Reply emptied = Put(path, {{"name", "Sales EU"}, {"members", nlohmann::json::array()}}, admin_);
  EXPECT_EQ(emptied.Json()["group"]["members"], nlohmann::json::array());
  // Collides with the "ops" left by the refused request above.
  EXPECT_EQ(Put(path, {{"name", "ops"}}, admin_).Code(), "KS3-1011");
  EXPECT_EQ(Put("/api/admin/groups/999", {{"name", "x"}}, admin_).Code(), "KS3-1012");

  Reply list = Send("GET", "/api/admin/groups", {}, {.cookie = admin_});
  // "Sales EU" and "ops".
  EXPECT_EQ(list.Json()["groups"].size(), 2u);
  ASSERT_EQ(Delete(path, admin_).status, 200);
  // The audit names the group as it was called when it was removed, not as it was created.
  EXPECT_EQ(QueryText("SELECT target FROM audit WHERE action = 'group.delete'"), "Sales EU");
  EXPECT_EQ(Delete(path, admin_).Code(), "KS3-1012");
}

}  // namespace
}  // namespace ks::api
