/*
 * Checks the small HTML page that carries a sign-in link to the browser, from its text to its
 * removal. WriteLaunchFile puts the page in the data folder under a random name, LaunchPages opens
 * it through a function given by the caller and sweeps it away after a minute, and OpenOrPrint
 * falls back to printing the address. Here that function only records or throws, so no browser
 * starts. The folder's contents are the evidence in most checks.
 */
#include "desktop/launch_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace ks::desktop {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Matches on "open-" with the hyphen, so opened.html does not count. Directory order is
// unspecified, so callers compare the number of pages or a single page.
std::vector<fs::path> Pages(const fs::path& dir) {
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("open-") && name.ends_with(".html")) pages.push_back(entry.path());
  }
  return pages;
}

TEST(LaunchPage, EscapesTheAddressAndTheName) {
  // The address stands inside quoted attributes, where a raw quote would end the value early. It
  // appears twice, in the refresh and in the link, and both have to be escaped.
  const std::string page = LaunchPageText("http://127.0.0.1:1/x?a=1&b=\"<'>", "A&B <Co>");
  EXPECT_EQ(page,
            "<!DOCTYPE html>\n"
            "<html><head><meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">\n"
            "<meta http-equiv=\"refresh\" "
            "content=\"0;url=http://127.0.0.1:1/x?a=1&amp;b=&#34;&lt;&#39;&gt;\">"
            "<title>A&amp;B &lt;Co&gt;</title></head>\n"
            "<body><p><a href=\"http://127.0.0.1:1/x?a=1&amp;b=&#34;&lt;&#39;&gt;\">Open A&amp;B "
            "&lt;Co&gt;</a></p></body></html>\n");
}

TEST(LaunchPage, IsANewOwnerOnlyFileInTheDataFolder) {
  ks::testing::TempDir dir;
  // The same address twice must still give two files. Owner-only permissions matter because the
  // link in the page signs in whoever follows it.
  const fs::path first = WriteLaunchFile(dir.path(), "http://127.0.0.1:1/a");
  const fs::path second = WriteLaunchFile(dir.path(), "http://127.0.0.1:1/a");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.parent_path(), dir.path());
  EXPECT_THAT(first.filename().string(), ::testing::MatchesRegex("open-[0-9a-f]{24}\\.html"));
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(ReadFile(first), HasSubstr("url=http://127.0.0.1:1/a\""));
}

TEST(LaunchPages, AreGoneOnceTheirMinuteHasPassed) {
  ks::testing::TempDir dir;
  // Starts at the real time so that it agrees with the times the file system gives to files.
  FakeClock clock(absl::Now());
  std::vector<std::string> opened;
  LaunchPages pages(dir.path(), clock,
                    [&](const std::string& target) { opened.push_back(target); });
  pages.Open("http://127.0.0.1:1/link");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(Pages(dir.path()), std::vector<fs::path>{fs::path(opened[0])})
      << "the browser gets the page, never the link";

  // The limit is inclusive: at 59 seconds the page stays, at exactly 60 it goes.
  clock.Advance(absl::Seconds(59));
  pages.Sweep();
  EXPECT_EQ(Pages(dir.path()).size(), 1u);
  clock.Advance(absl::Seconds(1));
  pages.Sweep();
  EXPECT_TRUE(Pages(dir.path()).empty());
}

TEST(LaunchPages, SweepTakesPagesLeftByEarlierRunsByTheirAge) {
  ks::testing::TempDir dir;
  std::ofstream(dir / "open-left.html") << "old";
  std::ofstream(dir / "opened.html") << "not a launch page";
  std::ofstream(dir / "open-notes.txt") << "not a launch page";
  // The files are only moments old, well under the 60 seconds. The next sweep asks for an age of
  // zero, which every launch page has reached, so only the name protects the other two files.
  SweepLaunchFiles(dir.path(), absl::Seconds(60), absl::Now());
  EXPECT_EQ(Pages(dir.path()).size(), 1u) << "a fresh page stays";
  SweepLaunchFiles(dir.path(), absl::ZeroDuration(), absl::Now());
  EXPECT_TRUE(Pages(dir.path()).empty());
  EXPECT_TRUE(fs::exists(dir / "opened.html"));
  EXPECT_TRUE(fs::exists(dir / "open-notes.txt"));
}

TEST(OpenOrPrint, PrintsTheAddressWhenNoBrowserIsWantedOrStarts) {
  const std::string kPrinted =
      "Open this link in your browser (works once, for two minutes):\n  http://127.0.0.1:1/l\n";
  struct Case {
    std::string name;
    bool no_browser;
    bool browser_fails;
    int opens;
    std::string printed;
  };
  // The third row counts one attempt to open and still prints: the failure is caught, the address
  // is shown instead, and the page written for the browser is removed.
  const Case cases[] = {
      {"a browser", false, false, 1, ""},
      {"no browser wanted", true, false, 0, kPrinted},
      {"the browser does not start", false, true, 1, kPrinted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ks::testing::TempDir dir;
    int opens = 0;
    LaunchPages pages(dir.path(), SystemClock(), [&](const std::string&) {
      ++opens;
      if (c.browser_fails) throw Unavailable("starting xdg-open: No such file or directory");
    });
    std::ostringstream out;
    OpenOrPrint(pages, "http://127.0.0.1:1/l", c.no_browser, out);
    EXPECT_EQ(opens, c.opens);
    EXPECT_EQ(out.str(), c.printed);
    EXPECT_EQ(Pages(dir.path()).size(), c.printed.empty() ? 1u : 0u)
        << "a page is left only when a browser has it";
  }
}

}  // namespace
}  // namespace ks::desktop
