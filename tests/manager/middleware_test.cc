// The console's middleware on its own: what every request gets, and a handler that fails
// unexpectedly.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <sstream>

#include "manager/console_internal.h"
#include "support/memory_log.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

// Drives ConsoleMiddleware without a network: Serve builds a request and its Call by hand, wraps
// the given inner handler, runs it once and returns the response left in the Call. Each request
// gets a new Console over the same store and Manager, so `log_` gathers the lines of all requests
// in a test.
class MiddlewareTest : public ::testing::Test {
 protected:
  MiddlewareTest() : store_(Store::Open((dir_ / "manager.db").string())) {
    Options o;
    o.out = &out_;
    o.version = "test";
    manager_ = std::make_unique<Manager>(std::move(o), log_.logger());
  }
  // Serves one request through the middleware in front of `inner`.
  api::HttpResponse Serve(api::http::verb method, std::string target, api::Handler inner,
                          std::string header = "1") {
    api::HttpRequest req(method, target, 11);
    // An empty `header` means the header is left out altogether, not sent with an empty value.
    if (!header.empty()) req.set("X-KS-Manager", header);
    api::Call call(req, {.host = "127.0.0.1"});
    ConsoleMiddleware(std::make_shared<Console>(*manager_, *store_), std::move(inner))(call);
    return call.response;
  }

  // The order of these fields matters: the folder must exist before the store opens its file in
  // it, and the Manager, which holds a pointer to `out_`, must be destroyed first.
  ks::testing::TempDir dir_;
  ks::testing::MemoryLog log_;
  std::ostringstream out_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Manager> manager_;
};

TEST_F(MiddlewareTest, AnUnexpectedFailureIsTheGeneralErrorWithTheRequestId) {
  api::HttpResponse r = Serve(api::http::verb::post, "/manager/api/overview",
                              [](api::Call&) { throw std::logic_error("index out of range"); });
  EXPECT_EQ(r.result_int(), 500u);
  const nlohmann::json body = nlohmann::json::parse(r.body());
  EXPECT_EQ(body["error"]["code"], "KS3-5001");
  // The exception's text stays out of the reply and goes to the log only. The request id ties the
  // two together: it is the same in the body, the response header and the "panic" and "http" log
  // lines.
  EXPECT_FALSE(body["error"].contains("detail"));
  const std::string id(r["X-Request-Id"]);
  EXPECT_EQ(body["error"]["request_id"], id);
  const std::string log = log_.text();
  EXPECT_TRUE(absl::StrContains(log, R"("msg":"panic","request_id":")" + id)) << log;
  EXPECT_TRUE(absl::StrContains(log, "index out of range")) << log;
  EXPECT_TRUE(absl::StrContains(log, R"("msg":"http","request_id":")" + id)) << log;
}

TEST_F(MiddlewareTest, TheStateChangeHeaderGuardsChangesUnderTheApiOnly) {
  int served = 0;
  auto count = [&](api::Call& call) {
    ++served;
    call.response.result(200);
  };
  struct Case {
    api::http::verb method;
    std::string target, header;
    bool served;
  };
  // The header must be exactly "1": "true" is refused like a missing one. GET and HEAD pass
  // without it, and so does a POST outside /manager/api/.
  const Case cases[] = {
      {api::http::verb::post, "/manager/api/login", "", false},
      {api::http::verb::post, "/manager/api/login", "true", false},
      {api::http::verb::post, "/manager/api/login", "1", true},
      {api::http::verb::get, "/manager/api/me", "", true},
      {api::http::verb::head, "/manager/api/me", "", true},
      {api::http::verb::post, "/elsewhere", "", true},
  };
  for (const Case& c : cases) {
    served = 0;
    api::HttpResponse r = Serve(c.method, c.target, count, c.header);
    EXPECT_EQ(served == 1, c.served) << c.target << " " << c.header;
    // Checked for refused requests too: the id and the protective headers do not depend on the
    // inner handler running.
    EXPECT_EQ(r["X-Request-Id"].size(), 16u);
    EXPECT_FALSE(r["X-Content-Type-Options"].empty());
  }
  // The case with this path was served, so its absence here is down to what is logged, not to a
  // refusal.
  EXPECT_FALSE(absl::StrContains(log_.text(), R"("path":"/elsewhere")"))
      << "only the API's changes are logged";
}

}  // namespace
}  // namespace ks::manager
