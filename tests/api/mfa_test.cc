// Two-step sign-in through the API: enrolment, the second step with a time-based or recovery
// code, replays, the step's tries, turning off and the administrator's reset.
#include "store/mfa.h"

#include <gtest/gtest.h>

#include <regex>

#include "api/api_fixture.h"
#include "auth/totp.h"
#include "store/sessions.h"

namespace ks::api {
namespace {

using testing::Reply;

// Drives two-step sign-in through the HTTP API with helpers that build on each other. Enrol turns
// the second factor on for a signed-in token, Step passes the password and gets back a step value
// in place of a session, and Second spends that value together with a code. Codes are computed
// from the fixture's clock_, so a test gets a fresh one by advancing the clock rather than by
// waiting. Enrolling uses up the current code, which decides where a test has to advance before it
// signs in.
class MfaTest : public testing::ApiTest {
 protected:
  // Turns two-step sign-in on for `token`'s user; returns the secret and the recovery codes.
  std::pair<std::string, std::vector<std::string>> Enrol(const std::string& token) {
    // Setup hands out a secret but does not switch the factor on; that takes a code computed from
    // it, sent to enable below.
    Reply setup = Post("/api/me/mfa/setup", {{"password", "password-1"}}, {.cookie = token});
    EXPECT_EQ(setup.status, 200) << setup.body;
    std::string secret = setup.Json()["secret"];
    // The secret arrives with blanks in it, so they are taken out before Code computes from it.
    secret.erase(std::remove(secret.begin(), secret.end(), ' '), secret.end());
    // This spends the code of the current time step: a caller that sends Code(secret) again
    // without moving the clock is refused.
    Reply on = Post("/api/me/mfa/enable", {{"code", Code(secret)}}, {.cookie = token});
    EXPECT_EQ(on.status, 200) << on.body;
    return {secret, on.Json()["recovery_codes"].get<std::vector<std::string>>()};
  }
  // With steps_ahead at 1 this gives the code of the following 30-second step, as a phone whose
  // clock runs fast would show it.
  std::string Code(const std::string& secret, int steps_ahead = 0) {
    return auth::TotpCode(secret, auth::TotpStep(clock_.Now()) + steps_ahead);
  }
  // Signs in with the password again on each call, so each call asks for a step of its own. The
  // empty cookie shows that the password alone opens no session.
  std::string Step(std::string peer = "192.0.2.40") {
    Reply reply =
        Post("/api/auth/login", {{"username", "ann"}, {"password", "password-1"}}, {.peer = peer});
    EXPECT_TRUE(reply.Json().value("mfa_required", false)) << reply.body;
    EXPECT_EQ(reply.SessionCookie(), "");
    return reply.Json().value("step", "");
  }
  Reply Second(const std::string& step, const std::string& code, std::string peer = "192.0.2.40") {
    return Post("/api/auth/mfa", {{"step", step}, {"code", code}}, {.peer = peer});
  }
};

// If enrolment happens in time step N, the code of N is refused, N+1 works once and is then
// refused as a replay, N+3 is too far ahead, and N+2 is accepted because it is one step ahead and
// still unused.
TEST_F(MfaTest, EnrolThenSignInWithCodesOnce) {
  AddReadyUser("ann");
  auto [secret, recovery] = Enrol(SignIn("ann"));
  ASSERT_EQ(recovery.size(), 10u);
  for (const std::string& code : recovery)
    EXPECT_TRUE(std::regex_match(code, std::regex("[a-z2-9]{4}-[a-z2-9]{4}")));

  // The enrolment code is spent; the next step's code works once, typed with a blank.
  EXPECT_EQ(Second(Step(), Code(secret)).Code(), "KS3-1017");
  // Thirty seconds is one whole step, so the code changes wherever in its step the clock stood.
  clock_.Advance(absl::Seconds(30));
  std::string code = Code(secret);
  Reply ok = Second(Step(), code.substr(0, 3) + " " + code.substr(3));
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.Json()["next"], "/");
  EXPECT_FALSE(ok.SessionCookie().empty());
  EXPECT_EQ(Second(Step(), code).Code(), "KS3-1017");  // replay within its 90 seconds

