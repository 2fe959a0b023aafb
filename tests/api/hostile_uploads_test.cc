// Hostile input to the upload, import and set-aside routes: crafted file and sheet names,
// broken multipart framing, made-up or another person's ids, hostile decisions. Each is
// answered with a coded refusal or handled as plain data, never with a server failure, and
// nothing lands outside the imports folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "api/sources_fixture.h"
#include "imports/manager.h"

namespace ks::api {
namespace {

using source_testing::Form;
using source_testing::kCsv;
using source_testing::kMultipart;
using source_testing::Part;
using SourceReply = source_testing::Reply;
using source_testing::SourcesApiTest;

class HostileUploadsTest : public SourcesApiTest {
 protected:
  // Every file under the data folder outside the imports folder, by path.
  std::set<std::string> FilesOutsideImports() {
    std::set<std::string> out;
    const std::filesystem::path data = dir_ / "data";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
      const std::string path = entry.path().string();
      if (!path.starts_with((data / "imports").string())) out.insert(path);
    }
    return out;
  }
  void CancelAll(const std::string& token) {
    const SourceReply listed = Send("GET", "/api/files/sessions", token);
    for (const auto& session : listed.json["sessions"]) {
      Send("DELETE", "/api/files/sessions/" + session["id"].get<std::string>(), token);
    }
  }
};

TEST_F(HostileUploadsTest, FileNamesAreRefusedOrKeptAsPlainNames) {
  struct Case {
    std::string sent;
    std::string code;          // "" when accepted
    std::string preview_code;  // the same, for a preview, which reads any name as text
  };
  const std::string not_plain = "KS3-5002";
  const std::vector<Case> cases = {
      {"../../evil.csv", "", ""},
      {"/etc/evil.csv", "", ""},
      {"C:\\x\\..\\y.csv", "", ""},
      {"CON.csv", "", ""},
      {std::string(250, 'n') + ".csv", "", ""},
      {"..", "KS3-3009", ""},
      {std::string("a\0b.csv", 7), not_plain, not_plain},
      {"\xff\xfe\xfd.csv", not_plain, not_plain},
      {"\xc3\x28.csv", not_plain, not_plain},
      {"\x1b[31mred.csv", not_plain, not_plain},
  };
  const std::set<std::string> before = FilesOutsideImports();
  for (const std::string target : {"/api/files/sessions", "/api/files/preview"}) {
    for (const Case& c : cases) {
      SourceReply reply = Upload(power_, {{"file", kCsv, c.sent}}, target);
      EXPECT_EQ(reply.Code(), target == "/api/files/preview" ? c.preview_code : c.code)
          << target << " " << c.sent << " " << reply.body;
      if (reply.status == 200 && target == "/api/files/sessions") {
        const std::string kept = reply.json["session"]["files"][0]["name"];
        EXPECT_EQ(kept.find_first_of("/\\"), std::string::npos) << kept;
      }
      CancelAll(power_);
    }
  }
  EXPECT_EQ(FilesOutsideImports(), before);
  // A direct add of a name that is not text stores nothing.
  SourceReply added = Upload(power_, {{"file", kCsv, "\xff.csv"}}, "/api/files");
  EXPECT_EQ(added.Code(), not_plain) << added.body;
  EXPECT_EQ(
      Upload(power_, {{"name", "Sales \xc3\x28"}, {"file", kCsv, "a.csv"}}, "/api/files").Code(),
      not_plain);
  EXPECT_TRUE(Send("GET", "/api/sources", admin_).json["sources"].empty());
}

TEST_F(HostileUploadsTest, MadeUpAndOthersSessionIdsLeaveNothingBehind) {
  SourceReply created = Upload(power_, {{"file", kCsv, "sales.csv"}}, "/api/files/sessions");
  ASSERT_EQ(created.status, 200) << created.json;
  const std::string own = created.json["session"]["id"];
  const std::string item = created.json["session"]["items"][0]["id"].dump();
  imports::Manager& manager = imports::ManagerOf(*app_);
  for (int n = 0; n < 50; ++n) {
    char made_up[33];
    std::snprintf(made_up, sizeof made_up, "%032x", n);
    for (const std::string& id : {std::string(made_up), own}) {
      // The administrator is another person here: the power user's import is not theirs.
      const std::string& token = id == own ? admin_ : power_;
      const std::string base = "/api/files/sessions/" + id;
      EXPECT_EQ(Send("GET", base, token).Code(), "KS3-3012");
      EXPECT_EQ(Send("GET", base + "/items/" + item, token).Code(), "KS3-3012");
      EXPECT_EQ(Send("POST", base + "/items/" + item + "/decisions", token,
                     R"({"all_recommended": true})")
                    .Code(),
                "KS3-3012");
      EXPECT_EQ(Send("POST", base + "/add", token, "{}").Code(), "KS3-3012");
      EXPECT_EQ(Send("DELETE", base, token).Code(), "KS3-3012");
    }
  }
  EXPECT_EQ(manager.SessionMutexes(), 0u);
  EXPECT_EQ(Send("GET", "/api/files/sessions/" + own, power_).status, 200);
}

}  // namespace
}  // namespace ks::api
