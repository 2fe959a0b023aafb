// Sign-in with a password, the throttle, sessions and cookies, the password change, sign-out,
// the one-time link and the safe next path.
#include "api/signin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/api_fixture.h"
#include "auth/signin_state.h"
#include "store/sessions.h"
#include "store/users.h"

namespace ks::api {
namespace {

using testing::ApiTest;
using testing::Reply;

class SignInTest : public ApiTest {
 protected:
  // The peer is the address the throttle counts against. Calls that leave it out share one
  // address, so their failures add up.
  Reply Login(std::string name, std::string password, std::string peer = "192.0.2.10") {
    return Post("/api/auth/login", {{"username", name}, {"password", password}}, {.peer = peer});
  }
  // Counts entries for the action across all users.
  int64_t Audits(std::string_view action) {
    return QueryInt("SELECT count(*) FROM audit WHERE action = ?", std::string(action));
  }
};

TEST_F(SignInTest, SuccessSetsTheCookieAndStampsTheSignIn) {
  AddReadyUser("ann");
  // The name is matched without regard to case or the trailing space, and the reply gives it as
  // stored.
  Reply reply = Login("ANN ", "password-1");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.Json()["username"], "ann");
  EXPECT_FALSE(reply.Json()["last_login_at"].is_null());
  std::string cookie = reply.Header("Set-Cookie");
  EXPECT_TRUE(cookie.starts_with("ks3_session=")) << cookie;
  // 43200 seconds is twelve hours.
  for (std::string part : {"Path=/", "Max-Age=43200", "HttpOnly", "SameSite=Strict"}) {
    EXPECT_NE(cookie.find(part), std::string::npos) << part;
  }
  // Under this fixture's settings the cookie is not marked Secure.
  EXPECT_EQ(cookie.find("Secure"), std::string::npos);
  EXPECT_EQ(Audits("login"), 1);
}

TEST_F(SignInTest, EveryKindOfWrongLoginLooksTheSame) {
  // This account is disabled but is tried with its right password, so the refusal comes from its
  // state alone.
  store::User off = AddReadyUser("off");
  store::UpdateUser(store(), off.id, {.role = "user", .disabled = true});
  AddReadyUser("ann");
  std::string first_body;
  // Wrong password, unknown name and disabled account. Three attempts stay below the five failures
  // that make an address be refused with another code.
  for (auto [name, password] :
       {std::pair{"ann", "wrong-password"}, {"nobody", "password-1"}, {"off", "password-1"}}) {
    Reply reply = Login(name, password, "192.0.2.20");
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.Code(), "KS3-1002");
    // A detail text would tell the three causes apart, so there must be none. The audit still
    // records each attempt, the unknown name included.
    EXPECT_FALSE(reply.Json()["error"].contains("detail"));
  }
  EXPECT_EQ(Audits("login.failed"), 3);
}

TEST_F(SignInTest, TheSixthAttemptFromOneAddressIsRefusedEvenWithTheRightPassword) {
  AddReadyUser("ann");
  // Five failures use up the address's allowance, and the next attempt is refused whatever its
  // password. They are too few to lock the account, so another address still gets in.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Login("ann", "wrong-password").Code(), "KS3-1002");
  EXPECT_EQ(Login("ann", "password-1").Code(), "KS3-1008");
  EXPECT_EQ(Login("ann", "password-1", "192.0.2.99").status, 200);  // another address
  // The clock is the test's own, so the fifteen minutes pass at once.
  clock_.Advance(absl::Minutes(15));
  EXPECT_EQ(Login("ann", "password-1").status, 200);
}

TEST_F(SignInTest, ASuccessClearsTheCounts) {
  AddReadyUser("ann");
  for (int i = 0; i < 4; ++i) Login("ann", "wrong-password");
  EXPECT_EQ(Login("ann", "password-1").status, 200);
  // Without the reset, the four earlier failures and the first of these would make five, and the
  // last sign-in would be refused.
  for (int i = 0; i < 4; ++i) Login("ann", "wrong-password");
  EXPECT_EQ(Login("ann", "password-1").status, 200);
}

TEST_F(SignInTest, AnAccountLocksAfterTenFailuresFromAnywhere) {
  AddReadyUser("ann");
  // Each failure has its own address, so no address comes near its limit and only the account's
  // count reaches ten.
  for (int i = 0; i < 10; ++i) Login("ann", "wrong-password", "198.51.100." + std::to_string(i));
  Reply reply = Login("ann", "password-1", "203.0.113.50");
  EXPECT_EQ(reply.Code(), "KS3-1008");
  EXPECT_EQ(Audits("login.locked"), 1);
  // The locked attempt counted against its address.
  for (int i = 0; i < 4; ++i) Login("bob", "x", "203.0.113.50");
  // The refused attempt on ann and four failures for bob make five for this address, so its next
  // attempt is refused. It makes no difference that bob has no account.
  EXPECT_EQ(Login("bob", "x", "203.0.113.50").Code(), "KS3-1008");
}

