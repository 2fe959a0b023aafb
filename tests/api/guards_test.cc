// The route table and the guards every signed-in route passes: session, terms, password
// change, role, the desktop's refusal of team features, the drain and the hourly limits.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "activity/recorder.h"
#include "api/api_fixture.h"
#include "api/routes.h"
#include "llm/observer.h"
#include "packs/packs.h"
#include "store/ai_calls.h"
#include "store/sessions.h"
#include "store/users.h"

namespace ks::api {
namespace {

using testing::ApiTest;
using testing::Reply;

// Checks the route table and the guards in front of it, partly by sending requests to the
// fixture's server and partly by calling SameOrigin, DesktopPageOnly and the limiters directly.
// Most tests add a user, get a token from SignIn or straight from store::NewSession, and compare
// the reply's code with the one the first refusing guard should give. A request can break several
// rules at once, so the expected codes also fix the order of the guards. Desktop tests call
// Rebuild first and then bind the token to a tab key through tabs_. Tests of time advance a clock
// by hand instead of waiting.
TEST(RouteTable, RouteSetsHoldTheirMembers) {
  std::map<uint32_t, std::set<std::string>> members;
  std::set<std::string> keys;
  for (const Route& route : Routes()) {
    // insert reports false for a key it already holds, so two table entries with the same key fail
    // here by name.
    EXPECT_TRUE(keys.insert(route.Key()).second) << "twice: " << route.Key();
    for (uint32_t flag : {kWork, kServerOnly, kBeforeTerms, kWhilePassword}) {
      // A route with several flags lands in several sets: GET /api/me is expected under both
      // kBeforeTerms and kWhilePassword.
      if (route.flags & flag) members[flag].insert(route.Key());
    }
    // No public route belongs to a set: public routes are never counted or refused.
    if (route.role.empty()) {
      EXPECT_EQ(route.flags, kNoFlags) << route.Key();
    }
  }
  // The size is exact, so a route that gains or loses kWork fails here until the number is changed
  // on purpose.
  EXPECT_EQ(members[kWork].size(), 23u);
  // Publishing and marking verified can run a model check for up to 20 minutes, and a check of
  // every expert answer runs a query per view and answer: a drain waits for them.
  for (const char* key : {"POST /api/admin/review/{id}/publish", "POST /api/admin/verified",
                          "POST /api/admin/expert/check"}) {
    EXPECT_TRUE(members[kWork].contains(key)) << key;
  }
  EXPECT_EQ(members[kServerOnly].size(), 22u);
  // POST /api/auth/password is left out: a person who owes both steps accepts the terms first and
  // changes the password after.
  EXPECT_EQ(members[kBeforeTerms],
            (std::set<std::string>{"GET /api/me", "POST /api/legal/accept", "POST /api/auth/logout",
                                   "GET /api/notice"}));
  // This is the set above plus the password route. Accepting the terms has to stay in it:
  // otherwise a person who owes both steps would be stuck, with the terms blocking the password
  // change and the password blocking the acceptance.
  EXPECT_EQ(members[kWhilePassword],
            (std::set<std::string>{"POST /api/auth/logout", "POST /api/auth/password",
                                   "GET /api/me", "GET /api/notice", "POST /api/legal/accept"}));
}

TEST_F(ApiTest, SignInCheckRefusesInOrder) {
  store::User fresh = AddUser("fresh");  // terms not accepted
  store::User must = AddReadyUser("must");
  // The terms are already accepted for this user, so the pending password change is the one thing
  // left to refuse.
  store::ForcePasswordChange(store(), must.id);
  store::User power = AddReadyUser("power", "power_user");
  store::User auditor = AddReadyUser("auditor");
  // The role stays "user"; audit_access alone opens the activity list, and the last row shows that
  // it does not open a reveal.
  store::UpdateUser(store(), auditor.id, {.role = "user", .audit_access = true});
  auto token_of = [&](const store::User& user) {
    return store::NewSession(store(), user.id, absl::Hours(1), "127.0.0.1", "test");
  };
  struct Case {
    std::string label;
    std::string token;
    std::string method;
    std::string path;
    std::string code;  // "" when the guards let it through
  };
  // The same token gives different results by route. For example, fresh gets KS3-1019 on POST
  // /api/auth/password, because that route is exempt from the password guard but not from the
  // terms guard, and passes on GET /api/me, which is exempt from both.
  const Case cases[] = {
      {"no cookie", "", "GET", "/api/me", "KS3-1001"},
      {"unknown session", std::string(64, 'f'), "GET", "/api/me", "KS3-1001"},
      {"terms first", token_of(fresh), "GET", "/api/my/corrections", "KS3-1019"},
      {"terms before password change", token_of(fresh), "POST", "/api/auth/password", "KS3-1019"},
      {"me before terms", token_of(fresh), "GET", "/api/me", ""},
      {"notice before terms", token_of(fresh), "GET", "/api/notice", ""},
      {"password change pending", token_of(must), "POST", "/api/ask", "KS3-1004"},
      {"me while password pending", token_of(must), "GET", "/api/me", ""},
      {"role too low", token_of(power), "GET", "/api/admin/users", "KS3-1003"},
      {"auditor reads activity", token_of(auditor), "GET", "/api/activity/questions", ""},
      {"auditor cannot reveal", token_of(auditor), "GET", "/api/activity/flags/1/reveal",
       "KS3-1003"},
  };
  for (const Case& c : cases) {
    testing::SendOptions options{.cookie = c.token};
    // Only requests other than GET carry X-KS; the GET rows that expect 200 show that reading does
    // not need it.
    if (c.method != "GET") options.headers.emplace_back("X-KS", "1");
    Reply reply = Send(c.method, c.path, "{}", options);
    if (c.code.empty()) {
      EXPECT_EQ(reply.status, 200) << c.label << ": " << reply.body;
    } else {
      EXPECT_EQ(reply.Code(), c.code) << c.label << ": " << reply.body;
    }
  }
}

TEST_F(ApiTest, SignedInContextRecordsModelCallsForTheUser) {
  store::User ann = AddReadyUser("ann");
  activity::Recorder recorder(&store(), slog::Logger(), dir_.path() / "activity");
  // The returned context carries both the user's name and the recorder, which is how a model call
  // made deep in a request is charged to the right person.
  const Context ctx = SignedInContext(Context(), ann, &recorder);
  EXPECT_EQ(ctx.user(), "ann");
  llm::Observe(ctx, {.provider = "openai",
                     .model = "m",
                     .host = "api.example.com",
                     .request = R"({"messages":[]})",
                     .status = 200,
                     .started = clock_.Now()});
  // The call started at the clock's present time, so a range of an hour on either side must
  // include it. It is read at once: the recorder has to have stored the row by the time Observe
  // returns.
  std::vector<store::AiCall> calls =
      store::AiCallsRange(store(), clock_.Now() - absl::Hours(1), clock_.Now() + absl::Hours(1));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].username, "ann");
  EXPECT_EQ(calls[0].user_id, ann.id);
  EXPECT_EQ(calls[0].model, "m");

