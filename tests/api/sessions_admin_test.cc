// The administrators' sessions routes: the list with the lifetime in force, setting and
// resetting the lifetime, and ending one session, a user's sessions or every other one.
#include <gtest/gtest.h>

#include "api/api_fixture.h"
#include "store/random.h"
#include "store/sessions.h"

namespace ks::api {
namespace {

using testing::Reply;

// Each test begins with one live session, that of boss. The expected session counts below include
// it.
class SessionsAdminTest : public testing::ApiTest {
 protected:
  SessionsAdminTest() {
    AddReadyUser("boss", "admin");
    admin_ = SignIn("boss");
  }

  Reply List() { return Send("GET", "/api/admin/sessions", {}, {.cookie = admin_}); }
  Reply SetHours(const nlohmann::json& body) {
    return Send("PUT", "/api/admin/sessions/hours", body.dump(),
                {.headers = {{"X-KS", "1"}}, .cookie = admin_});
  }
  // Target and detail are joined by a space, so an entry with an empty target starts with one.
  // That is why some expected texts below begin with a blank.
  std::string LastAudit(std::string_view action) {
    return QueryText(
        "SELECT target || ' ' || detail FROM audit WHERE action = ? ORDER BY id DESC LIMIT 1",
        action);
  }
  // The session's lifetime as stored, in hours.
  int64_t StoredHours(const std::string& token) {
    std::string created =
        QueryText("SELECT created_at FROM sessions WHERE token_hash = ?", store::HashToken(token));
    std::string expires =
        QueryText("SELECT expires_at FROM sessions WHERE token_hash = ?", store::HashToken(token));
    return absl::ToInt64Hours(*store::ParseStoredTime(expires) - *store::ParseStoredTime(created));
  }

  std::string admin_;
};

TEST_F(SessionsAdminTest, ListsWithTheLifetimeInForce) {
  AddReadyUser("ann");
  SignIn("ann");
  Reply reply = List();
  ASSERT_EQ(reply.status, 200) << reply.body;
  nlohmann::json list = reply.Json();
  EXPECT_EQ(list["hours"], 12);
  EXPECT_EQ(list["default_hours"], 12);
  EXPECT_EQ(list["desktop"], false);
  EXPECT_EQ(list["hours_own"], false);
  ASSERT_EQ(list["sessions"].size(), 2u);
  int current = 0;
  for (const nlohmann::json& session : list["sessions"]) {
    // The id is the hash of the token, the same value that EndOne puts into its path, so the list
    // can name a session without giving away its cookie.
    EXPECT_EQ(session["id"].get<std::string>().size(), 64u);
    if (session["current"] == true) {
      ++current;
      EXPECT_EQ(session["username"], "boss");
    }
  }
  // One session is marked as current, the one whose cookie sent the request.
  EXPECT_EQ(current, 1);
  EXPECT_EQ(reply.body.find(admin_), std::string::npos);  // no token is shown
}

TEST_F(SessionsAdminTest, LifetimeBounds) {
  // The order matters for the last check of the test: 1 is the last value accepted, and the
  // refused ones after it must leave it in place. 720 and 1 are the bounds themselves, 721 and 0
  // the first values outside them.
  const std::vector<std::pair<nlohmann::json, bool>> cases = {
      {720, true}, {1, true}, {0, false}, {721, false}, {-5, false}, {"8", false}, {8.5, false},
  };
  for (const auto& [hours, accepted] : cases) {
    Reply reply = SetHours({{"hours", hours}});
    if (accepted) {
      EXPECT_EQ(reply.status, 200) << hours << " " << reply.body;
      EXPECT_EQ(reply.Json()["hours"], hours);
      continue;
    }
    EXPECT_EQ(reply.Code(), "KS3-5002") << hours;
    // The text "8" and the fraction 8.5 are refused with the same code, but the wording about the
    // range is checked for whole numbers only.
    if (hours.is_number_integer()) {
      EXPECT_EQ(reply.Json()["error"]["detail"], "between 1 hour and 720 hours (30 days)");
      EXPECT_EQ(reply.Json()["error"]["extra"]["field"], "hours") << reply.body;
    }
  }
  EXPECT_EQ(store().Setting("session.hours", ""), "1");
}

TEST_F(SessionsAdminTest, NewLifetimeAppliesToNewSessionsOnly) {
  AddReadyUser("ann");
  const std::string before = SignIn("ann");
  Reply set = SetHours({{"hours", 8}});
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(set.Json()["hours"], 8);
  EXPECT_EQ(set.Json()["default_hours"], 12);
  EXPECT_EQ(set.Json()["hours_own"], true);
  EXPECT_EQ(LastAudit("security.session_hours"), R"( {"hours":8})");
  EXPECT_EQ(QueryText("SELECT updated_by FROM settings WHERE key = 'session.hours'"), "boss");

  Reply login = Post("/api/auth/login", {{"username", "ann"}, {"password", "password-1"}});
  ASSERT_EQ(login.status, 200) << login.body;
  // The lifetime is set when a session is created: the new login gets 8 hours, while the session
  // opened before the change keeps its 12.
  EXPECT_EQ(StoredHours(login.SessionCookie()), 8);
  // The cookie must run out together with the stored session: 8 hours times 3600 seconds is 28800.
  EXPECT_NE(login.Header("Set-Cookie").find("Max-Age=28800"), std::string::npos);
  EXPECT_EQ(StoredHours(before), 12);

  Reply reset = Send("DELETE", "/api/admin/sessions/hours", {},
                     {.headers = {{"X-KS", "1"}}, .cookie = admin_});
  ASSERT_EQ(reset.status, 200) << reset.body;
  EXPECT_EQ(reset.Json()["hours"], 12);
  EXPECT_EQ(reset.Json()["hours_own"], false);
  // After a reset there is no number to record, so the audit entry names the place the lifetime
  // now comes from.
  EXPECT_EQ(LastAudit("security.session_hours"), R"( {"hours":"settings file"})");
  // Resetting with no stored row is no error.
  EXPECT_EQ(Send("DELETE", "/api/admin/sessions/hours", {},
                 {.headers = {{"X-KS", "1"}}, .cookie = admin_})
                .status,
            200);
}

TEST_F(SessionsAdminTest, UnreadableStoredLifetimeLeavesTheDefault) {
  // Written straight to the store, past the bounds that the route checks. "0" and "721" lie just
  // outside the range and "soon" is no number.
  for (const std::string stored : {"0", "soon", "721"}) {
    store().SetSetting("session.hours", stored, "system");
    nlohmann::json list = List().Json();
    EXPECT_EQ(list["hours"], 12) << stored;
    // hours_own tells that a value is stored, not that it is usable, so it stays true although the
    // default of 12 is in force.
    EXPECT_EQ(list["hours_own"], true) << stored;
  }
}

TEST_F(SessionsAdminTest, EndOne) {
  AddReadyUser("ann");
  const std::string anns = SignIn("ann");
  const std::string id = store::HashToken(anns);
  const std::string path = "/api/admin/sessions/" + id + "/end";
  Reply ended = Post(path, nullptr, {.cookie = admin_});
  ASSERT_EQ(ended.status, 200) << ended.body;
  // The reply is the list after the change, so just the administrator's session is left.
  EXPECT_EQ(ended.Json()["sessions"].size(), 1u);
  // Ending takes effect at the next request: the old cookie no longer signs ann in.
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = anns}).Code(), "KS3-1001");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM audit WHERE action = 'security.end_session'"), 1);

  // The row is gone after the first call, so the same id now answers 404 and not a second success.
  Reply again = Post(path, nullptr, {.cookie = admin_});
  EXPECT_EQ(again.Code(), "KS3-5004");
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.Json()["error"]["detail"], "that session has already ended");
}

