// The Manager's side of the link: addresses, the child's environment, the internal calls and
// the readiness probe against a small fake application.
#include "manager/link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>

#include "manager/listen.h"
#include "manager/manager.h"
#include "support/error_text.h"
#include "support/http_server.h"
#include "support/memory_log.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

using ks::testing::ErrorOf;
namespace http = boost::beast::http;

// Tests the Manager's link to the application in two layers: plain functions run over tables of
// addresses and environment lines, then calls over loopback HTTP to a fake application. The fake's
// handler looks each path up in `answers_` and stores the request in `last_`, both under `mu_`,
// since handler and test body may run on different threads. A test builds a Manager whose
// KS_LISTEN is the fake's address, calls Command() to create a token, and only then calls ToApp or
// Ready and inspects what arrived.
TEST(Link, AddressesCollideAndResolve) {
  struct Collide {
    const char* a;
    const char* b;
    bool same;
  };
  const Collide collisions[] = {
      {"127.0.0.1:8080", ":8080", true},           {"127.0.0.1:8080", "10.0.0.5:8080", false},
      {"0.0.0.0:8080", "10.0.0.5:8080", true},     {"[::]:8080", "[::1]:8080", true},
      {"127.0.0.1:0", "127.0.0.1:0", false},       {"127.0.0.1", "127.0.0.1", false},
      {"127.0.0.1:8080", "127.0.0.1:8081", false}, {"10.0.0.5:8080", "10.0.0.5:8080", true},
  };
  for (const Collide& c : collisions) EXPECT_EQ(SamePort(c.a, c.b), c.same) << c.a << " " << c.b;

  struct Base {
    const char* listen;
    bool tls;
    const char* base;
  };
  const Base bases[] = {
      {"0.0.0.0:8080", false, "http://127.0.0.1:8080"}, {":8080", true, "https://127.0.0.1:8080"},
      {"[::]:8080", false, "http://127.0.0.1:8080"},    {"[::1]:8080", false, "http://[::1]:8080"},
      {"10.0.0.5:8930", false, "http://10.0.0.5:8930"}, {"no port", false, ""},
  };
  for (const Base& c : bases) EXPECT_EQ(AppBaseOf(c.listen, c.tls), c.base) << c.listen;
}

TEST(Link, TheChildGetsExactlyOneTokenAndManagedMark) {
  // Names are compared whole, up to the `=`, so KS_MANAGER_TOKEN_X and KS_MANAGEDX survive. The
  // inherited pair must go before the new one is appended: with duplicates, a child's getenv would
  // commonly find the first, inherited value.
  std::vector<std::string> env =
      ChildEnvironment({"PATH=/bin", "KS_MANAGER_TOKEN=inherited", "KS_LISTEN=127.0.0.1:1",
                        "KS_MANAGED=0", "KS_MANAGER_TOKEN_X=kept? no", "KS_MANAGEDX=1"},
                       "fresh");
  EXPECT_EQ(env, (std::vector<std::string>{"PATH=/bin", "KS_LISTEN=127.0.0.1:1",
                                           "KS_MANAGER_TOKEN_X=kept? no", "KS_MANAGEDX=1",
                                           "KS_MANAGED=1", "KS_MANAGER_TOKEN=fresh"}));
}

TEST(Link, TheManagersAddressForPeople) {
  char name[256] = {0};
  // One byte is held back so the zero-filled buffer still ends in a zero if the name is cut short.
  ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
  const std::string host = name;
  struct Case {
    const char* manager_listen;
    const char* listener;
    bool tls;
    std::string url;
  };
  // The host comes from the setting and the port from the bound listener: `:0` bound as
  // `[::]:40001` gives port 40001. A wildcard host is replaced by the machine's name, while
  // `manager.example` is kept although the listener shows 10.0.0.5.
  const Case cases[] = {
      {"0.0.0.0:8080", "0.0.0.0:8080", false, "http://" + host + ":8080"},
      {":0", "[::]:40001", true, "https://" + host + ":40001"},
      {"[::1]:8080", "[::1]:8080", false, "http://[::1]:8080"},
      {"127.0.0.1:0", "127.0.0.1:40002", false, "http://127.0.0.1:40002"},
      {"manager.example:8931", "10.0.0.5:8931", true, "https://manager.example:8931"},
  };
  ks::testing::TempDir dir;
  ks::testing::MemoryLog log;
  for (const Case& c : cases) {
    settings::Values values{{"KS_DATA_DIR", dir.path().string()},
                            {"KS_MANAGER_LISTEN", c.manager_listen}};
    if (c.tls) {
      values["KS_TLS_CERT"] = "/c.pem";
      values["KS_TLS_KEY"] = "/k.pem";
    }
    Options o;
    o.settings = settings::Parse(values);
    o.out = &std::cout;
    Manager m(std::move(o), log.logger());
    EXPECT_EQ(m.ManagerUrl(c.listener), c.url) << c.manager_listen;
  }
}

// A fake application answering each path with a fixed status and body, keeping the headers
// of the last request.
class FakeInternal : public ::testing::Test {
 protected:
  FakeInternal()
      : server_([this](const ks::testing::HttpRequest& request) {
          std::lock_guard lock(mu_);
          // Stored before the reply goes out, so once a call has its answer, LastHeader and
          // LastBody read that very request.
          last_ = request;
          ks::testing::HttpResponse response{http::status::ok, request.version()};
          std::string path(request.target());
          auto answer = answers_.find(path);
          if (answer != answers_.end()) {
            response.result(answer->second.first);
            response.body() = answer->second.second;
          } else {
            response.result(http::status::not_found);
          }
          // Sets the Content-Length from the body, so it has to follow the assignment of body and
          // status.
          response.prepare_payload();
          return response;
        }) {}

