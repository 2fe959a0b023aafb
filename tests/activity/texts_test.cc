/*
 * Checks the two readers that turn provider JSON into plain text: RequestParts splits a request
 * into role and text pairs, and ReplyText pulls a single string out of a reply. Both take a raw
 * body and recognise the provider by the keys it holds, so each table covers several shapes along
 * with bodies that fit none.
 */
#include "activity/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::activity {
namespace {

using Parts = std::vector<RequestPart>;

// Two outcomes without text must stay apart: an empty list means the shape was understood but held
// no text, as with token numbers, while nullopt means the body could not be read as a request.
TEST(RequestPartsTest, ProviderShapes) {
  struct Case {
    std::string name;
    std::string body;
    std::optional<Parts> want;
  };
  // Blocks inside one message are joined, "x" and "y" to "xy", but batch parts stay separate. The
  // system text is put first even when the body has it after the messages.
  const Case cases[] = {
      {"chat with an image part",
       R"({"messages":[{"role":"system","content":"be brief"},)"
       R"({"role":"user","content":[{"type":"text","text":"hi"},{"type":"image_url"}]}]})",
       Parts{{"system", "be brief"}, {"user", "hi"}}},
      {"top-level system blocks come first",
       R"({"messages":[{"role":"user","content":"q"}],"system":[{"text":"a"},{"text":"b"}]})",
       Parts{{"system", "ab"}, {"user", "q"}}},
      {"gemini contents and instruction",
       R"({"systemInstruction":{"parts":[]},"contents":[{"role":"user","parts":[{"text":"x"},{"text":"y"}]}]})",
       Parts{{"system", ""}, {"user", "xy"}}},
      {"embedding input list", R"({"input":["a","b","c"]})",
       Parts{{"text", "a"}, {"text", "b"}, {"text", "c"}}},
      {"embedding tokens give nothing", R"({"input":[1,2,3]})", Parts{}},
      {"embedding input text", R"({"input":"one"})", Parts{{"text", "one"}}},
      {"gemini batch parts are not joined",
       R"({"requests":[{"content":{"parts":[{"text":"a"},{"text":"b"}]}},)"
       R"({"content":{"parts":[{"text":"c"},{"text":"d"}]}}]})",
       Parts{{"text", "a"}, {"text", "b"}, {"text", "c"}, {"text", "d"}}},
      {"messages of the wrong kind", R"({"messages":{"role":"user"}})", std::nullopt},
      {"not JSON", "hello", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RequestParts(c.body), c.want);
  }
}

// There is no separate failure result: an unreadable body gives an empty string, the same as a
// reply without text.
TEST(ReplyTextTest, ProviderShapes) {
  struct Case {
    std::string name;
    std::string body;
    std::string want;
  };
  // A null content is passed over and the next choice is used. A list where message.content should
  // be a string drops the whole body, so the valid "b" beside it is not used.
  const Case cases[] = {
      {"local chat", R"({"message":{"content":"local"}})", "local"},
      {"first choice with text wins",
       R"({"choices":[{"message":{"content":null}},{"message":{"content":"second"}}]})", "second"},
      {"text blocks joined",
       R"({"content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]})", "ab"},
      {"candidates run together",
       R"({"candidates":[{"content":{"parts":[{"text":"x"}]}},{"content":{"parts":[{"text":"y"}]}}]})",
       "xy"},
      {"a key of the wrong kind spoils the body",
       R"({"message":{"content":[{"text":"a"}]},"content":"b"})", ""},
      {"not JSON", "{", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplyText(c.body), c.want);
  }
}

}  // namespace
}  // namespace ks::activity
