// The web client's pages, the brand files and the help site.
#include "api/public_pages.h"

#include <gtest/gtest.h>

#include <map>

#include "api/api_fixture.h"
#include "brand/brand.h"

namespace ks::api {
namespace {

using testing::Reply;

// The closure owns the map, and the views it returns point into that map, so they hold only while
// the closure lives. Lookup is by exact name: "images/" or "a/../b" finds nothing unless a file is
// stored under that very key. The transparent std::less<> lets find take the string_view without
// building a string.
FileTree Tree(std::map<std::string, std::string, std::less<>> files) {
  return [files = std::move(files)](std::string_view name) -> std::optional<std::string_view> {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return std::string_view(it->second);
  };
}

class PagesTest : public testing::ApiTest {
 protected:
  PagesTest() {
    // The trees hold files that the tests expect to be refused, manager.html in the web tree and
    // .source-hash in the help tree. A 404 for them therefore shows a refusal and not a missing
    // file.
    Rebuild({.web = Tree({{"index.html", "<html><head><title>x</title></head><body></body></html>"},
                          {"assets/app-1a2b.js", "console.log(1)"},
                          {"fonts-LICENSE.txt", "licence"},
                          {"manager.html", "<html></html>"}}),
             .help = Tree({{"index.html", "<p>{{KS_VERSION}} and {{KS_VERSION}}</p>"},
                           {"images/shot.webp", "RIFF"},
                           {"search.json", "{\"v\":\"{{KS_VERSION}}\"}"},
                           {".source-hash", "abc"}})});
  }
};

TEST_F(PagesTest, WebClientPaths) {
  struct Case {
    std::string path;
    int status;
    std::string cache;  // "" when not checked
    bool start_page;
  };
  // A path that names no file gets the start page, as /boards/7/edit does, but /assets/gone.js and
  // /notes.old get 404. /apiary shares its first letters with /api and is still a page of the
  // client, so the API prefix has to end at a slash or at the end of the path.
  // /assets/../manager.html would name an existing file once resolved.
  const Case cases[] = {
      {"/", 200, "no-cache", true},
      {"/index.html", 200, "no-cache", true},
      {"/signin", 200, "no-cache", true},
      {"/boards/7/edit", 200, "no-cache", true},
      {"/apiary", 200, "no-cache", true},
      {"/assets/app-1a2b.js", 200, "public, max-age=31536000, immutable", false},
      {"/fonts-LICENSE.txt", 200, "no-store", false},
      {"/assets/gone.js", 404, "", false},
      {"/notes.old", 404, "", false},
      {"/manager.html", 404, "", false},
      {"/assets/../manager.html", 404, "", false},
  };
  for (const Case& c : cases) {
    Reply reply = Send("GET", c.path);
    EXPECT_EQ(reply.status, c.status) << c.path;
    if (!c.cache.empty()) {
      EXPECT_EQ(reply.Header("Cache-Control"), c.cache) << c.path;
    }
    // The index.html of the fixture holds no ks-brand text, so finding it shows that the page went
    // through the branding step. Comparing with start_page also checks that other files and error
    // replies come without it.
    EXPECT_EQ(reply.body.find("ks-brand") != std::string::npos, c.start_page) << c.path;
  }
  // Both the bare prefix and an unknown route below it answer with an API error code, not with the
  // start page that other unknown paths get.
  for (std::string path : {"/api/nothing", "/api"}) {
    Reply reply = Send("GET", path);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.Code(), "KS3-5004") << path;
  }
  EXPECT_EQ(Send("POST", "/signin", "", {.headers = {{"X-KS", "1"}}}).status, 405);
}

TEST_F(PagesTest, BrandFiles) {
  Reply favicon = Send("GET", "/favicon.svg");
  Reply logo = Send("GET", "/brand/logo.svg");
  EXPECT_EQ(favicon.body, logo.body);
  EXPECT_EQ(favicon.body, std::string(brand::Asset("logo.svg")));
  EXPECT_EQ(logo.Header("Content-Type"), "image/svg+xml");
  EXPECT_EQ(Send("GET", "/brand/colours.css").status, 200);
  nlohmann::json info = Send("GET", "/api/brand").Json();
  EXPECT_EQ(info["product"], brand::Product());
}

TEST_F(PagesTest, HelpSite) {
  // Without the closing slash a browser would resolve the relative links of the index against /
  // and miss the help site, hence the redirect.
  Reply root = Send("GET", "/help");
  EXPECT_EQ(root.status, 301);
  EXPECT_EQ(root.Header("Location"), "/help/");
  Reply index = Send("GET", "/help/");
  // The placeholder stands twice in the fixture's page, so replacing just the first one would fail
  // here.
  EXPECT_EQ(index.body, "<p>9.9.9-test and 9.9.9-test</p>");
  EXPECT_EQ(index.Header("Cache-Control"), "no-cache");
  EXPECT_EQ(Send("GET", "/help/images/shot.webp").Header("Cache-Control"), "public, max-age=86400");
  // The search index goes out as stored, with its placeholder untouched, unlike the HTML page.
  EXPECT_EQ(Send("GET", "/help/search.json").body, "{\"v\":\"{{KS_VERSION}}\"}");
  // The last two would reach index.html and images/shot.webp if dot segments or doubled slashes
  // were tidied up first. /help/images/ is a folder and gets no listing.
  for (std::string path : {"/help/.source-hash", "/help/images/", "/help/nope.html",
                           "/help/images/../index.html", "/help/images//shot.webp"}) {
    EXPECT_EQ(Send("GET", path).status, 404) << path;
  }
}

// The help site built into the program: every guide of the search index is there, and every
// page links only to files that are.
TEST(HelpSiteTree, IndexAndLinksNameFilesThatExist) {
  FileTree site = EmbeddedTree("site/");
  ASSERT_TRUE(site("index.html"));
  std::optional<std::string_view> index = site("search.json");
  ASSERT_TRUE(index);
  nlohmann::json parsed = nlohmann::json::parse(*index);
  // With an empty guide list the loop below would pass without checking a single page.
  ASSERT_FALSE(parsed["guides"].empty());
  for (const auto& guide : parsed["guides"]) {
    std::string file = guide["f"];
    std::optional<std::string_view> page = site(file);
    ASSERT_TRUE(page) << file;
    std::string_view rest = *page;
    // Quotes are taken in pairs: the opening one is skipped, the value runs up to the closing one,
    // and the scan goes on behind it. For href="a.html" id="b" the values are a.html and b, and
    // the text between them is not read as a value.
    for (size_t at; (at = rest.find_first_of("\"")) != std::string_view::npos;) {
      // Each quoted value that ends in .html, .css or .js names a file of the site.
      rest = rest.substr(at + 1);
      std::string_view value = rest.substr(0, rest.find('"'));
      rest = rest.substr(value.size() + 1);
      // The value is looked up as written, from the root of the site. A link with an anchor, such
      // as a.html#top, ends in none of these and is not checked here.
      if (value.ends_with(".html") || value.ends_with(".css") || value.ends_with(".js")) {
        EXPECT_TRUE(site(value)) << file << " names " << value;
      }
    }
  }
  for (const auto& section : parsed["sections"]) {
    // A section is an array: first the position of its guide, then the anchor. The bound is
    // asserted before that position is used to pick the guide.
    ASSERT_LT(section[0].get<size_t>(), parsed["guides"].size());
    std::string anchor = section[1];
    if (anchor.empty()) continue;
    std::string file = parsed["guides"][section[0].get<size_t>()]["f"];
    // The page can be dereferenced unchecked because the loop above has already asserted that the
    // file of each guide exists.
    EXPECT_NE(site(file)->find("id=\"" + anchor + "\""), std::string_view::npos)
        << file << "#" << anchor;
  }
}

TEST(BrandPage, WritesTheBrandIntoTheStartPage) {
  std::string product = brand::Product();
  std::string page = BrandPage("<head><title>a</title><title>b</title></head>");
  EXPECT_EQ(page.find("<title>a</title>"), std::string::npos);
  size_t first = page.find("<title>" + product + "</title>");
  ASSERT_NE(first, std::string::npos);
  // Searching from first + 1 finds the second title, so both must have been replaced.
  EXPECT_NE(page.find("<title>" + product + "</title>", first + 1), std::string::npos);
  // The brand is JSON inside a double-quoted attribute. Its own quotes must be written as &#34;,
  // or the first of them would end the attribute.
  size_t meta = page.find("<meta name=\"ks-brand\" content=\"{&#34;id&#34;:");
  ASSERT_NE(meta, std::string::npos);
  EXPECT_LT(meta, page.find("</head>"));
  // Without a closing head tag there is no place for the meta element: the title is still replaced
  // and nothing is added.
  EXPECT_EQ(BrandPage("<title>a</title><body>"), "<title>" + product + "</title><body>");
}

TEST(ContentTypeOf, ByExtension) {
  EXPECT_EQ(ContentTypeOf("a/b.html"), "text/html; charset=utf-8");
  EXPECT_EQ(ContentTypeOf("x.webp"), "image/webp");
  EXPECT_EQ(ContentTypeOf("x.unknown"), "application/octet-stream");
  // The dot belongs to the folder, so the file has no extension and gets the same type as an
  // unknown one.
  EXPECT_EQ(ContentTypeOf("dir.d/file"), "application/octet-stream");
}

}  // namespace
}  // namespace ks::api