  // A second Answer for the same path replaces the first, which is how the readiness test turns a
  // 503 into a 200.
  void Answer(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mu_);
    answers_[path] = {static_cast<http::status>(status), std::move(body)};
  }
  // A header that was not sent reads as an empty string. The copy is made under the lock because
  // the view points into `last_`, which the next request overwrites.
  std::string LastHeader(const char* name) {
    std::lock_guard lock(mu_);
    return std::string(last_[name]);
  }
  std::string LastBody() {
    std::lock_guard lock(mu_);
    return last_.body();
  }
  std::unique_ptr<Manager> MakeManager(const std::string& listen) {
    settings::Settings s = settings::Parse({{"KS_LISTEN", listen},
                                            {"KS_MANAGER_LISTEN", "127.0.0.1:0"},
                                            {"KS_DATA_DIR", dir_.path().string()}});
    Options o;
    o.settings = s;
    o.program = "/bin/true";
    o.out = &std::cout;
    return std::make_unique<Manager>(std::move(o), log_.logger());
  }
  std::string Listen() const { return "127.0.0.1:" + std::to_string(server_.port()); }

  ks::testing::TempDir dir_;
  ks::testing::MemoryLog log_;
  std::mutex mu_;
  std::map<std::string, std::pair<http::status, std::string>> answers_;
  ks::testing::HttpRequest last_;
  // Declared last so that it starts after the fields its handler uses and is destroyed before
  // them.
  ks::testing::LoopbackHttpServer server_;
};

TEST_F(FakeInternal, InternalCallsCarryTheTokenAndReadTheAnswer) {
  auto m = MakeManager(Listen());
  Prepared first = m->Command();
  const std::string token = m->CurrentToken();
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(first.args, (std::vector<std::string>{"serve"}));
  EXPECT_EQ(first.env.back(), "KS_MANAGER_TOKEN=" + token);
  // This replaces the current token, so `token` and `first.env` are stale from here on; the header
  // check below asks CurrentToken() again.
  m->Command();
  EXPECT_NE(m->CurrentToken(), token);  // a fresh token every start

  Answer("/api/internal/status", 200, R"({"version":"3.0"})");
  Answer("/api/internal/backup", 201, R"({"backup":{"name":"b1"}})");
  Answer("/api/internal/empty", 204, "");
  Answer(
      "/api/internal/coded", 409,
      R"({"error":{"code":"KS3-5009","message":"busy","detail":"an upgrade","request_id":"r"}})");
  Answer("/api/internal/uncoded", 500, "<html>oops</html>");
  // Well-formed error JSON, but with a message of 70 << 10 = 71680 characters; the table below
  // expects the bare status in its place.
  Answer("/api/internal/huge-error", 500,
         R"({"error":{"code":"KS3-5001","message":")" + std::string(70 << 10, 'x') + "\"}}");

  auto status = m->ToApp({}, {.path = "/api/internal/status"});
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ((*status)["version"], "3.0");
  EXPECT_EQ(LastHeader("X-KS-Manager-Token"), m->CurrentToken());
  EXPECT_EQ(LastHeader("X-KS"), "");

  auto backup = m->ToApp({}, {.method = "POST",
                              .path = "/api/internal/backup",
                              .body = nlohmann::json::object(),
                              .limit = absl::Minutes(30)});
  EXPECT_EQ((*backup)["backup"]["name"], "b1");
  EXPECT_EQ(LastHeader("X-KS"), "1");
  EXPECT_EQ(LastHeader("Content-Type"), "application/json");
  EXPECT_EQ(LastBody(), "{}");

  struct Failure {
    const char* path;
    std::string error;
  };
  // A coded error reads as path, message and detail: "busy" and "an upgrade" give "busy: an
  // upgrade". Otherwise the status stands in. A 204 is a failure as well, because it brings no
  // JSON to return.
  const Failure failures[] = {
      {"/api/internal/empty", "/api/internal/empty: HTTP 204"},
      {"/api/internal/coded", "/api/internal/coded: busy: an upgrade"},
      {"/api/internal/uncoded", "/api/internal/uncoded: HTTP 500"},
      {"/api/internal/huge-error", "/api/internal/huge-error: HTTP 500"},
  };
  for (const Failure& f : failures) {
    EXPECT_EQ(ErrorOf([&] { m->ToApp({}, {.path = f.path}); }), f.error);
  }
  try {
    m->ToApp({}, {.path = "/api/internal/coded"});
    FAIL() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.status(), 409);
    EXPECT_EQ(e.code(), "KS3-5009");
  }
}

TEST_F(FakeInternal, ReadinessIsStatus200OfHealthWithoutToken) {
  auto m = MakeManager(Listen());
  // Creates a token first; without one, the missing token header checked at the end would prove
  // nothing.
  m->Command();
  Answer("/api/health", 503, "{}");
  EXPECT_EQ(ErrorOf([&] { m->Ready({}); }), "health: HTTP 503");
  Answer("/api/health", 200, R"({"ok":true})");
  EXPECT_EQ(ErrorOf([&] { m->Ready({}); }), ks::testing::kNoError);
  EXPECT_EQ(LastHeader("X-KS-Manager-Token"), "");
}

TEST_F(FakeInternal, PreflightNamesTheSettingAndFile) {
  auto m = MakeManager(Listen());  // the fake application holds the port
  EXPECT_EQ(ErrorOf<PortError>([&] { m->Preflight(); }),
            "port " + std::to_string(server_.port()) +
                " is in use by another program (KS_LISTEN=" + Listen() +
                "): stop that program, or set KS_LISTEN to another host:port in the settings file "
                "(kestrane.env) or the environment and start again");
}

}  // namespace
}  // namespace ks::manager
