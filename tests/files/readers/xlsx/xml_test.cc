#include "files/readers/xlsx/xml.h"

#include <absl/strings/str_cat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "files/readers/xlsx/errors.h"

namespace ks::files::readers::xlsx {
namespace {

using ::testing::HasSubstr;

constexpr int64_t kBig = 1 << 30;

XmlNode Parse(const std::string& doc, int64_t budget = kBig) {
  MemorySource src(doc);
  return ParseXmlTree(src, budget);
}

// The message of the failure of parsing `doc`, and whether it was the
// "too large" ParseError.
std::pair<std::string, bool> Failure(const std::string& doc, int64_t budget = kBig) {
  try {
    Parse(doc, budget);
  } catch (const ParseError& e) {
    return {e.what(), true};
  } catch (const std::exception& e) {
    return {e.what(), false};
  }
  return {"", false};
}

std::string Nested(int depth, const std::string& attrs_each = "") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e" + attrs_each + ">";
  for (int i = 0; i < depth; ++i) s += "</e>";
  return s;
}

TEST(TagLimit, TagOfExactlyTheLimitIsAccepted) {
  // Bytes from after "<" to ">" included: "a" + " x=\"" + value + "\"" + "/>".
  const int64_t fixed = 1 + 4 + 1 + 2;
  std::string at_limit =
      "<a x=\"" + std::string(TagLimitReader::kMaxTagBytes - fixed, 'v') + "\"/>";
  EXPECT_EQ(Parse(at_limit).name.local, "a");
  std::string over =
      "<a x=\"" + std::string(TagLimitReader::kMaxTagBytes - fixed + 1, 'v') + "\"/>";
  auto [msg, too_large] = Failure(over);
  EXPECT_TRUE(too_large);
  EXPECT_EQ(msg, kTooLargeToRead);
}

TEST(TagLimit, QuotesAndBangTags) {
  // ">" inside an attribute value does not end the tag.
  EXPECT_EQ(Parse("<a x='1>2'/>").attr("x"), "1>2");
  // A long comment passes when a ">" comes early, even though the comment
  // runs on: in "<!" tags the first ">" ends the tag for counting.
  std::string long_comment = "<a><!-- a > b " + std::string(2 * 1048576, 'c') + " --></a>";
  EXPECT_EQ(Parse(long_comment).name.local, "a");
  std::string no_gt = "<a><!-- " + std::string(2 * 1048576, 'c') + " --></a>";
  EXPECT_TRUE(Failure(no_gt).second);
}

TEST(Decoder, DepthLimit) {
  EXPECT_EQ(Parse(Nested(64)).name.local, "e");
  EXPECT_TRUE(Failure(Nested(65)).second);
}

TEST(Decoder, NamespaceDeclarationsInScope) {
  auto decls = [](int from, int count) {
    std::string s;
    for (int i = from; i < from + count; ++i) {
      absl::StrAppend(&s, " xmlns:p", i, "=\"urn:", i, "\"");
    }
    return s;
  };
  EXPECT_NO_THROW(Parse("<r" + decls(0, 1024) + "/>"));
  EXPECT_TRUE(Failure("<r" + decls(0, 1025) + "/>").second);
  // Declarations of ended elements no longer count.
  std::string siblings = "<r><a" + decls(0, 1000) + "/><b" + decls(0, 1000) + "/></r>";
  EXPECT_NO_THROW(Parse(siblings));
  std::string nested = "<r" + decls(0, 1000) + "><b" + decls(1000, 25) + "/></r>";
  EXPECT_TRUE(Failure(nested).second);
}

TEST(Tree, TextAndChildren) {
  XmlNode c = Parse("<c>ab<x/>cd</c>");
  EXPECT_EQ(c.text, "ab");
  ASSERT_EQ(c.children.size(), 1u);
  EXPECT_EQ(c.children[0].name.local, "x");
  EXPECT_EQ(c.children[0].text, "");
  EXPECT_EQ(Parse("<v>1<!--n-->2</v>").text, "12");
  EXPECT_EQ(Parse("<v><![CDATA[a<b]]> &amp; &#65;</v>").text, "a<b & A");
}

TEST(Tree, NamespacesAndAttributes) {
  XmlNode n = Parse("<m:a xmlns:m=\"urn:m\" xmlns:r=\"urn:r\" r:id=\"rId1\" s=\"\"/>");
  EXPECT_EQ(n.name.space, "urn:m");
  EXPECT_EQ(n.name.local, "a");
  EXPECT_EQ(n.AttrNS("urn:r", "id"), "rId1");
  EXPECT_EQ(n.attr("id"), "");  // namespaced attributes need AttrNS
  ASSERT_NE(n.AttrOk("s"), nullptr);
  EXPECT_EQ(*n.AttrOk("s"), "");
  EXPECT_EQ(n.AttrOk("t"), nullptr);
}

TEST(Tree, Budget) {
  EXPECT_NO_THROW(Parse("<a/>", 96));
  EXPECT_NO_THROW(Parse("<a></a>", 96));
  EXPECT_TRUE(Failure("<a>x</a>", 96).second);
  // 96 + 64 + 1 + 1 for one attribute x="1".
  EXPECT_NO_THROW(Parse("<a x=\"1\"/>", 162));
  EXPECT_TRUE(Failure("<a x=\"1\"/>", 161).second);
}

// A namespace URI is copied into the name of every element and attribute
// that uses its prefix, so a long one multiplies the memory and time a few
// bytes of markup cost.
TEST(Decoder, NamespaceLength) {
  const std::string at_limit(XmlDecoder::kMaxNamespaceBytes, 'u');
  EXPECT_EQ(Parse("<p:a xmlns:p=\"" + at_limit + "\"/>").name.space, at_limit);
  EXPECT_TRUE(Failure("<p:a xmlns:p=\"" + at_limit + "u\"/>").second);
  EXPECT_TRUE(Failure("<a xmlns=\"" + at_limit + "u\"/>").second);
}

TEST(Tree, BudgetCountsTheElementNamespace) {
  // 96 for the element and 5 for the bytes of its namespace "urn:n".
  EXPECT_NO_THROW(Parse("<a xmlns=\"urn:n\"/>", 101));
  EXPECT_TRUE(Failure("<a xmlns=\"urn:n\"/>", 100).second);
  EXPECT_TRUE(Failure("<r><a xmlns=\"urn:n\"/></r>", 196).second);
}

TEST(Tree, NoElement) {
  EXPECT_EQ(Failure("<?xml version=\"1.0\"?><!-- only a comment -->"),
            std::make_pair(std::string("no element found"), false));
  EXPECT_EQ(Failure(""), std::make_pair(std::string("no element found"), false));
}

TEST(Tree, BytesAfterTheRootAreNotRead) { EXPECT_EQ(Parse("<a/><b/>garbage").name.local, "a"); }

struct RefusedCase {
  const char* name;
  std::string doc;
  const char* message_part;
};

TEST(Tokenizer, RefusesUnsafeAndMalformedDocuments) {
  const RefusedCase cases[] = {
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM "
       "\"file:///etc/passwd\">]><a>&e;</a>",
       "entity declarations are not allowed"},
      {"billion laughs",
       "<!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;&l;\">]><a>&l2;</a>",
       "entity declarations are not allowed"},
      {"undefined entity", "<a>&nope;</a>", "undefined entity"},
      {"undeclared entity with external subset", "<!DOCTYPE a SYSTEM \"x.dtd\"><a>&nope;</a>",
       "invalid character entity &nope;"},
      {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
       "encoding \"ISO-8859-1\" is not supported"},
      {"other version", "<?xml version=\"1.1\"?><a/>", "unsupported version"},
      // A declared default would be copied into every element of that
      // name: a short default and many empty elements make gigabytes.
      {"attribute default", "<!DOCTYPE a [<!ATTLIST c big CDATA \"xxxx\">]><a><c/><c/></a>",
       "attribute defaults are not allowed"},
      {"fixed attribute", "<!DOCTYPE a [<!ATTLIST a v CDATA #FIXED \"1\">]><a/>",
       "attribute defaults are not allowed"},
      {"mismatched tag", "<a><b></a>", "mismatched tag"},
      {"truncated", "<a><b>", "XML syntax error"},
  };
  for (const RefusedCase& c : cases) {
    auto [msg, too_large] = Failure(c.doc);
    EXPECT_FALSE(too_large) << c.name;
    EXPECT_THAT(msg, HasSubstr(c.message_part)) << c.name;
  }
}

TEST(Tree, NodeLimit) {
  std::string many = "<r>";
  for (int i = 0; i < 1048576; ++i) many += "<a/>";
  many += "</r>";
  EXPECT_TRUE(Failure(many).second);
}

}  // namespace
}  // namespace ks::files::readers::xlsx
