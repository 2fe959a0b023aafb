// The Manager's page server: one branded page for every page address, the bundled assets, and
// nothing else of the tree.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "brand/brand.h"
#include "manager/console_client.h"
#include "manager/console_start.h"
#include "manager/run_support.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

using testing::ConsoleClient;
using testing::ConsoleReply;

// Serves a small in-memory page tree through a running Manager and checks what each address
// returns. TreeOf wraps a map as the lookup by name, Start passes it in the options and records
// the URL, and a ConsoleClient then asks for pages over loopback. Start has to come first in a
// test, since the Manager and its URL exist only after it.
constexpr std::string_view kPage =
    "<html><head><title>Manager</title></head><body><div id=\"app\"></div></body></html>";

// The returned lambda owns the map and the views it hands out point into it, so a view is good
// only while that function object lives. The transparent std::less<> lets find take the
// string_view as it is.
PageTree TreeOf(std::map<std::string, std::string, std::less<>> files) {
  return [files = std::move(files)](std::string_view name) -> std::optional<std::string_view> {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return std::string_view(it->second);
  };
}

class ConsolePagesTest : public ::testing::Test {
 protected:
  void Start(PageTree tree) {
    Options o = testing::ConsoleOptions(dir_.path());
    o.web = std::move(tree);
    run_ = std::make_unique<testing::RunningManager>(std::move(o));
    url_ = run_->Url();
    ASSERT_FALSE(url_.empty()) << run_->console();
  }

  // Declared before run_, so it is destroyed after it and outlives the Manager that works in the
  // folder.
  ks::testing::TempDir dir_;
  std::unique_ptr<testing::RunningManager> run_;
  std::string url_;
};

TEST_F(ConsolePagesTest, EveryPageAddressGetsTheBrandedPageAndAssetsAreServed) {
  Start(TreeOf({{"manager.html", std::string(kPage)},
                {"assets/manager-1.js", "console.log(1)"},
                {"fonts-LICENSE.txt", "licence"},
                {"favicon.ico", "icon"}}));
  ConsoleClient c(url_);
  struct Case {
    std::string path;
    int status;
    std::string content_type, cache, body_has;
  };
  // "ks-brand" does not occur in kPage, so the /network row passes only if the server added it.
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", "no-cache", "id=\"app\""},
      {"/network", 200, "text/html; charset=utf-8", "no-cache", "ks-brand"},
      {"/audit/../logs//", 200, "text/html; charset=utf-8", "no-cache", "id=\"app\""},
      {"/assets/manager-1.js", 200, "text/javascript; charset=utf-8",
       "public, max-age=31536000, immutable", "console.log(1)"},
      {"/fonts-LICENSE.txt", 200, "text/plain; charset=utf-8", "no-store", "licence"},
      {"/assets/missing.js", 404, "", "", ""},
      {"/assets/missing/", 404, "", "", ""},
      // Only the assets folder and the licence text are handed out by name.
      {"/favicon.ico", 404, "", "", ""},
      {"/manager.html", 404, "", "", ""},
      {"/assets/../manager.html", 404, "", "", ""},
  };
  for (const Case& k : cases) {
    ConsoleReply r = c.Get(k.path);
    EXPECT_EQ(r.status, k.status) << k.path;
    // Other statuses stop here, so the empty strings in the 404 rows are never compared.
    if (k.status != 200) continue;
    EXPECT_EQ(r.Header("Content-Type"), k.content_type) << k.path;
    EXPECT_EQ(r.Header("Cache-Control"), k.cache) << k.path;
    EXPECT_TRUE(absl::StrContains(r.body(), k.body_has)) << k.path << ": " << r.body();
  }
  const std::string page = c.Get("/").body();
  EXPECT_TRUE(absl::StrContains(page, "<title>" + brand::Current().product + "</title>")) << page;
  EXPECT_EQ(c.Send("POST", "/network", "{}", "1").status, 405);
  EXPECT_EQ(c.Get("/manager/api/nothing").Code(), "KS3-5004");
}

TEST_F(ConsolePagesTest, ABuildWithoutThePageSaysSo) {
  // The tree has an asset but no manager.html, so a page address has nothing to show and gets a
  // 500, not a 404.
  Start(TreeOf({{"assets/manager-1.js", "x"}}));
  ConsoleClient c(url_);
  ConsoleReply r = c.Get("/overview");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body(), "the Manager's page is missing from this build\n");
}

}  // namespace
}  // namespace ks::manager