TEST_F(SignInTest, SignInReplacesThePresentedSession) {
  AddReadyUser("ann");
  std::string first = SignIn("ann");
  // Sends the old session's cookie along with the sign-in. That session ends and only the new one
  // is accepted.
  Reply again =
      Post("/api/auth/login", {{"username", "ann"}, {"password", "password-1"}}, {.cookie = first});
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = first}).Code(), "KS3-1001");
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = again.SessionCookie()}).status, 200);
}

TEST_F(SignInTest, PasswordChange) {
  AddReadyUser("ann");
  std::string here = SignIn("ann");
  // A second session of the same user, used to see when a password change reaches other sessions.
  std::string elsewhere = SignIn("ann", "password-1", "192.0.2.30");

  // The new password has nine characters, one short of the minimum, and the current one is right,
  // so only the length can be at fault.
  Reply short_one = Post("/api/auth/password", {{"current", "password-1"}, {"new", "123456789"}},
                         {.cookie = here});
  EXPECT_EQ(short_one.Code(), "KS3-1005");
  EXPECT_EQ(short_one.Json()["error"]["detail"], "the password must be at least 10 characters");
  Reply wrong = Post("/api/auth/password", {{"current", "nope"}, {"new", "new-password-2"}},
                     {.cookie = here});
  EXPECT_EQ(wrong.Code(), "KS3-1002");
  EXPECT_EQ(wrong.Json()["error"]["detail"], "the current password is wrong");
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = elsewhere}).status, 200);  // nothing changed

  Reply ok = Post("/api/auth/password", {{"current", "password-1"}, {"new", "new-password-2"}},
                  {.cookie = here});
  ASSERT_EQ(ok.status, 200) << ok.body;
  // A successful change ends the user's other session and hands the caller a new cookie, which has
  // to be used from here on.
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = elsewhere}).Code(), "KS3-1001");
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = ok.SessionCookie()}).status, 200);
  EXPECT_EQ(
      QueryInt("SELECT count(*) FROM audit WHERE action = 'password.change' AND target = 'ann'"),
      1);
}

TEST_F(SignInTest, WrongCurrentPasswordsCountAsFailedSignIns) {
  AddReadyUser("ann");
  const std::string peer = "192.0.2.10";
  // Both sessions are opened before any guess: a successful sign-in clears the counts, and once
  // the limit is reached this address cannot sign in at all.
  const std::string spare = SignIn("ann", "password-1", peer);
  const std::string guessing = SignIn("ann", "password-1", peer);
  auto change = [&](const std::string& session, std::string current) {
    return Post("/api/auth/password", {{"current", current}, {"new", "new-password-2"}},
                {.cookie = session, .peer = peer});
  };
  auto me = [&](const std::string& session) {
    return Send("GET", "/api/me", {}, {.cookie = session, .peer = peer});
  };
  // Starting at 1 makes this one failure fewer than the limit, and the session stays usable after
  // each of them.
  for (size_t i = 1; i < auth::Throttle::kAddressLimit; ++i) {
    EXPECT_EQ(change(guessing, "guess").Code(), "KS3-1002") << i;
    EXPECT_EQ(me(guessing).status, 200) << i;
  }
  // This failure reaches the limit. It is answered like the others, as a wrong password, but it
  // also clears the cookie and ends the session.
  Reply last = change(guessing, "guess");
  EXPECT_EQ(last.Code(), "KS3-1002");
  EXPECT_EQ(last.Json()["error"]["detail"], "the current password is wrong");
  EXPECT_NE(last.Header("Set-Cookie").find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(me(guessing).Code(), "KS3-1001");

  // The count is sign-in's: the address may not sign in, and another session from it cannot
  // go on guessing, not even with the right password.
  EXPECT_EQ(Login("ann", "password-1", peer).Code(), "KS3-1008");
  // The spare session made no guesses itself, yet its first password change from this address is
  // refused and ends it as well.
  EXPECT_EQ(change(spare, "password-1").Code(), "KS3-1008");
  EXPECT_EQ(me(spare).Code(), "KS3-1001");
}

TEST_F(SignInTest, TheFirstPasswordFileGoesOnlyWithItsOwnPassword) {
  // An output stream does not create missing directories, so without this the file would never be
  // written.
  std::filesystem::create_directories(settings_.data_dir);
  const std::string file = settings_.FirstAdminPasswordFile();
  // The file is removed when its content, spaces and line break aside, equals the password being
  // replaced. Each pass has its own user, because the first pass changes that user's password.
  for (auto [content, removed] : {std::pair{"something-else\n", false}, {"  password-1\n", true}}) {
    AddReadyUser(removed ? "second" : "first");
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the request runs.
    std::ofstream(file) << content;
    std::string token = SignIn(removed ? "second" : "first");
    Reply reply = Post("/api/auth/password", {{"current", "password-1"}, {"new", "new-password-2"}},
                       {.cookie = token});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(!std::filesystem::exists(file), removed) << content;
  }
}

TEST_F(SignInTest, LogoutClearsTheCookie) {
  AddReadyUser("ann");
  std::string token = SignIn("ann");
  Reply reply = Post("/api/auth/logout", nlohmann::json::object(), {.cookie = token});
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.Header("Set-Cookie").find("ks3_session=; Path=/; Max-Age=0"), std::string::npos);
  // The session is ended on the server too, so sending the old token again does not work.
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = token}).Code(), "KS3-1001");
}