  // A code two steps ahead is not accepted; one step ahead is.
  EXPECT_EQ(Second(Step(), Code(secret, 2)).Code(), "KS3-1017");
  EXPECT_EQ(Second(Step(), Code(secret, 1)).status, 200);
}

// A recovery code is matched by its letters and digits, not by the way it is typed: case, blanks
// and the hyphen make no difference.
TEST_F(MfaTest, RecoveryCodesWorkInAnyCaseOnce) {
  AddReadyUser("ann");
  std::string token = SignIn("ann");
  auto [secret, recovery] = Enrol(token);
  std::string typed = recovery[3];
  // Index 4 is the hyphen: "abcd-efgh" becomes "abcdefgh", and is sent below as " AB CDEFGH".
  typed.erase(4, 1);
  // The inner cast matters because toupper is undefined for a negative char value.
  for (char& c : typed) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  Reply ok = Second(Step(), " " + typed.substr(0, 2) + " " + typed.substr(2));
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(QueryText("SELECT detail FROM audit WHERE action = 'login' ORDER BY id DESC LIMIT 1"),
            "{\"mfa\":\"recovery\"}");
  EXPECT_EQ(QueryInt("SELECT count(*) FROM audit WHERE action = 'mfa.recovery_used'"), 1);
  EXPECT_EQ(Send("GET", "/api/me/mfa", {}, {.cookie = ok.SessionCookie()}).Json()["recovery_left"],
            9);
  // The code is sent here as it was issued, unlike the first time, so what was spent is the code
  // itself and not one spelling of it.
  EXPECT_EQ(Second(Step(), recovery[3]).Code(), "KS3-1017");
}

TEST_F(MfaTest, FiveWrongCodesEndTheStep) {
  AddReadyUser("ann");
  auto [secret, recovery] = Enrol(SignIn("ann"));
  // Moves past the code spent by enrolment, so that Code(secret) is good further down and its
  // refusal can come from the ended step alone.
  clock_.Advance(absl::Seconds(30));
  std::string step = Step("192.0.2.41");
  // The wrong codes come from five addresses, .42 to .46, because five failures from one address
  // would bring in the address limit and its KS3-1008.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Second(step, "000000", "192.0.2.4" + std::to_string(2 + i)).Code(), "KS3-1017");
  EXPECT_EQ(Second(step, Code(secret), "192.0.2.49").Code(), "KS3-1018");
  // The step is taken before the clock moves and the code is computed after it, so the code is
  // current and the step is what has run out.
  std::string late = Step("192.0.2.50");
  clock_.Advance(absl::Minutes(5) + absl::Seconds(1));
  EXPECT_EQ(Second(late, Code(secret), "192.0.2.50").Code(), "KS3-1018");
}

TEST_F(MfaTest, FailedSecondStepsCountAgainstTheAddress) {
  AddReadyUser("ann");
  auto [secret, recovery] = Enrol(SignIn("ann"));
  // A new step for each wrong code keeps every step at one failed try, while the five failures
  // gather on .61. The passwords are sent from .60 and do not mix into that count.
  for (int i = 0; i < 5; ++i) Second(Step("192.0.2.60"), "000000", "192.0.2.61");
  // "whatever" was never issued as a step, yet the answer is the address limit and not KS3-1018,
  // so the limit is applied ahead of the step.
  EXPECT_EQ(Second("whatever", "000000", "192.0.2.61").Code(), "KS3-1008");
}

TEST_F(MfaTest, SetupTwiceKeepsOnlyTheLatestSecret) {
  AddReadyUser("ann");
  std::string token = SignIn("ann");
  std::string first =
      Post("/api/me/mfa/setup", {{"password", "password-1"}}, {.cookie = token}).Json()["secret"];
  Reply second = Post("/api/me/mfa/setup", {{"password", "password-1"}}, {.cookie = token});
  std::string latest = second.Json()["secret"];
  EXPECT_NE(first, latest);
  EXPECT_TRUE(second.Json()["qr"].get<std::string>().starts_with("data:image/png;base64,"));
  first.erase(std::remove(first.begin(), first.end(), ' '), first.end());
  latest.erase(std::remove(latest.begin(), latest.end(), ' '), latest.end());
  // The second setup replaced the first secret, so a correct code of the first one is refused like
  // a wrong one.
  EXPECT_EQ(Post("/api/me/mfa/enable", {{"code", Code(first)}}, {.cookie = token}).Code(),
            "KS3-1017");
  EXPECT_EQ(Post("/api/me/mfa/enable", {{"code", Code(latest)}}, {.cookie = token}).status, 200);
  // Enabling used up the pending secret, so a repeat finds nothing to confirm and says so instead
  // of calling the code wrong.
  Reply again = Post("/api/me/mfa/enable", {{"code", Code(latest)}}, {.cookie = token});
  EXPECT_EQ(again.Json()["error"]["detail"], "start with Turn on: there is no new code to check");
  EXPECT_EQ(Post("/api/me/mfa/setup", {{"password", "password-1"}}, {.cookie = token})
                .Json()["error"]["detail"],
            "two-step sign-in is already on: turn it off first to use a new phone");
}

TEST_F(MfaTest, TurningOffNeedsThePasswordAndACode) {
  AddReadyUser("ann");
  std::string token = SignIn("ann");
  EXPECT_EQ(
      Post("/api/me/mfa/disable", {{"password", "password-1"}, {"code", "1"}}, {.cookie = token})
          .Json()["error"]["detail"],
      "two-step sign-in is not on");
  auto [secret, recovery] = Enrol(token);
  // The wrong password is refused without spending recovery[0]: the same code is accepted in the
  // next request.
  EXPECT_EQ(
      Post("/api/me/mfa/disable", {{"password", "wrong"}, {"code", recovery[0]}}, {.cookie = token})
          .Code(),
      "KS3-1002");
  Reply off = Post("/api/me/mfa/disable", {{"password", "password-1"}, {"code", recovery[0]}},
                   {.cookie = token});
  ASSERT_EQ(off.status, 200) << off.body;
  EXPECT_FALSE(off.Json()["enabled"].get<bool>());
  EXPECT_EQ(off.Json()["recovery_left"], 0);
  EXPECT_FALSE(Post("/api/auth/login", {{"username", "ann"}, {"password", "password-1"}})
                   .Json()
                   .contains("mfa_required"));
}

TEST_F(MfaTest, AdministratorResetEndsTheUsersSessions) {
  AddReadyUser("boss", "admin");
  store::User ann = AddReadyUser("ann");
  // This session is opened before enrolment and is still ended by the reset further down.
  std::string ann_token = SignIn("ann");
  Enrol(ann_token);
  std::string boss = SignIn("boss");
  // An id of 0 is refused as malformed, while 999 is well formed but belongs to no user, hence the
  // two different answers.
  EXPECT_EQ(Post("/api/admin/users/0/mfa/reset", nlohmann::json::object(), {.cookie = boss})
                .Json()["error"]["detail"],
            "bad id");
  EXPECT_EQ(
      Post("/api/admin/users/999/mfa/reset", nlohmann::json::object(), {.cookie = boss}).Code(),
      "KS3-1009");
  Reply reset = Post("/api/admin/users/" + std::to_string(ann.id) + "/mfa/reset",
                     nlohmann::json::object(), {.cookie = boss});
  ASSERT_EQ(reset.status, 200) << reset.body;
  EXPECT_FALSE(store::MfaOf(store(), ann.id).enabled);
  // A session that was opened with the reset factor does not outlive it.
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = ann_token}).Code(), "KS3-1001");
  // The administrator who did the reset stays signed in; the reset ends the sessions of its
  // target.
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = boss}).status, 200);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM audit WHERE action = 'mfa.reset' AND actor = 'boss'"),
            1);
}

}  // namespace
}  // namespace ks::api
