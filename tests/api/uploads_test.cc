// Upload reception for the import wizard: files staged within the limits, nothing left behind
// on a refusal, one upload at a time per person; and the wizard's upload and item routes over
// the application's import Manager.
#include "api/uploads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "api/source_json.h"
#include "api/sources_fixture.h"
#include "errcodes/error.h"
#include "imports/manager.h"
#include "support/temp_dir.h"

namespace ks::api {
namespace {

using source_testing::Form;
using source_testing::kBoundary;
using source_testing::kCsv;
using source_testing::kMultipart;
using source_testing::Part;
using SourceReply = source_testing::Reply;
using source_testing::SourcesApiTest;

// Exercises upload reception at two levels. UploadBodyLimit, ReadUploads and RefuseSharedOnDesktop
// are called directly with hand-built input, while the ImportRoutesTest cases send whole requests
// through the application and its import Manager. The direct staging tests go through Read, which
// notes file sizes and form fields while the staged uploads still exist and lets them go before it
// returns. FilesIn can then count leftovers, taking a missing directory as zero because a
// directory_iterator would throw on it.
size_t FilesIn(const std::filesystem::path& dir) {
  if (!std::filesystem::exists(dir)) return 0;
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(UploadBodyLimit, ByRoute) {
  // The limits are powers of two: 50 << 20 is 52,428,800 bytes, and the type is int64_t so that
  // ten times a limit can be worked out in 64 bits.
  constexpr int64_t kLimit = 50 << 20;
  constexpr size_t kStandard = 4 << 20;
  struct Case {
    std::string method;
    std::string target;
    size_t want;
  };
  // A route for one file allows one file limit plus 1 MiB, here 51 MiB. Routes that share the
  // ten-file reader allow ten limits plus 10 MiB, here 510 MiB. The query string plays no part in
  // the match, and a session id is a single path segment, so "sessions/a/b/files" falls back to
  // the standard limit, as does a GET.
  for (const Case& c : std::vector<Case>{
           {"POST", "/api/files", kLimit + (1 << 20)},
           {"POST", "/api/files/preview?x=1", kLimit + (1 << 20)},
           {"POST", "/api/files/sessions", 10 * kLimit + (10 << 20)},
           {"POST", "/api/files/sessions/abc/files", 10 * kLimit + (10 << 20)},
           {"POST", "/api/files/sources/7/replace", 10 * kLimit + (10 << 20)},
           {"POST", "/api/files/sessions/abc/add", kStandard},
           {"POST", "/api/files/sessions/a/b/files", kStandard},
           {"GET", "/api/files/sessions", kStandard},
           {"POST", "/api/ask", kStandard},
       }) {
    EXPECT_EQ(UploadBodyLimit(c.method, c.target, kLimit, kStandard), c.want) << c.target;
  }
}

// A limit set as high as it goes lifts the limit; it never overflows into a refusal of all.
TEST(UploadBodyLimit, AnUnboundedLimitStaysUnbounded) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  for (const char* target : {"/api/files", "/api/files/sessions", "/api/files/sources/7/replace"}) {
    // Each value overflows at a different step if added up plainly: the first with any allowance,
    // the second when 10 MiB joins ten times the limit (which by itself is 7 below the maximum),
    // the third when multiplied by ten.
    for (int64_t limit : {kMost, kMost / 10, kMost - (1 << 20)}) {
      // A sum that wrapped round would come out below the file limit, so the lower bound is
      // enough; the exact result for such limits is left open.
      EXPECT_GE(UploadBodyLimit("POST", target, limit, 4 << 20), static_cast<size_t>(limit))
          << target << " " << limit;
    }
  }
}

// Runs ReadUploads without a server: the request is built in memory, and staging goes to a
// temporary directory through callbacks that the tests can inspect or replace.
class ReadUploadsTest : public ::testing::Test {
 protected:
  // Reads `body` as an upload with a file limit of `max_file`; the refusal's code and detail,
  // or "" and the staged uploads.
  std::pair<std::string, std::vector<imports::Upload>> Read(std::string body, int64_t max_file,
                                                            std::string type = kMultipart,
                                                            bool body_too_large = false) {
    // The last argument is Beast's number for the HTTP version, 11 meaning 1.1.
    HttpRequest request(http::verb::post, "/api/files/sessions", 11);
    request.set(http::field::content_type, type);
    request.body() = std::move(body);
    Call call(request, Peer{"127.0.0.1", false});
    call.body_too_large = body_too_large;
    try {
      StagedUploads staged = ReadUploads(call, max_file, staging_);
      // The list is copied because `staged` dies with this block and takes its files along. A
      // caller may look at the names and paths it gets back but can no longer open the files.
      std::vector<imports::Upload> uploads = staged.uploads;
      for (const auto& upload : uploads) {
        // Sizes have to be taken here, while the files are still on disk.
        contents_.push_back(std::filesystem::file_size(upload.path));
      }
      kept_ = staged.fields.values();
      return {"", uploads};
    } catch (const ks::Error& e) {
      // Code and detail are joined by one space, so a test can compare both at once. An exception
      // of another type is not caught and fails the test.
      return {std::string(e.id()) + " " + e.detail(), {}};
    }
  }

