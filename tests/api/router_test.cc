// Pattern matching of the router: specificity, named and trailing parts, HEAD, 405 and the
// fallback.
#include "api/router.h"

#include <gtest/gtest.h>

namespace ks::api {
namespace {

struct RouteCase {
  std::string method;
  std::string path;
  int status;
  std::string handled_by;  // the pattern that answered, "" when none did
  std::string param;       // "name=value" of one expected named part, or ""
};

class RouterTest : public ::testing::TestWithParam<RouteCase> {
 protected:
  RouterTest() {
    // The patterns with a named part are added before the literal ones that overlap them, so
    // /api/shares/people can win only by being more specific, not by coming first.
    for (std::string pattern : {"/api/shares/{token}", "/api/shares/people", "/api/boards/{id}",
                                "/api/boards/groups", "/help/{path...}", "/api/a/{x}/b"}) {
      router_.Add("GET", pattern, Answer(pattern));
    }
    // The same path shape as the GET pattern but with another name for its part: the name that
    // reaches the handler is that of the pattern for the request's own method.
    router_.Add("DELETE", "/api/shares/{id}", Answer("DELETE /api/shares/{id}"));
    router_.Add("POST", "/api/boards/{id}", Answer("POST /api/boards/{id}"));
    router_.SetFallback(Answer("fallback"));
  }
  // The handler reports itself in the body as pattern, bar, parameters, for example
  // "/api/a/{x}/b|x=1". Parameters are joined without a separator, which is enough for patterns
  // with one named part.
  static Handler Answer(std::string name) {
    return [name](Call& call) {
      call.response.result(http::status::ok);
      std::string params;
      for (const auto& [key, value] : call.params) params += key + "=" + value;
      call.response.body() = name + "|" + params;
    };
  }
  Router router_;
};

TEST_P(RouterTest, Matches) {
  const RouteCase& c = GetParam();
  // Beast writes the HTTP version as a number, so 11 is HTTP/1.1.
  HttpRequest request(http::string_to_verb(c.method), c.path, 11);
  Call call(request, {});
  router_.Serve(call);
  EXPECT_EQ(call.status(), c.status);
  std::string body = call.response.body();
  std::string handled = body.substr(0, body.find('|'));
  // An empty expectation is skipped, not compared, so the 405 rows check just the status.
  if (!c.handled_by.empty()) {
    EXPECT_EQ(handled, c.handled_by) << body;
  }
  if (!c.param.empty()) {
    EXPECT_EQ(body.substr(body.find('|') + 1), c.param);
  }
}

// The literal /api/boards/groups exists for GET alone, so a POST there falls to {id} with the
// value "groups". HEAD is served by the GET pattern. A path known under other methods gives 405
// and not the fallback, and the fallback itself refuses POST. A trailing part may be empty, as
// /help/ shows, while a single named part may not.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RouterTest,
    ::testing::Values(
        RouteCase{"GET", "/api/shares/people", 200, "/api/shares/people", ""},
        RouteCase{"GET", "/api/shares/AbC-12_x", 200, "/api/shares/{token}", "token=AbC-12_x"},
        RouteCase{"DELETE", "/api/shares/7", 200, "DELETE /api/shares/{id}", "id=7"},
        RouteCase{"DELETE", "/api/shares/people", 200, "DELETE /api/shares/{id}", "id=people"},
        RouteCase{"GET", "/api/boards/groups", 200, "/api/boards/groups", ""},
        RouteCase{"POST", "/api/boards/groups", 200, "POST /api/boards/{id}", "id=groups"},
        RouteCase{"HEAD", "/api/boards/3", 200, "/api/boards/{id}", "id=3"},
        RouteCase{"PUT", "/api/boards/3", 405, "", ""},
        RouteCase{"GET", "/api/a/1/b", 200, "/api/a/{x}/b", "x=1"},
        RouteCase{"GET", "/api/a//b", 200, "fallback", ""},  // a named part is never empty
        RouteCase{"GET", "/help/", 200, "/help/{path...}", "path="},
        RouteCase{"GET", "/help/images/a.webp", 200, "/help/{path...}", "path=images/a.webp"},
        RouteCase{"GET", "/api/boards/3/extra", 200, "fallback", ""},
        RouteCase{"GET", "/anything", 200, "fallback", ""},
        RouteCase{"POST", "/anything", 405, "", ""}));

TEST(RouterWithoutFallback, UnknownPathIsPlain404) {
  Router router;
  router.Add("GET", "/a", [](Call&) {});
  HttpRequest request(http::verb::get, "/b", 11);
  Call call(request, {});
  router.Serve(call);
  // With no fallback set the router writes the reply itself, and the body ends in a line break.
  EXPECT_EQ(call.status(), 404);
  EXPECT_EQ(call.response.body(), "404 page not found\n");
}

TEST(RouterRegistration, RefusesDuplicatesAndMisplacedTrailingParts) {
  Router router;
  router.Add("GET", "/a/{id}", [](Call&) {});
  // Refused at registration: the same method and pattern a second time, a trailing part that is
  // not the last one, and a pattern without a leading slash.
  EXPECT_THROW(router.Add("GET", "/a/{id}", [](Call&) {}), std::exception);
  EXPECT_THROW(router.Add("GET", "/a/{rest...}/b", [](Call&) {}), std::exception);
  EXPECT_THROW(router.Add("GET", "a", [](Call&) {}), std::exception);
}

}  // namespace
}  // namespace ks::api
