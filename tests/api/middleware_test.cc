// What every request meets before its route: the state-change header, the security headers,
// the request log line, the client address behind proxies, the body reader, path ids and the
// error body.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "api/api_fixture.h"
#include "api/client.h"
#include "api/reply.h"
#include "store/disk_reserve.h"

namespace ks::api {
namespace {

using testing::ApiTest;
using testing::Reply;

// Checks what surrounds a route: how much body is read and when, the header that state changes
// need, the headers and log line of a reply, and how an exception becomes a coded error. Most
// tests walk a table and name the failing case. The ApiTest ones go through the fixture's server_,
// or build a Server with a route of their own and put its handler in handler_ before calling Send.
// The plain TEST ones make an HttpRequest and a Call by hand, or pass bare strings, and call one
// function directly.
TEST_F(ApiTest, EachRouteReadsOnlyTheBodyItTakes) {
  // 4 << 20 is 4194304 bytes, the limit handed to BodyLimit for ordinary routes. Routes used
  // before sign-in get 8 << 10, or 8192, instead, and 0 marks a request whose body is not read.
  constexpr size_t kStandard = 4 << 20;
  struct Case {
    std::string_view method;
    std::string_view target;
    size_t limit;
  };
  const Case cases[] = {
      {"GET", "/api/health", 0},
      {"HEAD", "/api/health", 0},
      {"GET", "/api/answers/7", 0},
      {"POST", "/api/nowhere", 0},    // no route: answered before its body
      {"PUT", "/api/auth/login", 0},  // a method the path does not take
      {"POST", "/legal/terms", 0},
      {"POST", "/api/auth/login", 8 << 10},  // read before anyone is known
      {"POST", "/api/auth/mfa", 8 << 10},
      {"POST", "/api/ask", kStandard},
      {"POST", "/api/ask?x=1", kStandard},
      {"DELETE", "/api/boards/7", kStandard},
      {"PUT", "/api/conversations/3", kStandard},
  };
  for (const Case& c : cases) {
    // The target is passed with its query, so "/api/ask?x=1" has to find the same route as
    // "/api/ask".
    EXPECT_EQ(server_->BodyLimit(c.method, c.target, kStandard), c.limit)
        << c.method << " " << c.target;
  }
}

// True means the session is checked before the body is read, so that a caller who is not signed in
// cannot make the server take in a large upload. Login has to be false, as there is no session yet
// at that point.
TEST_F(ApiTest, BodiesOnRoutesThatNeedASessionWaitForTheSignInCheck) {
  struct Case {
    std::string_view method;
    std::string_view target;
    bool admitted_first;
  };
  const Case cases[] = {
      {"POST", "/api/ask", true},
      {"POST", "/api/ask?x=1", true},
      {"PUT", "/api/conversations/3", true},
      {"POST", "/api/files", true},
      {"POST", "/api/auth/login", false},  // read before anyone is known
      {"POST", "/api/nowhere", false},     // no route: refused before its body anyway
      {"PUT", "/api/auth/login", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server_->AdmitsFirst(c.method, c.target), c.admitted_first)
        << c.method << " " << c.target;
  }
}

// A failure turns into 503 when the server is stopping, whatever the exception says. Work that
// finished keeps its 200 even then, and a failure while the server runs on keeps its usual code.
TEST_F(ApiTest, WorkCutShortByTheServerStoppingAsksToTryAgain) {
  struct Case {
    const char* name;
    // The two flags are separate because a request's context can also end when its client leaves.
    // In that case, false and true, the work's own KS3-5002 must come through and not the 503.
    bool server_stopping;
    bool context_ended;
    std::function<void(Call&)> work;
    int status;
    std::string code;
  };
  const Case cases[] = {
      {"the work notices the stop", true, true, [](Call& call) { call.context.Check(); }, 503,
       "KS3-5022"},
      {"the work fails in its own words once stopped (an interrupted query)", true, true,
       [](Call&) { throw std::runtime_error("INTERRUPT Error: Interrupted!"); }, 503, "KS3-5022"},
      {"the work ends before the stop takes hold", true, true,
       [](Call& call) { WriteJson(call, 200, {}); }, 200, ""},
      {"a failure while running on is still unexpected", false, false,
       [](Call&) { throw std::runtime_error("disk on fire"); }, 500, "KS3-5001"},
      {"a request whose client left keeps its own answer", false, true,
       [](Call& call) {
         if (call.context.Canceled()) throw ks::Fail("KS3-5002", "the upload was stopped");
       },
       400, "KS3-5002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Server for each case keeps MarkStopping from carrying over into the next one. It
    // shares the fixture's app and log, and the extra hook adds the route that runs the case's
    // work.
    Server server({.app = server_->app(), .log = server_->log(), .extra = [&c](Router& router) {
                     router.Add("POST", "/api/work", c.work);
                   }});
    handler_ = server.BuildHandler();
    // The mark is set after the handler was built, so the handler has to look at the server's
    // state when a request comes in, not when it is made.
    if (c.server_stopping) server.MarkStopping();
    std::stop_source stop;
    // Stopped before the request is sent, so the work starts with its context already ended and
    // the test needs no second thread or timing.
    if (c.context_ended) stop.request_stop();
    // The X-KS header is given by hand because Send does not add it; without it the POST would be
    // refused before the work ran.
    Reply reply =
        Send("POST", "/api/work", "{}", {.headers = {{"X-KS", "1"}}, .stop = stop.get_token()});
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_EQ(reply.Code(), c.code) << reply.body;
  }
}

// A full disk shows up as different exception types, depending on who was writing. Each must end
// as 507 with KS3-5023, while other store failures stay 500 and an error that already has a code
// keeps it.
TEST_F(ApiTest, WritesTheFullDiskRefusesSayTheDiskIsFull) {
  // Builds the same exception for two cases: one throws it inside a store write, the other passes
  // it through Wrap, which must not hide the cause.
  auto sqlite_full = [] {
    return store::SqliteError(SQLITE_FULL, SQLITE_FULL, "database or disk is full");
  };
  struct Case {
    const char* name;
    std::function<void(Call&)> work;
    int status;
    std::string code;
  };
  const Case cases[] = {
      {"a store write once the reserve is spent",
       [&](Call&) { store::WriteWithReserve(store(), [&](store::Conn&) { throw sqlite_full(); }); },
       507, "KS3-5023"},
      {"a wrapped store write", [&](Call&) { Wrap("saving the answer", sqlite_full()); }, 507,
       "KS3-5023"},
      {"a file written by the program",
       [](Call&) {
         // Here the cause is in the error code, no_space_on_device; the message says nothing about
         // a full disk.
         throw std::filesystem::filesystem_error(
             "writing the result", std::make_error_code(std::errc::no_space_on_device));
       },
       507, "KS3-5023"},
      {"the files database",
       [](Call&) {
         // A plain runtime_error carries no error code, so the words "No space left on device" are
         // all there is to recognise it by.
         throw std::runtime_error(
             "IO Error: Could not write file \"files.duckdb.wal\": No space left on device");
       },
       507, "KS3-5023"},
      {"another store failure stays unexpected",
       [](Call&) { throw store::SqliteError(SQLITE_IOERR, SQLITE_IOERR, "disk I/O error"); }, 500,
       "KS3-5001"},
      {"a coded refusal keeps its code",
       [](Call&) { throw ks::Fail("KS3-3010", "the disk is full; nothing was added"); }, 413,
       "KS3-3010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Done again for each case, so that one which spends the reserve leaves the next with the same
    // start.
    store::KeepDiskReserve(store().Path());
    Server server({.app = server_->app(), .log = server_->log(), .extra = [&c](Router& router) {
                     router.Add("POST", "/api/work", c.work);
                   }});
    handler_ = server.BuildHandler();
    Reply reply = Send("POST", "/api/work", "{}", {.headers = {{"X-KS", "1"}}});
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_EQ(reply.Code(), c.code) << reply.body;
    // The database's own words stay in the log.
    for (std::string_view raw : {"database or disk", "No space left"}) {
      EXPECT_EQ(reply.body.find(raw), std::string::npos) << reply.body;
    }
  }
  // Looks in the fixture's log, which the servers above share; that is why it can be checked once,
  // after they are gone.
  EXPECT_TRUE(Logged("database or disk is full"));
}

// Of the values tried, none stands in for the right one: a missing header, an empty one, "2" and
// "true" are all refused. GET and HEAD change nothing and pass without it, as do the desktop's
// alive call and paths outside /api.
TEST_F(ApiTest, StateChangingApiRequestsNeedTheHeader) {
  struct Case {
    std::string method;
    std::string path;
    // Unset sends no header at all, while "" sends an empty one; the table needs both.
    std::optional<std::string> x_ks;
    bool refused;
  };
  const Case cases[] = {
      {"GET", "/api/health", std::nullopt, false},
      {"HEAD", "/api/health", std::nullopt, false},
      {"POST", "/api/auth/login", std::nullopt, true},
      {"POST", "/api/auth/login", "2", true},
      {"POST", "/api/auth/login", "true", true},
      {"POST", "/api/auth/login", "", true},
      {"PUT", "/api/admin/settings", std::nullopt, true},
      {"DELETE", "/api/boards/1", std::nullopt, true},
      {"PATCH", "/api/boards/1", std::nullopt, true},
      {"POST", "/api/desktop/alive", std::nullopt, false},
      {"POST", "/legal/terms", std::nullopt, false},  // outside the API
  };
  for (const Case& c : cases) {
    testing::SendOptions options;
    if (c.x_ks) options.headers.emplace_back("X-KS", *c.x_ks);
    Reply reply = Send(c.method, c.path, "{}", options);
    // The status alone would not do, because "{}" can earn a 400 from the route itself. The detail
    // text tells the two apart, and it is read only once the status is 400.
    bool refused =
        reply.status == 400 && reply.Json()["error"].value("detail", "") == "missing X-KS header";
    EXPECT_EQ(refused, c.refused) << c.method << " " << c.path << ": " << reply.body;
  }
}

TEST_F(ApiTest, EveryReplyCarriesTheRequestIdAndSecurityHeaders) {
  // One API route, one page outside the API and one path without a route: the headers must be
  // there even when nothing matched.
  for (std::string path : {"/api/health", "/legal/terms", "/api/nothing"}) {
    Reply reply = Send("GET", path);
    EXPECT_EQ(reply.Header("X-Request-Id").size(), 16u) << path;
    EXPECT_EQ(reply.Header("X-Frame-Options"), "DENY") << path;
    EXPECT_EQ(reply.Header("Cross-Origin-Embedder-Policy"), "require-corp") << path;
    EXPECT_EQ(reply.Header("Strict-Transport-Security"), "") << path;
  }
}

TEST_F(ApiTest, RequestLogLeavesOutHealthAndSuccessfulInternalCalls) {
  // The manager token set here has to equal the one sent below, or the internal call would be
  // refused and therefore logged.
  Rebuild({.manager_token = std::string(64, 'a')});
  const std::string token(64, 'a');
  Send("GET", "/api/health");
  Send("GET", "/api/internal/status", {}, {.headers = {{"X-KS-Manager-Token", token}}});
  Send("GET", "/legal/terms");
  // Must come before the next two requests, which do write a line. It covers the health check, the
  // accepted internal call and the legal page together.
  EXPECT_FALSE(Logged("http request_id"));
  Send("GET", "/api/internal/status");  // refused: logged
  Send("GET", "/api/me");
  std::vector<std::string> lines = LogLines();
  int http_lines = 0;
  for (const std::string& line : lines) http_lines += line.starts_with("http ") ? 1 : 0;
  // The two lines are the refused internal call and /api/me; a third would mean that one of the
  // quiet requests was logged.
  EXPECT_EQ(http_lines, 2);
  EXPECT_TRUE(Logged("path=/api/internal/status status=404"));
}

// Calls WriteError directly with an exception that has no code. The caller sees a bare 500, while
// the log keeps the full message next to the request id, which links the two.
TEST_F(ApiTest, UnexpectedFailuresHideTheirDetail) {
  // 11 is how Beast writes HTTP/1.1.
  HttpRequest request(http::verb::get, "/x", 11);
  Call call(request, {});
  // Set by hand because no handler runs here to give the call an id.
  call.request_id = "0123456789abcdef";
  WriteError(server_->log(), call, std::runtime_error("secret path /etc/x"));
  EXPECT_EQ(call.status(), 500);
  EXPECT_EQ(call.response.body().find("secret"), std::string::npos);
  EXPECT_TRUE(
      Logged("request failed request_id=0123456789abcdef error_code=KS3-5001 path=/x err=secret "
             "path /etc/x"));
}

TEST_F(ApiTest, OversizedBodiesAreRefusedBeforeAnyRoute) {
  // The body is tiny; the flag alone says that the reader found it too large.
  Reply reply = Post("/api/auth/login", {{"username", "x"}}, {.body_too_large = true});
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.Code(), "KS3-5002");
}

TEST_F(ApiTest, ABodySentWhereNoRouteIsSaysTheRouteIsUnknown) {
  // Same flag as in the test above, but an unknown path wins over the size, so the answer is 404
  // and not 400.
  Reply reply = Post("/api/nowhere", {{"username", "x"}}, {.body_too_large = true});
  EXPECT_EQ(reply.status, 404);
}

// The first three fields are the input: the address that connected and the two headers it sent.
// The last two are the client expected from them.
struct ClientCase {
  std::string peer;
  std::string forwarded_for;  // "" for none
  std::string forwarded_proto;
  std::string ip;
  bool secure;
};

TEST(ClientOf, TrustsForwardingHeadersOnlyFromTrustedProxies) {
  std::vector<settings::Prefix> proxies = settings::ParseProxies("10.0.0.0/8");
  const ClientCase cases[] = {
      {"10.0.0.5", "203.0.113.9, 10.0.0.7", "", "203.0.113.9", false},
      {"10.0.0.5", "203.0.113.9, 198.51.100.2", "", "198.51.100.2", false},
      {"10.0.0.5", "bogus, 10.0.0.7", "", "10.0.0.7", false},
      {"10.0.0.5", "10.0.0.8", "", "10.0.0.8", false},
      {"10.0.0.5", "203.0.113.9, bogus", "", "10.0.0.5", false},
      {"10.0.0.5", "", "HTTPS", "10.0.0.5", true},
      {"192.0.2.1", "127.0.0.1", "https", "192.0.2.1", false},
      {"::ffff:10.0.0.5", "203.0.113.9", "", "203.0.113.9", false},
      {"not-an-ip", "203.0.113.9", "https", "not-an-ip", false},
  };
  for (const ClientCase& c : cases) {
    HttpRequest request(http::verb::get, "/", 11);
    // An empty field leaves the header out altogether instead of sending it empty.
    if (!c.forwarded_for.empty()) request.set("X-Forwarded-For", c.forwarded_for);
    if (!c.forwarded_proto.empty()) request.set("X-Forwarded-Proto", c.forwarded_proto);
    Call call(request, Peer{c.peer, false});
    Client client = ClientOf(call, proxies, false);
    EXPECT_EQ(client.ip, c.ip) << c.peer << " / " << c.forwarded_for;
    EXPECT_EQ(client.secure, c.secure) << c.peer << " / " << c.forwarded_proto;
  }
  // The peer lies in the range used above, but with an empty proxy list its header is ignored. The
  // last argument makes the client secure by itself, with no header at all.
  HttpRequest plain(http::verb::get, "/", 11);
  plain.set("X-Forwarded-For", "203.0.113.9");
  Call call(plain, Peer{"10.0.0.5", false});
  EXPECT_EQ(ClientOf(call, {}, false).ip, "10.0.0.5");  // no proxies configured
  EXPECT_TRUE(ClientOf(call, {}, true).secure);
}

TEST(LoopbackHost, AcceptsOnlyLoopbackNames) {
  for (std::string host : {"localhost:8930", "LocalHost", "127.0.0.1:8930", "127.5.6.7",
                           "[::1]:8930", "::1", "[::ffff:127.0.0.1]:80"}) {
    EXPECT_TRUE(LoopbackHost(host)) << host;
  }
  // Near misses are refused too: a trailing dot, a bracket that is never closed and an empty host.
  for (std::string host : {"localhost.", "localhost.:8930", "example.com", "192.168.1.20:8930", "",
                           "[::1", "10.0.0.1"}) {
    EXPECT_FALSE(LoopbackHost(host)) << host;
  }
}

TEST(LogPath, HidesShareTokens) {
  // A share token must not reach the log. Plain numbers and "people" are kept, while "received" is
  // masked like a token along with what follows it, so "/api/shares/received/3" loses its 3 as
  // well.
  const std::pair<std::string, std::string> cases[] = {
      {"/api/shares/AbC-12_x", "/api/shares/{token}"},
      {"/api/shares/received", "/api/shares/{token}"},
      {"/api/shares/received/3", "/api/shares/{token}"},
      {"/api/shares/people", "/api/shares/people"},
      {"/api/shares/42", "/api/shares/42"},
      {"/api/shares", "/api/shares"},
      {"/api/shares/", "/api/shares/"},
      {"/api/boards/7", "/api/boards/7"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(LogPath(path), want) << path;
}

TEST(PathId, ReadsPositiveDecimalIds) {
  // Leading zeros are allowed, and the largest id is the largest int64_t. One more,
  // 9223372036854775808, is in the refused list below: it must not wrap round to a negative id.
  const std::pair<std::string, int64_t> good[] = {
      {"7", 7}, {"007", 7}, {"9223372036854775807", INT64_MAX}};
  for (const auto& [text, want] : good) {
    HttpRequest request(http::verb::get, "/", 11);
    Call call(request, {});
    // Filled in by hand, since no router has matched a path here.
    call.params["id"] = text;
    EXPECT_EQ(PathId(call, "id"), want);
  }
  for (std::string text : {"0", "-4", "1.5", "abc", "9223372036854775808", "", " 7"}) {
    HttpRequest request(http::verb::get, "/", 11);
    Call call(request, {});
    call.params["id"] = text;
    try {
      PathId(call, "id");
      // Reached only when PathId returned instead of throwing; without it a wrongly accepted id
      // would pass unnoticed.
      ADD_FAILURE() << text << " was read";
    } catch (const Error& e) {
      EXPECT_EQ(e.detail(), "bad id") << text;
    }
  }
}

struct DecodeCase {
  std::string name;
  std::string body;
  bool ok;
};

TEST(Decode, ReadsOneObjectWithinTheLimit) {
  auto padded = [](size_t total) {  // {"a":"xxx..."} of exactly `total` bytes
    // The frame {"a":""} takes 8 bytes, so total - 8 letters fill it exactly. A total below 8
    // would wrap round, as size_t has no negative values.
    return "{\"a\":\"" + std::string(total - 8, 'x') + "\"}";
  };
  // The size limit applies to the object, not to what follows it: 3 MiB of trailing text is
  // accepted, one byte too many inside the object is not. For depth the outer object counts as one
  // level, so kMaxJsonDepth - 1 arrays inside it just fit and kMaxJsonDepth do not.
  const DecodeCase cases[] = {
      {"exactly 1 MiB", padded(kMaxJsonBodyBytes), true},
      {"one byte more", padded(kMaxJsonBodyBytes + 1), false},
      {"trailing text", "{\"a\":\"b\"} and then " + std::string(3 << 20, 'z'), true},
      {"empty", "", false},
      {"null", "null", true},
      {"array", "[1]", false},
      {"unknown field", "{\"b\":1}", false},
      {"bad UTF-8", "{\"a\":\"\xff\xfe\"}", false},
      {"cut off", "{\"a\":", false},
      {"nested to the limit",
       "{\"a\":" + std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']') + "}",
       true},
      {"nested past the limit",
       "{\"a\":" + std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']') + "}", false},
  };
  for (const DecodeCase& c : cases) {
    HttpRequest request(http::verb::post, "/", 11);
    request.body() = c.body;
    Call call(request, {});
    try {
      // The list names the allowed members, which is why {"b":1} is refused although it is
      // well-formed JSON.
      Decode(call, {"a"});
      EXPECT_TRUE(c.ok) << c.name;
    } catch (const Error& e) {
      EXPECT_FALSE(c.ok) << c.name;
      EXPECT_TRUE(e.detail().starts_with("the request body is not valid JSON for this endpoint: "))
          << e.detail();
    }
  }
}

TEST(Decode, ARefusalQuotesNoneOfTheBody) {
  // The parser's own reason quotes the text it last read: an unterminated string of nearly
  // 1 MiB, or the start of a typed password.
  const std::string bodies[] = {
      "{\"a\":\"x" + std::string(1000, 'x') + "\u00e9" + std::string(900000, 'y'),
      "{\"a\":\"xsecret",
      "{\"a\":xsecret}",
  };
  for (const std::string& body : bodies) {
    HttpRequest request(http::verb::post, "/", 11);
    request.body() = body;
    Call call(request, {});
    try {
      Decode(call, {"a"});
      ADD_FAILURE() << "a malformed body was accepted";
    } catch (const Error& e) {
      // Two letters are enough to give away a quoted piece of these bodies, however short, and the
      // refusal's own wording contains neither pair. The byte position is still reported, so the
      // sender can find the mistake.
      EXPECT_EQ(e.detail().find("xs"), std::string::npos) << e.detail();
      EXPECT_EQ(e.detail().find("xx"), std::string::npos) << e.detail();
      EXPECT_NE(e.detail().find("at byte "), std::string::npos) << e.detail();
    }
  }
}

// A wrong type is refused, not converted: 3 does not become "3", nor "yes" true. A member that is
// absent is no error and reads as empty text.
TEST(Decode, RefusesMembersOfTheWrongType) {
  nlohmann::json body = {{"name", 3}, {"flag", "yes"}};
  EXPECT_THROW(TextField(body, "name"), Error);
  EXPECT_THROW(BoolField(body, "flag"), Error);
  EXPECT_EQ(TextField(body, "absent"), "");
}

// The path is compared whole once the query is cut off, so "/api/health?x=1" matches and
// "/api/healthz" does not. The method counts as well: a POST to the same path goes to the workers.
TEST(RunsInline, OnlyTheHealthCheckSkipsTheWorkers) {
  struct Case {
    std::string_view method, target;
    bool runs_inline;
  } cases[] = {
      {"GET", "/api/health", true},
      {"HEAD", "/api/health", true},
      {"GET", "/api/health?x=1", true},
      {"POST", "/api/health", false},
      {"GET", "/api/me", false},
      {"GET", "/api/healthz", false},
      {"GET", "/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Server::RunsInline(c.method, c.target), c.runs_inline) << c.method << " " << c.target;
  }
}

}  // namespace
}  // namespace ks::api
