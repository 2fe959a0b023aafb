/*
 * Pins the exact text ToJson writes, including escapes, number forms and indentation, and the
 * errors raised for malformed or unexpected input.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace ks {
namespace {

TEST(Json, WritesLikeGo) {
  nlohmann::ordered_json j;
  // The ordered type keeps insertion order, so z is written before a.
  j["z"] = "a<b>&c";
  j["a"] = 1;
  j["list"] = {1.5, 0.1, 1e21, 1e-7, 100.0, -0.0};
  j["sep"] = "x\xE2\x80\xA8y";
  j["empty"] = nlohmann::ordered_json::object();
  EXPECT_EQ(ToJson(j), R"({"z":"a\u003cb\u003e\u0026c","a":1,"list":[1.5,0.1,1e+21,1e-7,100,-0],)"
                       R"("sep":"x\u2028y","empty":{}})");
  EXPECT_EQ(ToJson(j["z"], {.escape_html = false}), R"("a<b>&c")");
}

TEST(Json, InvalidUtf8DoesNotThrow) {
  // The literal is split because a hex escape swallows following hex digits, and b is one.
  nlohmann::json j = {{"bad",
                       "a\xff"
                       "b"}};
  std::string out;
  ASSERT_NO_THROW(out = ToJson(j));
  EXPECT_EQ(out,
            "{\"bad\":\"a\xEF\xBF\xBD"
            "b\"}");
}

TEST(Json, AsciiAndIndent) {
  nlohmann::ordered_json j = {{"k", "\xC3\xA9\xF0\x9F\x98\x80"}, {"n", {1, 2}}};
  EXPECT_EQ(ToJson(j, {.ascii = true}), R"({"k":"\u00e9\ud83d\ude00","n":[1,2]})");
  EXPECT_EQ(ToJson(j, {.indent = 2}),
            "{\n  \"k\": \"\xC3\xA9\xF0\x9F\x98\x80\",\n  \"n\": [\n    1,\n    2\n  ]\n}");
}

TEST(Json, StrictInputNamesUnknownField) {
  const auto j = ParseJson(R"({"name":"x","colour":"red"})");
  EXPECT_NO_THROW(RequireKnownFields(j, {"name", "colour"}));
  try {
    RequireKnownFields(j, {"name"});
    FAIL();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "json: unknown field \"colour\"");
  }
  // An array has no fields to check and is rejected outright.
  EXPECT_THROW(RequireKnownFields(ParseJson("[1]"), {"name"}), InvalidArgument);
  EXPECT_THROW(ParseJson("{\"a\":"), InvalidArgument);
}

}  // namespace
}  // namespace ks