  // Without a recorder the context names the user and leaves model calls to the process's
  // own observer.
  const Context bare = SignedInContext(Context(), ann, nullptr);
  EXPECT_EQ(bare.user(), "ann");
  llm::Observe(bare, {.provider = "openai", .model = "m", .started = clock_.Now()});
  // Still the one row from the first call: the bare context added nothing to the store.
  EXPECT_EQ(
      store::AiCallsRange(store(), clock_.Now() - absl::Hours(1), clock_.Now() + absl::Hours(1))
          .size(),
      1u);
}

TEST_F(ApiTest, AboutNamesTheActiveRegion) {
  Reply about = Send("GET", "/api/about");
  ASSERT_EQ(about.status, 200) << about.body;
  nlohmann::json region = about.Json()["region"];
  const packs::Region& active = *packs::Active();
  EXPECT_EQ(region["id"], active.id);
  EXPECT_EQ(region["currency"], active.currency);
  EXPECT_EQ(region["week_start"], active.week_start);
  for (const char* key : {"id", "language", "currency", "currency_symbol", "number_style",
                          "date_display", "week_start"}) {
    // The type is tested before get, which throws on a value that is not a string. A missing key
    // reads as null through operator[] and so fails the expectation instead of ending the test.
    EXPECT_TRUE(region[key].is_string() && !region[key].get<std::string>().empty()) << key;
  }
}

TEST(SameOrigin, FetchSiteWinsThenOriginMustNameTheHost) {
  // Sec-Fetch-Site decides when it is present: the same-site row is refused although its Origin
  // matches the Host. Without it the Origin's host and port must equal the Host header under
  // either scheme, so port 8930 passes and 8931 does not. With neither header the answer is no.
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    bool same;
  } cases[] = {
      {{{"Sec-Fetch-Site", "same-origin"}}, true},
      {{{"Sec-Fetch-Site", "same-site"}, {"Origin", "http://127.0.0.1:8930"}}, false},
      {{{"Sec-Fetch-Site", "cross-site"}}, false},
      {{{"Origin", "http://127.0.0.1:8930"}}, true},
      {{{"Origin", "https://127.0.0.1:8930"}}, true},
      {{{"Origin", "http://127.0.0.1:8931"}}, false},
      {{{"Origin", "http://evil.test"}}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    HttpRequest request(http::verb::post, "/api/desktop/alive", 11);
    request.set(http::field::host, "127.0.0.1:8930");
    for (const auto& [name, value] : c.headers) request.set(name, value);
    Call call(request, Peer{"127.0.0.1", false});
    EXPECT_EQ(SameOrigin(call), c.same) << (c.headers.empty() ? "none" : c.headers[0].second);
  }
}

