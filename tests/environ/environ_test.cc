/*
 * Checks the facts about the supported environment that All returns as one JSON object, along with
 * the helpers that word them. Most values are fixed texts and lists, compared by position, so
 * their order matters as much as their content. The upload limit is the exception: it is read from
 * the environment at each call.
 */
#include "environ/environ.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

namespace ks::environ {
namespace {

using nlohmann::ordered_json;

// ordered_json keeps the order of insertion, so this comparison fails on a moved key as well as on
// a missing or extra one.
TEST(Environ, HasEveryKey) {
  const ordered_json all = All();
  std::vector<std::string> keys;
  for (const auto& [key, value] : all.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "platforms", "platform_notes", "browsers", "browser_note", "hardware",
                      "providers", "model_results", "model_notes", "formats", "file_notes",
                      "detection", "file_limits", "max_upload", "ports", "network_note",
                      "databases", "databases_page", "default_port"}));
  EXPECT_EQ(all["platforms"].size(), 6u);
  EXPECT_EQ(all["platforms"][0]["desktop"], std::string("yes (`Kestrane 3.app`)"));
  EXPECT_EQ(all["model_results"].size(), 13u);
  EXPECT_EQ(all["ports"].size(), 9u);
  EXPECT_EQ(all["ports"][2]["port"],
            "5432 PostgreSQL, 3306 MySQL / MariaDB, 1433 SQL Server, 1521 Oracle");
  EXPECT_EQ(all["default_port"], 8930);
}

TEST(Environ, UploadLimitFollowsTheEnvironmentOnly) {
  struct Case {
    const char* value;
    const char* want;
  };
  // 104857600 is 100 * 1048576. 1572863 is one byte short of 1.5 MB and shows as 1 MB. An unset,
  // non-numeric or negative value gives the default of 200 MB.
  for (const Case& c : std::vector<Case>{{"104857600", "100 MB"},
                                         {nullptr, "200 MB"},
                                         {"lots", "200 MB"},
                                         {"-5", "200 MB"},
                                         {"1572863", "1 MB"}}) {
    ks::testing::ScopedEnv env("KS_MAX_UPLOAD_BYTES", c.value);
    const ordered_json all = All();
    EXPECT_EQ(all["max_upload"], c.want) << (c.value ? c.value : "(unset)");
    const std::string memory = all["hardware"][0]["text"];
    EXPECT_NE(memory.find(std::string("(") + c.want + ")"), std::string::npos) << memory;
    // This entry states the fixed figure, so it must stay the same whatever the variable holds.
    EXPECT_EQ(all["file_limits"][0]["value"],
              "200 MB per file; a larger file is refused (KS3-3010)");
  }
}

TEST(Environ, FileLimitsAndFormats) {
  const ordered_json all = All();
  EXPECT_FALSE(all["file_limits"][1].contains("setting"));
  EXPECT_EQ(all["file_limits"][1]["value"],
            "kept for 24 hours after it was last used, then removed: start again (KS3-3012)");
  // A list of plain strings becomes a JSON array here; only a list of key and value pairs would
  // become an object.
  EXPECT_EQ(all["formats"][0]["extensions"], ordered_json({".csv", ".tsv", ".txt"}));
  EXPECT_EQ(all["formats"][1]["extensions"], ordered_json({".xlsx", ".xlsm", ".xltx"}));
  EXPECT_EQ(all["formats"][3]["extensions"], ordered_json({".parquet", ".pq"}));
  EXPECT_EQ(Delimiters(), "comma, semicolon, tab or pipe");
}

TEST(Environ, SmallHelpers) {
  EXPECT_EQ(JoinOr({}), "");
  EXPECT_EQ(JoinOr({"a"}), "a");
  EXPECT_EQ(JoinOr({"a", "b", "c"}), "a, b or c");
  // The singular is used for exactly one hour, and a span that is not a whole number of hours is
  // given in minutes.
  EXPECT_EQ(Hours(absl::Hours(1)), "1 hour");
  EXPECT_EQ(Hours(absl::Hours(24)), "24 hours");
  EXPECT_EQ(Hours(absl::Minutes(90)), "90 minutes");
}

TEST(Environ, ProvidersShowWhereTheyRun) {
  const std::vector<Provider> providers = Providers();
  // Stops the test on a wrong count, as the lines below index up to the seventh provider.
  ASSERT_EQ(providers.size(), 7u);
  EXPECT_EQ(providers[0].runs, "your computer or network (port 11434)");
  EXPECT_EQ(providers[5].runs, "your Azure tenant");
  EXPECT_EQ(providers[5].fields, "Resource URL, Deployment name, API version (optional), API key");
  EXPECT_EQ(providers[6].runs, "cloud");
}

}  // namespace
}  // namespace ks::environ