TEST_F(SignInTest, MeDescribesTheUserAndTheWelcome) {
  store::User admin = AddReadyUser("boss", "admin");
  std::string token = SignIn("boss");
  nlohmann::json me = Send("GET", "/api/me", {}, {.cookie = token}).Json();
  EXPECT_EQ(me["edition"], "server");
  EXPECT_EQ(me["version"], "9.9.9-test");
  EXPECT_TRUE(me["welcome"].get<bool>());
  EXPECT_TRUE(me["can"]["admin"].get<bool>());
  EXPECT_FALSE(me["legal"]["required"].get<bool>());
  EXPECT_EQ(me["user"]["groups"], nlohmann::json::array());
  // Marking the welcome as done turns it off for the administrator's later requests, using the
  // same session.
  EXPECT_EQ(Post("/api/admin/welcome/done", nlohmann::json::object(), {.cookie = token}).status,
            200);
  EXPECT_FALSE(Send("GET", "/api/me", {}, {.cookie = token}).Json()["welcome"].get<bool>());

  // A power user may see SQL but not activity. The welcome is already done by this point.
  AddReadyUser("power", "power_user");
  nlohmann::json power = Send("GET", "/api/me", {}, {.cookie = SignIn("power")}).Json();
  EXPECT_FALSE(power["welcome"].get<bool>());
  EXPECT_TRUE(power["can"]["see_sql"].get<bool>());
  EXPECT_FALSE(power["can"]["see_activity"].get<bool>());
}

TEST_F(SignInTest, OneTimeLinkWorksOnceFromLoopbackOnly) {
  store::User ann = AddReadyUser("ann");
  struct Case {
    std::string peer;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string location;
  };
  // A remote address is refused, and so is a loopback one whose request carries a forwarding
  // header, even when that header names loopback itself.
  const Case refused[] = {
      {"192.0.2.8", {}, "/signin?link=expired"},
      {"127.0.0.1", {{"X-Forwarded-For", "127.0.0.1"}}, "/signin?link=expired"},
      {"127.0.0.1", {{"Forwarded", "for=127.0.0.1"}}, "/signin?link=expired"},
  };
  // One code serves all the refused attempts and still works afterwards, so a refusal does not use
  // it up.
  std::string code = codes_.New(ann.id);
  for (const Case& c : refused) {
    Reply reply =
        Send("GET", "/api/auth/link?code=" + code, {}, {.headers = c.headers, .peer = c.peer});
    EXPECT_EQ(reply.status, 303);
    EXPECT_EQ(reply.Header("Location"), c.location);
  }
  // The %23 is an encoded "#", decoded before the redirect; a bare "#" would start the link's own
  // fragment. The same code fails on its second use below.
  Reply ok = Send("GET", "/api/auth/link?code=" + code + "&next=/boards/7%23old");
  EXPECT_EQ(ok.status, 303);
  EXPECT_EQ(ok.Header("Location"), "/boards/7#old");
  EXPECT_EQ(ok.Header("Cache-Control"), "no-store");
  EXPECT_FALSE(ok.SessionCookie().empty());
  EXPECT_EQ(Send("GET", "/api/auth/link?code=" + code).Header("Location"), "/signin?link=expired");
  std::string late = codes_.New(ann.id);
  // One second past two minutes is too late, even for a code that was never used.
  clock_.Advance(absl::Minutes(2) + absl::Seconds(1));
  EXPECT_EQ(Send("GET", "/api/auth/link?code=" + late).Header("Location"), "/signin?link=expired");
}

TEST(SafeNext, KeepsOnlyPathsOnThisSite) {
  // Anything refused becomes "/". Escapes are decoded before the check, so "/%2F/elsewhere" counts
  // as starting with two slashes, which a browser reads as another host; browsers also treat a
  // backslash as a slash. "%zz" is not a valid escape. The longest path kept is 2048 characters,
  // the slash and 2047 letters, and one more is refused.
  const std::pair<std::string, std::string> cases[] = {
      {"", "/"},
      {"//elsewhere", "/"},
      {"/%2F/elsewhere", "/"},
      {"/a b", "/"},
      {"boards", "/"},
      {"/" + std::string(2048, 'a'), "/"},
      {"https://evil.example/", "/"},
      {"/\\evil", "/"},
      {"/%zz", "/"},
      {"/boards?id=3#x", "/boards?id=3#x"},
      {"/", "/"},
      {"/" + std::string(2047, 'a'), "/" + std::string(2047, 'a')},
  };
  for (const auto& [next, want] : cases) EXPECT_EQ(SafeNext(next), want) << next;
}

}  // namespace
}  // namespace ks::api
