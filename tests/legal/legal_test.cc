/*
 * Checks the built-in legal documents and the functions that read a title, version and date out of
 * Markdown text and render it to HTML. The versions also decide acceptance: a map of accepted
 * versions is current only if it holds each built-in document at its present version.
 */
#include "legal/legal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/errors.h"

namespace ks::legal {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(LegalAll, TheThreeBuiltInDocuments) {
  const std::vector<Doc>& docs = All();
  // Stops the test on a wrong count, because the loop runs over docs and indexes want, which holds
  // three entries.
  ASSERT_EQ(docs.size(), 3u);
  const std::tuple<const char*, const char*> want[] = {{"eula", "End User Licence Agreement"},
                                                       {"terms", "Terms of Service"},
                                                       {"privacy", "Privacy Notice"}};
  for (size_t i = 0; i < docs.size(); ++i) {
    EXPECT_EQ(docs[i].id, std::get<0>(want[i]));
    EXPECT_EQ(docs[i].title, std::get<1>(want[i]));
    EXPECT_EQ(docs[i].version, "1.1");
    EXPECT_EQ(docs[i].effective, "2026-11-01");
    EXPECT_THAT(docs[i].html, HasSubstr("<table>"));
    EXPECT_THAT(docs[i].html, HasSubstr("<blockquote>"));
    // The editors' notes never reach the page.
    EXPECT_THAT(docs[i].html, Not(HasSubstr("Editors")));
  }
}

// Ids match by exact case, so "EULA" is not found. A failed Get also clears the document passed
// in: d held the terms before the call and has an empty id after it, so old content cannot pass
// for a hit.
TEST(LegalGet, ExactIdOnly) {
  Doc d;
  EXPECT_TRUE(Get("terms", d));
  EXPECT_EQ(d.title, "Terms of Service");
  EXPECT_FALSE(Get("EULA", d));
  EXPECT_EQ(d.id, "");
  auto json = nlohmann::json::parse(All()[0].ToJson());
  EXPECT_EQ(json["id"], "eula");
  EXPECT_EQ(json["version"], "1.1");
  EXPECT_EQ(json["effective"], "2026-11-01");
  EXPECT_TRUE(json["html"].is_string());
}

// An empty map, a document left out or an older version such as 1.0 makes the acceptance out of
// date. An entry for an unknown document, here cookies, is ignored.
TEST(LegalCurrent, EveryDocumentAtItsVersion) {
  using Map = std::map<std::string, std::string>;
  EXPECT_EQ(Versions(), (Map{{"eula", "1.1"}, {"terms", "1.1"}, {"privacy", "1.1"}}));
  EXPECT_FALSE(Current({}));
  EXPECT_TRUE(Current({{"eula", "1.1"}, {"terms", "1.1"}, {"privacy", "1.1"}}));
  EXPECT_FALSE(Current({{"eula", "1.0"}, {"terms", "1.1"}, {"privacy", "1.1"}}));
  EXPECT_FALSE(Current({{"terms", "1.1"}, {"privacy", "1.1"}}));
  EXPECT_TRUE(Current({{"eula", "1.1"}, {"terms", "1.1"}, {"privacy", "1.1"}, {"cookies", "9"}}));
}

// HTML comments are skipped, so a title or version inside one does not count. A title needs one #
// and a space. The version must be digits with dots between them: "1." is passed over and the
// search goes on to 4.5. A date not written as 2026-11-01 is left empty without an error.
TEST(LegalParseDocument, TitleVersionAndDate) {
  struct Case {
    std::string text, title, version, effective;
  };
  const Case cases[] = {
      {"# T\n**Version 2** · Effective: 2026-01-02\n", "T", "2", "2026-01-02"},
      {"# T\r\n**Version 1.1.3**\n", "T", "1.1.3", ""},
      {"<!-- # Hidden\n**Version 9** -->\n# Shown  \n**Version 1.0** · Effective: 1 Nov 2026\n",
       "Shown", "1.0", ""},
      {"#Not a title\n## Nor this\n# Title\n**Version 3**", "Title", "3", ""},
      {"# T\nEffective: 2026-11-01 and **Version 1.** then **Version 4.5**", "T", "4.5",
       "2026-11-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Doc d = ParseDocument("x", c.text);
    EXPECT_EQ(d.id, "x");
    EXPECT_EQ(d.title, c.title);
    EXPECT_EQ(d.version, c.version);
    EXPECT_EQ(d.effective, c.effective);
  }
  // Unlike the date, title and version are both required, and the message is the same whichever is
  // absent. "v1.0" does not count as a version because of its letter.
  for (const char* bad :
       {"# T\n**Version v1.0**\n", "**Version 1.0**\n", "<!-- # T -->\n**Version 1**", ""}) {
    SCOPED_TRACE(bad);
    try {
      ParseDocument("x", bad);
      // Ends the test if nothing was thrown. Only InvalidArgument is caught below, so an exception
      // of another type fails the test too.
      FAIL();
    } catch (const InvalidArgument& e) {
      EXPECT_STREQ(e.what(), "no title or no **Version x.y** line");
    }
  }
}

// A single line break in the source becomes a <br />, where standard Markdown would treat it as a
// soft break.
TEST(RenderMarkdown, TablesStrikethroughHardBreaksAndNoRawHtml) {
  struct Case {
    std::string markdown, contains;
  };
  const Case cases[] = {
      {"| a | b |\n|---|---|\n| 1 | 2 |\n", "<td>1</td>"},
      {"| a | b |\n|---|---|\n| 1 | 2 |\n", "<th>a</th>"},
      {"~~gone~~", "<del>gone</del>"},
      {"line one\nline two\n", "<p>line one<br />\nline two</p>"},
      {"*em* and **strong**", "<em>em</em> and <strong>strong</strong>"},
      {"[link](https://example.com)", "<a href=\"https://example.com\">link</a>"},
      {"a < b & c", "a &lt; b &amp; c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_THAT(RenderMarkdown(c.markdown), HasSubstr(c.contains));
  }
  // Each input is held against all four markers, not just the one it was written for. The first
  // three contain raw tags; the last is an ordinary Markdown link whose javascript: target must
  // not reach the HTML.
  for (const char* unsafe : {"<script>alert(1)</script>\n", "text <b onclick=\"x()\">bold</b>\n",
                             "<div>\nblock\n</div>\n", "[x](javascript:alert(1))"}) {
    SCOPED_TRACE(unsafe);
    std::string html = RenderMarkdown(unsafe);
    EXPECT_THAT(html, Not(HasSubstr("<script")));
    EXPECT_THAT(html, Not(HasSubstr("<b ")));
    EXPECT_THAT(html, Not(HasSubstr("<div")));
    EXPECT_THAT(html, Not(HasSubstr("javascript:")));
  }
  // Raw HTML shows as text.
  EXPECT_THAT(RenderMarkdown("<script>alert(1)</script>\n"),
              HasSubstr("<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>"));
  // An inline tag is escaped where it stands, and the words around it stay in the same paragraph.
  EXPECT_THAT(RenderMarkdown("a <b>bold</b> word"),
              HasSubstr("<p>a &lt;b&gt;bold&lt;/b&gt; word</p>"));
  // No automatic links, no typographic quotes.
  EXPECT_THAT(RenderMarkdown("see https://example.com \"quoted\""), Not(HasSubstr("<a ")));
  // Straight quotes are only escaped and two hyphens stay two hyphens, so the text keeps the
  // characters it was written with.
  EXPECT_THAT(RenderMarkdown("\"quoted\" -- text"), HasSubstr("&quot;quoted&quot; -- text"));
}

}  // namespace
}  // namespace ks::legal