TEST_F(SessionsAdminTest, EndUserKeepsTheCallersOwn) {
  AddReadyUser("ann");
  const std::string anns = SignIn("ann");
  const std::string second_own = SignIn("boss");

  // The name is matched regardless of case, and the audit entry keeps it as it was typed.
  Reply reply = Post("/api/admin/sessions/end-user", {{"username", "BOSS"}}, {.cookie = admin_});
  ASSERT_EQ(reply.status, 200) << reply.body;
  // Boss has two sessions here, but the one that sent the request is spared and not counted, so
  // one is ended. Without that exception administrators would sign themselves out.
  EXPECT_EQ(LastAudit("security.end_user_sessions"), R"(BOSS {"ended":1})");
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = second_own}).Code(), "KS3-1001");
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = admin_}).status, 200);

  Reply ann_ended = Post("/api/admin/sessions/end-user", {{"username", "ann"}}, {.cookie = admin_});
  EXPECT_EQ(ann_ended.Json()["sessions"].size(), 1u);
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = anns}).Code(), "KS3-1001");
  // An unknown name ends nothing and is no error.
  EXPECT_EQ(
      Post("/api/admin/sessions/end-user", {{"username", "nobody"}}, {.cookie = admin_}).status,
      200);
  // A call that ended nothing still leaves an audit entry, with a count of 0.
  EXPECT_EQ(LastAudit("security.end_user_sessions"), R"(nobody {"ended":0})");
  // A body without the username key is refused, unlike an unknown name.
  EXPECT_EQ(Post("/api/admin/sessions/end-user", {{"user", "ann"}}, {.cookie = admin_}).Code(),
            "KS3-5002");
}

TEST_F(SessionsAdminTest, EndOthers) {
  Reply alone = Post("/api/admin/sessions/end-others", nullptr, {.cookie = admin_});
  ASSERT_EQ(alone.status, 200) << alone.body;
  // The caller's own session does not count as another one, so with nobody else signed in the
  // count is 0 and the list keeps one entry.
  EXPECT_EQ(LastAudit("security.end_sessions"), R"( {"ended":0})");
  ASSERT_EQ(alone.Json()["sessions"].size(), 1u);
  EXPECT_EQ(alone.Json()["sessions"][0]["current"], true);

  AddReadyUser("ann");
  const std::string anns = SignIn("ann");
  SignIn("boss");
  Reply reply = Post("/api/admin/sessions/end-others", nullptr, {.cookie = admin_});
  // The two are ann's session and the second one of boss: the caller is spared as a session, not
  // as a user.
  EXPECT_EQ(LastAudit("security.end_sessions"), R"( {"ended":2})");
  EXPECT_EQ(reply.Json()["sessions"].size(), 1u);
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = anns}).Code(), "KS3-1001");
}

}  // namespace
}  // namespace ks::api