TEST_F(ApiTest, DesktopPageOnlyWantsTheProgramsOwnPageAndALiveTab) {
  Rebuild({.desktop = true});
  store::User ann = AddReadyUser("ann");
  std::string token = store::NewSession(store(), ann.id, absl::Hours(1), "127.0.0.1", "test");
  std::string key = tabs_.Bind(token);
  int passed = 0;
  // wrap reads server_ when it is called, so a handler made before Rebuild belongs to the earlier
  // server and has to be made again afterwards.
  auto wrap = [&] {
    return server_->DesktopPageOnly([&passed](Call& call) {
      ++passed;
      call.response.result(http::status::no_content);
    });
  };
  Handler alive = wrap();
  // The wrapped handler is called directly, without routing or the sign-in guards, so a 403 here
  // can come only from DesktopPageOnly.
  auto send = [&](std::vector<std::pair<std::string, std::string>> headers, std::string cookie) {
    HttpRequest request(http::verb::post, "/api/desktop/alive", 11);
    request.set(http::field::host, "127.0.0.1:8930");
    for (const auto& [name, value] : headers) request.set(name, value);
    if (!cookie.empty()) request.set(http::field::cookie, "ks3_session=" + cookie);
    Call call(request, Peer{"127.0.0.1", false});
    alive(call);
    return call.status();
  };
  const std::pair<std::string, std::string> same{"Sec-Fetch-Site", "same-origin"};
  // 204 is set by the inner handler, which shows that the call got through and was not merely left
  // unrefused.
  EXPECT_EQ(send({same, {"X-KS-Tab", key}}, token), 204);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(send({same, {"X-KS-Tab", "wrong"}}, token), 403);
  EXPECT_EQ(send({same}, token), 403);  // no tab key
  EXPECT_EQ(send({{"Sec-Fetch-Site", "cross-site"}, {"X-KS-Tab", key}}, token), 403);
  EXPECT_EQ(send({same, {"X-KS-Tab", key}}, ""), 403);  // no cookie
  // The cookie and the tab key still belong together after this; only the stored session is gone,
  // and that alone must be enough to refuse.
  store::EndSession(store(), token);
  EXPECT_EQ(send({same, {"X-KS-Tab", key}}, token), 403);  // session over
  // Five refusals later the count is unchanged, so none of them reached the inner handler.
  EXPECT_EQ(passed, 1);

  // The server edition has no tab sessions.
  Rebuild({});
  alive = wrap();
  // A new session is needed because the first was ended above. With a live session, a matching key
  // and the right origin, the edition is the only reason left for the 403.
  std::string server_token =
      store::NewSession(store(), ann.id, absl::Hours(1), "127.0.0.1", "test");
  EXPECT_EQ(send({same, {"X-KS-Tab", tabs_.Bind(server_token)}}, server_token), 403);
}

TEST_F(ApiTest, ExpiredAndDisabledSessionsAreSignedOut) {
  store::User ann = AddReadyUser("ann");
  std::string token = SignIn("ann");
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = token}).status, 200);
  clock_.Advance(absl::Hours(2) + absl::Seconds(1));  // idle too long on the server
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = token}).Code(), "KS3-1001");
  // A new sign-in, so that the next refusal comes from the disabled account and not from the idle
  // time.
  token = SignIn("ann");
  // The session was opened while the account was enabled: disabling must also cut off sessions
  // that are already open, not just later sign-ins.
  store::UpdateUser(store(), ann.id, {.role = "user", .disabled = true});
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = token}).Code(), "KS3-1001");
}

TEST_F(ApiTest, DesktopRefusesTeamFeaturesAfterSignIn) {
  Rebuild({.desktop = true});
  store::User admin = AddReadyUser("boss", "admin");
  std::string token = store::NewSession(store(), admin.id, absl::Hours(1), "127.0.0.1", "test");
  std::string key = tabs_.Bind(token);
  // An administrator with a live session and a bound tab passes the session, terms and role
  // checks, which leaves the desktop's own refusal to answer.
  Reply reply =
      Send("GET", "/api/admin/users", {}, {.headers = {{"X-KS-Tab", key}}, .cookie = token});
  EXPECT_EQ(reply.Code(), "KS3-1014");
  EXPECT_EQ(reply.Json()["error"]["detail"], "GET /api/admin/users");
  EXPECT_EQ(Send("GET", "/api/admin/users").Code(), "KS3-1001");  // signed out first
  // The tab key may come in the URL on GET only.
  EXPECT_EQ(Send("GET", "/api/me?kst=" + key, {}, {.cookie = token}).status, 200);
  EXPECT_EQ(Post("/api/legal/accept?kst=" + key, {{"agree", true}}, {.cookie = token}).Code(),
            "KS3-1001");
  // On the desktop the cookie alone does not sign anyone in; without a tab key the reply is the
  // same as for no session.
  EXPECT_EQ(Send("GET", "/api/me", {}, {.cookie = token}).Code(), "KS3-1001");
  // A host that is not loopback is refused before any route.
  for (std::string host : {"192.168.1.5:8930", "localhost.", "example.com"}) {
    // The comparison is strict: "localhost." with its trailing dot is turned away like any foreign
    // name.
    Reply refused = Send("GET", "/legal/terms", {}, {.host = host});
    EXPECT_EQ(refused.status, 400) << host;
    EXPECT_EQ(refused.Json()["error"]["detail"],
              "this program answers only at 127.0.0.1 or localhost");
  }
}

