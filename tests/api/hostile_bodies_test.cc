// Request bodies written to hurt the server: nesting deep enough to exhaust the stack of
// anything that walks the value, and malformed bodies whose text must not be repeated.
#include <gtest/gtest.h>

#include <string>

#include "api/api_fixture.h"
#include "api/reply.h"

namespace ks::api {
namespace {

using testing::ApiTest;
using testing::Reply;

// `levels` arrays, one inside the next.
std::string Nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

constexpr size_t kHostileDepth = 100000;

TEST(DecodeText, RefusesDeepNestingWithABadRequest) {
  for (const std::string& text : {Nested(kHostileDepth), "{\"a\":" + Nested(kHostileDepth) + "}"}) {
    try {
      DecodeText(text);
      ADD_FAILURE() << "a value nested " << kHostileDepth << " deep was accepted";
    } catch (const Error& e) {
      EXPECT_TRUE(e.Is("KS3-5002"));
      EXPECT_EQ(e.status(), 400);
    }
  }
  EXPECT_NO_THROW(DecodeText(Nested(kMaxJsonDepth)));
  EXPECT_THROW(DecodeText(Nested(kMaxJsonDepth + 1)), Error);
  EXPECT_THROW(DecodeText("[1] [2]"), Error);  // one whole value, unlike a body
}

class HostileBodyTest : public ApiTest {};

TEST_F(HostileBodyTest, DeepNestingIsRefusedOnEveryRouteThatTakesAValue) {
  const std::string deep = Nested(kHostileDepth);
  store::User user = AddReadyUser("pat");
  const std::string session = SignIn("pat");
  struct Case {
    std::string method, target, body;
  } cases[] = {
      {"POST", "/api/ask", "{\"question\":\"sales\",\"source_id\":1,\"choices\":" + deep + "}"},
      {"POST", "/api/answers/1/choices", "{\"choices\":" + deep + "}"},
      {"POST", "/api/answers/1/feedback", "{\"verdict\":\"wrong\",\"choices\":" + deep + "}"},
      {"POST", "/api/ask/read", "{\"question\":" + deep + "}"},
  };
  for (const Case& c : cases) {
    Reply reply = Send(c.method, c.target, c.body, {.headers = {{"X-KS", "1"}}, .cookie = session});
    EXPECT_EQ(reply.status, 400) << c.target << ": " << reply.body.substr(0, 300);
    EXPECT_EQ(reply.Code(), "KS3-5002") << c.target;
  }
}

TEST_F(HostileBodyTest, AMalformedLoginRepeatsNoneOfItsText) {
  AddReadyUser("ann");
  const std::string typed = "Tr0ub4dor-secret";
  // The password's string is never closed, so the parser stops inside it.
  const std::string bodies[] = {
      "{\"username\":\"ann\",\"password\":\"" + typed,
      "{\"username\":\"ann\",\"password\":\"" + typed + "\n\"}",
      "{\"username\":\"ann\",\"password\":" + typed + "}",
  };
  for (const std::string& body : bodies) {
    Reply reply = Send("POST", "/api/auth/login", body, {.headers = {{"X-KS", "1"}}});
    EXPECT_EQ(reply.status, 400) << reply.body;
    EXPECT_EQ(reply.Code(), "KS3-5002");
    EXPECT_EQ(reply.body.find("Tr0ub"), std::string::npos) << reply.body;
    EXPECT_FALSE(Logged("Tr0ub"));
  }
}

}  // namespace
}  // namespace ks::api
