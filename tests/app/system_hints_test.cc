/*
 * Checks which source ReadSystemHints believes first. For the time zone it is TZ, then
 * etc/timezone, then the etc/localtime link, both under the given root; for the locale it is
 * LC_ALL, then LANG. ScopedEnv fixes each variable for one block, with nullptr for unset, so the
 * machine's own settings do not matter.
 */
#include "app/system_hints.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

namespace fs = std::filesystem;

TEST(SystemHints, TimeZoneFromTheEnvironmentThenTheFiles) {
  ks::testing::TempDir root;
  fs::create_directories(root / "etc");
  ks::testing::ScopedEnv lc_all("LC_ALL", nullptr);
  {
    ks::testing::ScopedEnv tz("TZ", nullptr);
    EXPECT_EQ(ReadSystemHints(root.path()).time_zone, "");
    // The zone is the part of the link's target after "zoneinfo/".
    fs::create_symlink("/usr/share/zoneinfo/Australia/Sydney", root / "etc/localtime");
    EXPECT_EQ(ReadSystemHints(root.path()).time_zone, "Australia/Sydney");
    // The link is still there, so this also shows that the file wins over it.
    WriteFileAtomic(root / "etc/timezone", "Asia/Kolkata\n", fs::perms(0644));
    EXPECT_EQ(ReadSystemHints(root.path()).time_zone, "Asia/Kolkata");
  }
  // Both files remain and name other zones, so a right answer can only come from TZ.
  for (auto [value, want] : std::vector<std::pair<const char*, const char*>>{
           {"Europe/Berlin", "Europe/Berlin"},
           {":/usr/share/zoneinfo/America/New_York", "America/New_York"}}) {
    ks::testing::ScopedEnv tz("TZ", value);
    EXPECT_EQ(ReadSystemHints(root.path()).time_zone, want);
  }
}

TEST(SystemHints, LocaleFromLcAllThenLang) {
  struct Case {
    const char* lc_all;
    const char* lang;
    const char* want;
  };
  // The encoding and the "@euro" part are cut off, an empty LC_ALL falls through to LANG, and "C"
  // names no locale.
  for (const Case& c : std::vector<Case>{{nullptr, "en_IN.UTF-8", "en_IN"},
                                         {"de_DE@euro", "en_IN.UTF-8", "de_DE"},
                                         {"", "en_AU", "en_AU"},
                                         {nullptr, "C.UTF-8", ""},
                                         {nullptr, nullptr, ""}}) {
    ks::testing::ScopedEnv lc_all("LC_ALL", c.lc_all);
    ks::testing::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(ReadSystemHints("/nonexistent").locale, c.want) << (c.lang ? c.lang : "");
  }
}

}  // namespace
}  // namespace ks::app