TEST_F(ApiTest, RoutesOfLaterAreasAnswerNotAvailable) {
  AddReadyUser("ann");
  std::string token = SignIn("ann");
  Reply reply = Send("GET", "/api/boards", {}, {.cookie = token});
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.Code(), "KS3-5004");
}

TEST_F(ApiTest, DrainRefusesHeavyRoutesOnly) {
  AddReadyUser("ann");
  std::string token = SignIn("ann");
  server_->maintenance().Drain(Context(), true, absl::ZeroDuration());
  // The body has no question in it, yet the reply is the drain's code, so the refusal comes before
  // the body is judged.
  EXPECT_EQ(Post("/api/ask", nlohmann::json::object(), {.cookie = token}).Code(), "KS3-5007");
  EXPECT_EQ(Send("GET", "/api/notice", {}, {.cookie = token}).status, 200);
  EXPECT_EQ(Send("GET", "/api/health").status, 200);
  // KS3-5004 is the handler's own answer for an id that does not exist, so the request did reach
  // it during the drain.
  EXPECT_EQ(Send("GET", "/api/answers/1", {}, {.cookie = token}).Code(),
            "KS3-5004");                   // not refused
  EXPECT_FALSE(Logged("request failed"));  // the drain refusal is not a failure
  server_->maintenance().Drain(Context(), false, absl::ZeroDuration());
  // Every request above has been answered, so the count must be back at zero; a refused one that
  // stayed counted would show here.
  EXPECT_EQ(server_->maintenance().InFlight(), 0);
}

TEST(HourlyLimiter, SlidesAnHourPerUser) {
  FakeClock clock;
  HourlyLimiter limiter(clock);
  ASSERT_TRUE(limiter.Allow(1, 60));
  clock.Advance(absl::Minutes(30));
  // With the first use at minute 0, these 59 at minute 30 fill the limit of 60.
  for (int i = 0; i < 59; ++i) ASSERT_TRUE(limiter.Allow(1, 60));
  EXPECT_FALSE(limiter.Allow(1, 60));
  EXPECT_FALSE(limiter.Allow(1, 60));  // a refused attempt is not counted
  EXPECT_TRUE(limiter.Allow(2, 60));   // another user is not affected
  clock.Advance(absl::Minutes(30));    // the first use is an hour old
  // Only the use from minute 0 has left the window, so 59 remain: one more fits and the next is
  // refused. Had the two refusals at minute 30 been counted, the window would hold 61 and this
  // call would fail. An age of exactly one hour already counts as expired.
  EXPECT_TRUE(limiter.Allow(1, 60));
  EXPECT_FALSE(limiter.Allow(1, 60));
  EXPECT_TRUE(limiter.Allow(1, 0));  // no limit
  EXPECT_EQ(HourlyLimit("board.pdf"), 60);
  EXPECT_EQ(HourlyLimit("dictionary.suggest"), 30);
  // An unknown name gives 0, which Allow takes as no limit, as the line with Allow(1, 0) shows.
  EXPECT_EQ(HourlyLimit("other"), 0);
}

TEST(HourlyLimiter, IsKeptPerApplicationAndForgottenWithIt) {
  FakeClock clock;
  HourlyLimiter& first = LimiterFor(1001, "board.pdf", clock);
  EXPECT_EQ(&first, &LimiterFor(1001, "board.pdf", clock));
  EXPECT_NE(&first, &LimiterFor(1002, "board.pdf", clock));
  // This uses up the hour for user 1, and the clock never moves, so the last Allow can succeed
  // only on a limiter with no memory of these calls.
  for (int i = 0; i < 60; ++i) first.Allow(1, 60);
  // The reference first belongs to the forgotten limiter, so from here on the limiter is looked up
  // again and first is not used.
  ForgetApplication(1001);
  EXPECT_TRUE(LimiterFor(1001, "board.pdf", clock).Allow(1, 60));  // a fresh limiter
}

}  // namespace
}  // namespace ks::api
