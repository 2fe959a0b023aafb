// The drain, the notice and the gate of the Manager's internal routes.
#include "api/maintenance.h"

#include <gtest/gtest.h>

#include <thread>

#include "api/api_fixture.h"
#include "support/own_address.h"

namespace ks::api {
namespace {

using testing::ApiTest;
using testing::Reply;

// Tests the Manager's internal routes through the ApiTest fixture, then the Maintenance object
// behind the drain on its own. Rebuild with a manager_token makes the routes exist, and requests
// carry the same token in X-KS-Manager-Token. In Maintenance, a successful Enter is paired with a
// Leave, Drain shuts or opens that gate and returns how many are still inside, and the current
// notice shows whether a drain is on.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST_F(ApiTest, InternalRoutesAdmitOnlyTheManagerOnThisMachine) {
  Rebuild({.manager_token = kToken, .trusted_proxies = "10.0.0.0/8"});
  std::string upper = kToken;
  // Index 10 holds 'a', so this token differs from the real one in letter case alone and must
  // still be refused.
  upper[10] = 'A';
  struct Case {
    std::string peer;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
  };
  // The Manager dials a KS_LISTEN that names one of this machine's network addresses as
  // written; its calls then come from that address.
  const std::string own = ks::testing::OwnNetworkAddress();
  ASSERT_FALSE(own.empty()) << "this machine has no network address to test with";
  const Case cases[] = {
      {"127.0.0.1", {{"X-KS-Manager-Token", kToken}}, 200},
      {own, {{"X-KS-Manager-Token", kToken}}, 200},
      {own, {{"X-KS-Manager-Token", upper}}, 404},
      {own, {}, 404},
      {"::1", {{"X-KS-Manager-Token", kToken}}, 200},
      {"::ffff:127.0.0.1", {{"X-KS-Manager-Token", kToken}}, 200},
      {"192.168.1.20", {{"X-KS-Manager-Token", kToken}}, 404},
      {"10.0.0.5", {{"X-KS-Manager-Token", kToken}, {"X-Forwarded-For", "127.0.0.1"}}, 404},
      {"127.0.0.1", {{"X-KS-Manager-Token", upper}}, 404},
      {"127.0.0.1", {{"X-KS-Manager-Token", kToken.substr(1)}}, 404},
      {"127.0.0.1", {}, 404},
  };
  for (const Case& c : cases) {
    Reply reply = Send("GET", "/api/internal/status", {}, {.headers = c.headers, .peer = c.peer});
    EXPECT_EQ(reply.status, c.status) << c.peer << ": " << reply.body;
    if (c.status == 404) {
      // A wrong address and a wrong token get the same status and code, so the answer does not
      // tell which one failed.
      EXPECT_EQ(reply.Code(), "KS3-5004");
    }
  }
}

TEST_F(ApiTest, WithoutAManagerTokenThereAreNoInternalRoutes) {
  Reply reply = Send("GET", "/api/internal/status", {}, {.headers = {{"X-KS-Manager-Token", "x"}}});
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(Send("POST", "/api/internal/drain", "{}", {.headers = {{"X-KS", "1"}}}).status, 404);
}

TEST_F(ApiTest, NoticeAndDrainThroughTheInternalRoutes) {
  Rebuild({.manager_token = kToken});
  AddReadyUser("ann");
  std::string token = SignIn("ann");
  testing::SendOptions manager{.headers = {{"X-KS-Manager-Token", kToken}}};
  // An empty kind is stored as "upgrade", and a version that was not given is left out of the
  // reply.
  Reply notice = Post("/api/internal/notice",
                      {{"notice", {{"kind", ""}, {"at", "2026-03-01T10:00:00Z"}}}}, manager);
  ASSERT_EQ(notice.status, 200) << notice.body;
  EXPECT_EQ(notice.Json()["notice"]["kind"], "upgrade");
  EXPECT_FALSE(notice.Json()["notice"].contains("version"));
  EXPECT_EQ(Send("GET", "/api/notice", {}, {.cookie = token}).Json()["notice"]["kind"], "upgrade");

  // A negative wait is accepted, and with nothing running the count is 0.
  Reply drain = Post("/api/internal/drain", {{"on", true}, {"seconds", -5}}, manager);
  EXPECT_EQ(drain.Json()["in_flight"], 0);
  EXPECT_TRUE(
      Send("GET", "/api/notice", {}, {.cookie = token}).Json()["notice"]["draining"].get<bool>());
  // The drain state wins over the draining value sent with a notice.
  Reply sent_off = Post("/api/internal/notice",
                        {{"notice", {{"kind", "restore"}, {"draining", false}}}}, manager);
  EXPECT_TRUE(sent_off.Json()["notice"]["draining"].get<bool>());  // still draining
  // Here draining stands outside the notice object and the request is refused, while the empty
  // object below is valid and clears the notice.
  EXPECT_EQ(Post("/api/internal/notice", {{"draining", true}}, manager).Code(), "KS3-5002");

  // Clearing the notice also ends the drain, as the answer to /api/ask then shows.
  Reply cleared = Post("/api/internal/notice", nlohmann::json::object(), manager);
  EXPECT_TRUE(cleared.Json()["notice"].is_null());
  EXPECT_EQ(Post("/api/ask", nlohmann::json::object(), {.cookie = token}).Code(),
            "KS3-5004");  // not draining
}

TEST_F(ApiTest, ResetAdminAnswersANewPassword) {
  Rebuild({.manager_token = kToken});
  AddReadyUser("admin", "admin");
  Reply reply = Post("/api/internal/reset-admin", nlohmann::json::object(),
                     {.headers = {{"X-KS-Manager-Token", kToken}}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.Json()["username"], "admin");
  std::string password = reply.Json()["password"];
  // The reply is the only place the new password may appear; it must not reach the log.
  EXPECT_FALSE(Logged(password));
  EXPECT_TRUE(Post("/api/auth/login", {{"username", "admin"}, {"password", password}})
                  .Json()["must_change_password"]);
}

TEST(Maintenance, DrainWaitsForRunningWorkAndStaysOn) {
  Maintenance maint;
  ASSERT_TRUE(maint.Enter());
  ASSERT_TRUE(maint.Enter());
  // Leaves at about 50 ms and 100 ms, so the drain below can return 0 only after the second.
  // Declared after maint, the thread is joined before maint is destroyed.
  std::jthread finisher([&maint] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    maint.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    maint.Leave();
  });
  EXPECT_EQ(maint.Drain(Context(), true, absl::Seconds(30)), 0);
  // A refused Enter adds nothing to the count, so it needs no Leave.
  EXPECT_FALSE(maint.Enter());
  EXPECT_EQ(maint.Drain(Context(), false, absl::ZeroDuration()), 0);
  // This entry stays open on purpose: it is the one that both later drains report as still
  // running.
  EXPECT_TRUE(maint.Enter());
  // A request that outlives the wait leaves the drain on with one still running.
  EXPECT_EQ(maint.Drain(Context(), true, absl::Milliseconds(20)), 1);
  EXPECT_FALSE(maint.Enter());
  // The caller giving up ends the wait at once.
  std::stop_source gone;
  gone.request_stop();
  // Stop was requested before the call, so the 30 s are not waited out, and the drain still
  // reports the running entry.
  EXPECT_EQ(maint.Drain(Context(gone.get_token()), true, absl::Seconds(30)), 1);
  maint.Leave();
  EXPECT_EQ(maint.InFlight(), 0);
}

TEST(Maintenance, NoticeSentWhileDrainingIsMarkedDraining) {
  Maintenance maint;
  maint.SetNotice(
      Notice{.kind = "upgrade", .at = absl::UnixEpoch(), .version = "3.1", .draining = false});
  EXPECT_FALSE(maint.CurrentNotice()->draining);
  // With a zero wait Drain only switches the state, and the notice stored earlier changes its flag
  // without being set again.
  maint.Drain(Context(), true, absl::ZeroDuration());
  EXPECT_TRUE(maint.CurrentNotice()->draining);
  maint.Drain(Context(), false, absl::ZeroDuration());
  EXPECT_FALSE(maint.CurrentNotice()->draining);
  maint.SetNotice(std::nullopt);
  EXPECT_FALSE(maint.CurrentNotice().has_value());
}

}  // namespace
}  // namespace ks::api
