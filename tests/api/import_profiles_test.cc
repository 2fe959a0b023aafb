// Remembered import choices as administrators see them, and forgetting one.
#include "store/import_profiles.h"

#include <gtest/gtest.h>

#include <string>

#include "api/sources_fixture.h"

namespace ks::api {
namespace {

using SourceReply = source_testing::Reply;
using source_testing::SourcesApiTest;

// Stores remembered import choices directly through the store and checks what administrators get
// when they list and delete them over HTTP. Save stands in for a finished import, and each test
// then finds the row's id by its signature, because the listing does not show signatures. The
// store and the requests share one application, so a row saved here is visible to the next
// request.
class ImportProfilesTest : public SourcesApiTest {
 protected:
  void Save(const std::string& signature, const std::string& decisions) {
    store::SaveImportProfile(app_->store(),
                             {.signature = signature,
                              .columns = {"Date", "Amount"},
                              .decisions = decisions,
                              .source_id = 0},
                             0);
  }
};

TEST_F(ImportProfilesTest, ListsChoicesCountedAndNeverUsedAsTheZeroTime) {
  // With nothing saved the list is an empty array, not null or a missing key.
  EXPECT_EQ(Send("GET", "/api/admin/import-profiles", admin_).json,
            (nlohmann::json{{"profiles", nlohmann::json::array()}}));
  Save("three", R"({"a": {}, "b": {}, "c": {}})");
  // Valid JSON, but an array where an object is expected: it must be listed with 0 choices and not
  // make the whole listing fail.
  Save("broken", "[1, 2]");
  const int64_t used = store::ImportProfileFor(app_->store(), "three").id;
  // Using "three" sets its count and time, which moves it ahead of "broken" although "broken" was
  // saved later.
  store::UseImportProfile(app_->store(), used);

  SourceReply listed = Send("GET", "/api/admin/import-profiles", admin_);
  ASSERT_EQ(listed.status, 200) << listed.json;
  const nlohmann::json& profiles = listed.json["profiles"];
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0]["id"], used);  // used just now: first
  EXPECT_EQ(profiles[0]["choices"], 3);
  EXPECT_EQ(profiles[0]["use_count"], 1);
  EXPECT_NE(profiles[0]["last_used_at"], "0001-01-01T00:00:00Z");
  EXPECT_EQ(profiles[1]["choices"], 0);
  EXPECT_EQ(profiles[1]["last_used_at"], "0001-01-01T00:00:00Z");
  EXPECT_EQ(profiles[1]["columns"], (nlohmann::json{"Date", "Amount"}));
  EXPECT_EQ(profiles[1]["source_id"], 0);
  EXPECT_FALSE(profiles[1].contains("signature"));
  EXPECT_EQ(Send("GET", "/api/admin/import-profiles", power_).Code(), "KS3-1003");
}

TEST_F(ImportProfilesTest, ForgetsOnceAndAuditsIt) {
  Save("one", "{}");
  const std::string path = "/api/admin/import-profiles/" +
                           std::to_string(store::ImportProfileFor(app_->store(), "one").id);
  EXPECT_EQ(Send("DELETE", path, admin_).json, (nlohmann::json{{"ok", true}}));
  SourceReply again = Send("DELETE", path, admin_);
  EXPECT_EQ(again.Code(), "KS3-5004");
  EXPECT_EQ(again.Detail(), "no such remembered choices");
  EXPECT_EQ(Send("DELETE", "/api/admin/import-profiles/abc", admin_).Detail(), "bad id");
  int64_t audits = app_->store().Read([](store::Conn& conn) {
    return conn.QueryInt("SELECT COUNT(*) FROM audit WHERE action = 'import_profile.forget'")
        .value_or(0);
  });
  // Three deletes were sent, but only the one that removed something leaves an audit row.
  EXPECT_EQ(audits, 1);
}

}  // namespace
}  // namespace ks::api