  ::ks::testing::TempDir dir_;
  // One entry for each call to room_for, holding the bytes asked for.
  std::vector<int64_t> asked_room_;
  // Read adds to this list and never clears it, so sizes pile up if a test reads more than once.
  std::vector<uintmax_t> contents_;
  // Set on success alone; after a refusal it still holds the fields of the last successful read.
  std::map<std::string, std::string, std::less<>> kept_;
  // Both callbacks capture `this` and look at the fixture when they are called. The default
  // reservation stands for room granted, without any claim on the real disk.
  Staging staging_{.dir = [this] { return dir_.path(); },
                   .room_for =
                       [this](int64_t bytes) {
                         asked_room_.push_back(bytes);
                         return imports::DiskReservation();
                       }};
};

TEST_F(ReadUploadsTest, StagesEachFileAndKeepsOnlyUploadFields) {
  std::string body = Form({{"sheet", "Q1"},
                           {"note", "dropped"},
                           {"file", "a,b\n1,2\n", "C:\\data\\sales.csv"},
                           {"file", "x", "dir/b.csv"}});
  auto [refusal, uploads] = Read(body, 1 << 20);
  ASSERT_EQ(refusal, "");
  ASSERT_EQ(uploads.size(), 2u);
  // Directories in the client's file name are cut off for both kinds of separator:
  // "C:\data\sales.csv" becomes "sales.csv" and "dir/b.csv" becomes "b.csv".
  EXPECT_EQ(uploads[0].name, "sales.csv");
  EXPECT_EQ(uploads[1].name, "b.csv");
  EXPECT_TRUE(uploads[0].raw.empty());
  // "a,b\n1,2\n" is 8 bytes, so the line ends arrive unchanged.
  EXPECT_EQ(contents_, (std::vector<uintmax_t>{8, 1}));
  // rfind with position 0 can match at the start alone, which makes this a prefix test. The name
  // on disk is a generated one, not the client's.
  EXPECT_EQ(std::filesystem::path(uploads[0].path).filename().string().rfind("upload-", 0), 0u);
  EXPECT_EQ(kept_, (std::map<std::string, std::string, std::less<>>{{"sheet", "Q1"}}));
  // Room is asked for once, for the whole body with its multipart framing, not file by file.
  EXPECT_EQ(asked_room_, std::vector<int64_t>{static_cast<int64_t>(body.size())});
  // The clean-up ran when the staged uploads went out of scope.
  EXPECT_EQ(FilesIn(dir_.path()), 0u);
}

TEST_F(ReadUploadsTest, TakesAFileUnderAnUnboundedLimit) {
  auto [refusal, uploads] =
      Read(Form({{"file", "a,b\n1,2\n", "sales.csv"}}), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(refusal, "");
  EXPECT_EQ(uploads.size(), 1u);
}

TEST_F(ReadUploadsTest, RefusalsLeaveNothingStaged) {
  const int64_t limit = 3 << 20;
  std::vector<Part> ten_files;
  for (int index = 0; index < 10; ++index) ten_files.push_back({"file", "v", "f.csv"});
  // The eleventh part also lacks a name, yet the expected refusal speaks of the count: the number
  // of files is checked before the name.
  std::vector<Part> eleven = ten_files;
  eleven.push_back({"file", "v", ""});
  // The faulty part comes last, so that the refusal arrives after two good files have been read
  // and they must be cleared too.
  std::vector<Part> two_then_nameless = {
      {"file", "a", "a.csv"}, {"file", "b", "b.csv"}, {"file", "c", ""}};
  struct Case {
    std::string label;
    std::string body;
    std::string want;
    std::string type = kMultipart;
    bool too_large = false;
  };
  // The limit itself is still allowed: 3,145,728 bytes pass and 3,145,729 are refused. A body cut
  // by the transport arrives empty with the flag set and gets the same message as a file that is
  // too big.
  const std::vector<Case> cases = {
      {"ten files", Form(ten_files), ""},
      {"an eleventh file, even without a name", Form(eleven),
       "KS3-5002 at most 10 files at a time"},
      {"a nameless file after two", Form(two_then_nameless),
       "KS3-5002 a file part has no file name"},
      {"only fields", Form({{"name", "x"}}), "KS3-5002 no file was sent (form field \"file\")"},
      {"exactly the limit", Form({{"file", std::string(limit, 'a'), "a.csv"}}), ""},
      {"one byte over",
       Form({{"a", "b"}, {"file", "x", "x.csv"}, {"file", std::string(limit + 1, 'a'), "a.csv"}}),
       "KS3-3010 the limit is 3 MB per file"},
      {"cut by the transport", "", "KS3-3010 the limit is 3 MB per file", kMultipart, true},
      {"not multipart", kCsv, "KS3-5002 send the files as multipart/form-data", "text/csv"},
      {"broken framing", "--" + std::string(kBoundary) + "\r\nno end", ""},
  };
  for (const Case& c : cases) {
    auto [refusal, uploads] = Read(c.body, limit, c.type, c.too_large);
    // The detail for broken framing is not pinned down, only the code in front of it; the empty
    // `want` of that row is not used.
    if (c.label == "broken framing") {
      EXPECT_EQ(refusal.rfind("KS3-5002 ", 0), 0u) << refusal;
    } else {
      EXPECT_EQ(refusal, c.want) << c.label;
    }
    EXPECT_EQ(FilesIn(dir_.path()), 0u) << c.label;
  }
}

TEST_F(ReadUploadsTest, AskedForRoomRefusesBeforeStaging) {
  // Replaces the fixture's callback for this test. What it throws must come out of ReadUploads
  // with code and detail unchanged.
  staging_.room_for = [](int64_t) -> imports::DiskReservation {
    throw ks::Fail("KS3-3010", "there is not enough free disk space for it");
  };
  auto [refusal, uploads] = Read(Form({{"file", "a", "a.csv"}}), 1 << 20);
  EXPECT_EQ(refusal, "KS3-3010 there is not enough free disk space for it");
  EXPECT_EQ(FilesIn(dir_.path()), 0u);
}

class ImportRoutesTest : public SourcesApiTest {
 protected:
  // Asks the running Manager for its directory, so the tests count files where the application
  // really stages them.
  std::filesystem::path Staging() { return imports::ManagerOf(*app_).StageDir(); }
  // Hides the base method of the same name to change the default target to a new session. Tests
  // that want the base's own default, which adds a source in one step, call SourcesApiTest::Upload
  // by its full name.
  SourceReply Upload(const std::string& token, const std::vector<Part>& parts,
                     std::string_view target = "/api/files/sessions") {
    return SourcesApiTest::Upload(token, parts, target);
  }
  int64_t UserId(const std::string& name) { return store::UserByName(app_->store(), name).id; }
};

TEST_F(ImportRoutesTest, UploadStartsAnImportAndLeavesNoStagedCopy) {
  EXPECT_EQ(Send("GET", "/api/files/sessions", power_).json,
            (nlohmann::json{{"sessions", nlohmann::json::array()}}));
  SourceReply created = Upload(power_, {{"file", kCsv, "sales.csv"}});
  ASSERT_EQ(created.status, 200) << created.json;
  const std::string id = created.json["session"]["id"];
  EXPECT_EQ(created.json["session"]["files"].size(), 1u);
  // The session lists its file although the staging directory is already empty, so it does not
  // depend on the staged copy.
  EXPECT_EQ(FilesIn(Staging()), 0u);

  EXPECT_EQ(Send("GET", "/api/files/sessions", power_).json["sessions"].size(), 1u);
  EXPECT_EQ(Send("GET", "/api/files/sessions/" + id, power_).json["session"]["id"], id);
  // Not even an administrator sees another person's session, and the code is the one a deleted
  // session gives below, so the two cases look alike.
  EXPECT_EQ(Send("GET", "/api/files/sessions/" + id, admin_).Code(), "KS3-3012");
  SourceReply more =
      Upload(power_, {{"file", kCsv, "more.csv"}}, "/api/files/sessions/" + id + "/files");
  ASSERT_EQ(more.status, 200) << more.json;
  EXPECT_EQ(more.json["session"]["files"].size(), 2u);
  EXPECT_EQ(FilesIn(Staging()), 0u);
  EXPECT_EQ(Send("DELETE", "/api/files/sessions/" + id, power_).json,
            (nlohmann::json{{"ok", true}}));
  EXPECT_EQ(Send("GET", "/api/files/sessions/" + id, power_).Code(), "KS3-3012");
}

TEST_F(ImportRoutesTest, FailedUploadsLeaveNoStagedCopy) {
  struct Case {
    std::string label;
    std::vector<Part> parts;
    std::string target;
    std::string code;
    std::string detail;
  };
  // The replace route needs the id of a real source, so one is added first.
  SourceReply added = SourcesApiTest::Upload(power_, {{"file", kCsv, "base.csv"}});
  ASSERT_EQ(added.status, 200) << added.json;
  const std::string replace =
      "/api/files/sources/" + added.json["source"]["id"].dump() + "/replace";
  // The unreadable file passes its length explicitly because its first byte is zero and would end
  // a C string at once. The long field is 65,537 bytes, one more than 64 KB. An empty detail means
  // that the code alone is compared.
  const std::vector<Case> cases = {
      {"two files to replace",
       {{"file", kCsv, "a.csv"}, {"file", kCsv, "b.csv"}},
       replace,
       "KS3-5002",
       "send one file to replace a source's file"},
      {"an unreadable file",
       {{"file", std::string("\x00\x01\x02", 3), "x.xlsx"}},
       "/api/files/sessions",
       "KS3-3009",
       ""},
      {"an eleventh file", std::vector<Part>(11, Part{"file", "a", "a.csv"}), "/api/files/sessions",
       "KS3-5002", "at most 10 files at a time"},
      {"a field over its limit",
       {{"note", std::string(65537, 'n')}, {"file", kCsv, "a.csv"}},
       "/api/files/sessions",
       "KS3-5002",
       "the form field \"note\" is longer than 64 KB"},
  };
  for (const Case& c : cases) {
    SourceReply reply = Upload(power_, c.parts, c.target);
    EXPECT_EQ(reply.Code(), c.code) << c.label << " " << reply.json;
    if (!c.detail.empty()) {
      EXPECT_EQ(reply.Detail(), c.detail) << c.label;
    }
    EXPECT_EQ(FilesIn(Staging()), 0u) << c.label;
  }
  // Zero is a number but not a valid id, and it is refused as one even with a good file attached.
  EXPECT_EQ(Send("POST", "/api/files/sources/0/replace", power_, Form({{"file", kCsv, "a.csv"}}),
                 kMultipart)
                .Detail(),
            "bad id");
}

TEST_F(ImportRoutesTest, TheSamePersonsSecondUploadWaits) {
  imports::Manager& manager = imports::ManagerOf(*app_);
  // The test itself takes the slot that an upload by this person would hold. The optional allows
  // it to be released in the middle of the test.
  std::optional<imports::GateSlot> first(manager.Gate(Context(), "upload", UserId("pat")));
  // launch::async forces a thread of its own; a deferred call would not start until get() and
  // could not show any waiting.
  auto waiting = std::async(std::launch::async, [&] {
    return SourcesApiTest::Upload(power_, {{"file", kCsv, "a.csv"}}, "/api/files/preview");
  });
  // Another person's upload goes ahead meanwhile.
  SourceReply other =
      SourcesApiTest::Upload(admin_, {{"file", kCsv, "a.csv"}}, "/api/files/preview");
  EXPECT_EQ(other.status, 200) << other.json;
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  // The slot has to be free before get(), which would otherwise block. The checks above must not
  // leave the test early either: `waiting` would be destroyed before `first`, and its destructor
  // waits for the upload.
  first.reset();
  EXPECT_EQ(waiting.get().status, 200);
}

TEST_F(ImportRoutesTest, AWaitingUploadStopsWhenItsRequestEnds) {
  // Held to the end of the test, so the request below can never get the slot and its stop token is
  // the one way out.
  imports::GateSlot held = imports::ManagerOf(*app_).Gate(Context(), "upload", UserId("pat"));
  HttpRequest request(http::verb::post, "/api/files/sessions", 11);
  request.set(http::field::host, "127.0.0.1:8930");
  request.set("X-KS", "1");
  request.set(http::field::content_type, kMultipart);
  request.insert(http::field::cookie, "ks3_session=" + power_);
  request.body() = Form({{"file", kCsv, "a.csv"}});
  Call call(request, Peer{"127.0.0.1", false});
  std::stop_source stop;
  call.context = Context(stop.get_token());
  // Stopping before the handler runs avoids a second thread and any timing: the wait must notice a
  // token that is already stopped.
  stop.request_stop();
  handler_(call);
  EXPECT_EQ(call.status(), 400);
  EXPECT_NE(call.response.body().find("the upload was stopped"), std::string::npos);
  EXPECT_EQ(FilesIn(Staging()), 0u);
}

TEST_F(ImportRoutesTest, ItemRoutesReadTheItemIdFirst) {
  SourceReply created = Upload(power_, {{"file", kCsv, "sales.csv"}});
  ASSERT_EQ(created.status, 200) << created.json;
  const std::string items =
      "/api/files/sessions/" + created.json["session"]["id"].get<std::string>() + "/items/";
  // The body is not JSON either, so a reply about the item id proves that the id is read before
  // the body.
  for (const std::string item : {"0", "x", "-1", "1.5"}) {
    SourceReply reply = Send("PUT", items + item, power_, "not json");
    EXPECT_EQ(reply.Detail(), "bad item id") << item;
  }
  const std::string item = created.json["session"]["items"][0]["id"].dump();
  // A leading plus sign is accepted in the id: for item 1 the path ends in "/items/+1".
  SourceReply renamed = Send("PUT", items + "+" + item, power_, R"({"name": "Sales 2025"})");
  ASSERT_EQ(renamed.status, 200) << renamed.json;
  EXPECT_EQ(renamed.json["session"]["items"][0]["name"], "Sales 2025");
  EXPECT_EQ(Send("PUT", items + item, power_, R"({"colour": "red"})").Code(), "KS3-5002");
}

TEST_F(ImportRoutesTest, ReadDecideAddReplaceAndUndo) {
  SourceReply created = Upload(power_, {{"file", kCsv, "sales.csv"}});
  ASSERT_EQ(created.status, 200) << created.json;
  const std::string session =
      "/api/files/sessions/" + created.json["session"]["id"].get<std::string>();
  const std::string item = session + "/items/" + created.json["session"]["items"][0]["id"].dump();

  SourceReply read = Send("GET", item, power_);
  ASSERT_EQ(read.status, 200) << read.json;
  EXPECT_TRUE(read.json["item"].contains("issues"));
  EXPECT_EQ(Send("GET", item + "/screen?issue=no-such-issue&rate=", power_).Code(), "KS3-3012");
  EXPECT_EQ(Send("POST", item + "/decisions", power_, R"({"colour": "red"})").Code(), "KS3-5002");
  EXPECT_EQ(Send("POST", item + "/decisions", power_, R"({"all_recommended": true})").status, 200);

  // An empty list does not mean "add nothing": the session's one item is added.
  SourceReply added = Send("POST", session + "/add", power_, R"({"items": []})");
  ASSERT_EQ(added.status, 200) << added.json;
  ASSERT_EQ(added.json["added"].size(), 1u);
  EXPECT_EQ(added.json["added"][0]["mode"], "new");
  const int64_t source_id = added.json["added"][0]["source_id"];
  // Gives the target of the newest audit row for an action, or no value if there is none, which
  // then compares unequal to any name.
  auto audited = [this](const std::string& action) {
    return app_->store().Read([&](store::Conn& conn) {
      return conn.QueryText("SELECT target FROM audit WHERE action = ? ORDER BY id DESC LIMIT 1",
                            action);
    });
  };
  EXPECT_EQ(audited("source.create"), added.json["added"][0]["source_name"].get<std::string>());
  // Adding ends the session, so a second attempt finds nothing.
  EXPECT_EQ(Send("POST", session + "/add", power_, "{}").Code(), "KS3-3012");

  const std::string source = "/api/files/sources/" + std::to_string(source_id);
  // A source whose file was never replaced has nothing to undo.
  EXPECT_EQ(Send("POST", source + "/undo", power_).Code(), "KS3-5002");
  // A replacement does not take effect on upload. It opens a session of its own, and the source
  // changes when that session is added.
  SourceReply replacing =
      Upload(power_, {{"file", "region,amount\nWest,7\n", "new.csv"}}, source + "/replace");
  ASSERT_EQ(replacing.status, 200) << replacing.json;
  const std::string again =
      "/api/files/sessions/" + replacing.json["session"]["id"].get<std::string>();
  SourceReply replaced = Send("POST", again + "/add", power_, R"({"remember": false})");
  ASSERT_EQ(replaced.status, 200) << replaced.json;
  EXPECT_EQ(replaced.json["added"][0]["mode"], "replace");
  EXPECT_TRUE(audited("source.replace_file").has_value());
  EXPECT_EQ(Send("POST", source + "/undo", power_).json,
            (nlohmann::json{{"ok", true}, {"undone", "replace"}}));
}

TEST(RefuseSharedOnDesktop, OnlyEveryoneOnTheDesktop) {
  struct Case {
    std::optional<store::Visibility> visibility;
    bool desktop;
    bool refused;
  };
  // No visibility, the role "user" and an empty role all count as everyone. A higher role or any
  // group narrows that and is refused on the desktop, while the last row shows the same narrowing
  // allowed elsewhere.
  const std::vector<Case> cases = {
      {std::nullopt, true, false},
      {store::Visibility{.min_role = "user", .groups = {}}, true, false},
      {store::Visibility{.min_role = "", .groups = {}}, true, false},
      {store::Visibility{.min_role = "admin", .groups = {}}, true, true},
      {store::Visibility{.min_role = "", .groups = {2}}, true, true},
      {store::Visibility{.min_role = "power_user", .groups = {}}, true, true},
      {store::Visibility{.min_role = "admin", .groups = {2}}, false, false},
  };
  for (const Case& c : cases) {
    try {
      RefuseSharedOnDesktop(c.desktop, c.visibility);
      // Reached when nothing was thrown; together with the check in the handler below, each row is
      // tested whichever way the call goes.
      EXPECT_FALSE(c.refused) << (c.visibility ? c.visibility->min_role : "none");
    } catch (const ks::Error& e) {
      EXPECT_TRUE(c.refused);
      EXPECT_EQ(e.id(), "KS3-1014");
      EXPECT_EQ(e.detail(), "who can see it: the desktop edition has one person");
    }
  }
}

}  // namespace
}  // namespace ks::api
