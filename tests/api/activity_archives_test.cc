// The activity record's archives: an exported zip passes the check and a changed byte fails it;
// the upload to the check is bounded before its body is read and its file never outlives the
// request; the monthly zips are listed and downloaded only by bare name from their folder; the
// settings keep what a change leaves out.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "api/api_fixture.h"
#include "api/listener.h"
#include "api/spooled_body.h"
#include "base/strings.h"
#include "store/activity.h"

namespace ks::api {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Reply;

// Starts each test with a signed-in administrator and three recorded questions. The tests check
// exact counts and dates, so another entry or a different start time here changes what they
// expect.
class ArchivesApiTest : public testing::ApiTest {
 protected:
  ArchivesApiTest() {
    AddReadyUser("ada", "admin");
    token_ = SignIn("ada");
    // These three entries are the ones the check counts in the exported zip.
    for (int i = 0; i < 3; ++i) {
      store::ActivityEntry entry{.username = "ada", .kind = "question", .text = StrCat("q", i)};
      store::AppendActivity(store(), entry);
    }
  }

  Reply Get(std::string target) { return Send("GET", target, "", {.cookie = token_}); }
  // Sends the raw bytes as the body, with the X-KS header and the session cookie, as the
  // hand-built requests further down do.
  Reply Verify(std::string body) {
    return Send("POST", "/api/activity/verify", std::move(body),
                {.headers = {{"X-KS", "1"}}, .cookie = token_});
  }
  Reply Put(const json& body) {
    return Send("PUT", "/api/admin/activity/settings", body.dump(),
                {.headers = {{"X-KS", "1"}}, .cookie = token_});
  }
  // Counts successful and failed outcomes alike, since it looks at the action's name and nothing
  // else.
  int64_t Audited(std::string_view action) {
    return QueryInt("SELECT COUNT(*) FROM audit WHERE action = ?", std::string(action));
  }
  fs::path Data() const { return dir_ / "data"; }

  std::string token_;
};

TEST_F(ArchivesApiTest, AnExportedZipPassesTheCheckAndAChangedByteFailsIt) {
  // The span crosses the turn of the year and takes in the day on which the fixture's entries were
  // written.
  Reply zip = Get("/api/activity/export?from=2025-12-31&to=2026-01-01");
  ASSERT_EQ(zip.status, 200) << zip.body;
  ASSERT_FALSE(zip.aborted);
  EXPECT_EQ(zip.Header("Content-Type"), "application/zip");
  EXPECT_EQ(zip.Header("Content-Disposition"),
            "attachment; filename=\"kestrane-activity-2025-12-31-to-2026-01-01.zip\"");
  EXPECT_EQ(zip.Header("Cache-Control"), "no-store");
  // The audit names the exported span, with an en dash between the dates.
  EXPECT_EQ(QueryText("SELECT target FROM audit WHERE action = 'activity.export'"),
            "2025-12-31 \u2013 2026-01-01");

  Reply good = Verify(zip.body);
  ASSERT_EQ(good.status, 200) << good.body;
  EXPECT_TRUE(good.Json()["ok"]) << good.body;
  EXPECT_EQ(good.Json()["entries"], 3);

  std::string changed = zip.body;
  // Flips the lowest bit of one byte a third of the way in; for a zip of 900 bytes that is byte
  // 300. The length stays the same, so the size cannot give the change away.
  changed[changed.size() / 3] ^= 0x01;
  Reply bad = Verify(changed);
  // A zip that fails the check is still a successful request: the verdict is in "ok", not in the
  // status.
  ASSERT_EQ(bad.status, 200);
  EXPECT_FALSE(bad.Json()["ok"]) << bad.body;

  Reply text = Verify("just some text");
  EXPECT_EQ(text.Json()["problems"], json({"This is not a zip file."}));
  // All three uploads are audited: the good zip, the changed one and the text that is no zip.
  EXPECT_EQ(Audited("activity.verify"), 3);
  // Neither the uploads nor the built zips stay behind.
  EXPECT_TRUE(fs::is_empty(Data() / "tmp"));
  // Every file left here is reported by name, as ADD_FAILURE does not end the loop.
  for (const auto& file : fs::directory_iterator(Data() / "activity-backups")) {
    ADD_FAILURE() << "left behind: " << file.path();
  }
}

TEST_F(ArchivesApiTest, ExportRefusesABadSpanWithoutAuditing) {
  // In turn: the start after the end, a day that February does not have, and text that is no date.
  for (std::string query : {"?from=2026-01-02&to=2026-01-01", "?from=2026-02-30", "?to=word"}) {
    Reply reply = Get("/api/activity/export" + query);
    EXPECT_EQ(reply.Code(), "KS3-5002") << query;
    EXPECT_EQ(reply.Json()["error"]["detail"],
              "from and to are dates (YYYY-MM-DD), from no later than to");
  }
  // This count comes before the export below, which succeeds.
  EXPECT_EQ(Audited("activity.export"), 0);
  // Without dates the span is 30 days with both ends included: 29 days from 3 to 31 December, and
  // 1 January.
  Reply fallback = Get("/api/activity/export");
  EXPECT_EQ(fallback.Header("Content-Disposition"),
            "attachment; filename=\"kestrane-activity-2025-12-03-to-2026-01-01.zip\"");
}

// The admission over the head alone, as the transport runs it before reading a body.
TEST_F(ArchivesApiTest, TheUploadIsBoundedBeforeItsBodyIsReadAndChecksRunOneAtATime) {
  Admit admit = server_->BuildAdmission();
  // The call is built from the request, so both are on the heap and are handed back together; the
  // request then stays in place for as long as the test holds the call.
  auto admission = [&](uint64_t length) {
    auto request = std::make_unique<HttpRequest>(http::verb::post, "/api/activity/verify", 11);
    request->set(http::field::host, "127.0.0.1:8930");
    request->set("X-KS", "1");
    request->set(http::field::cookie, "ks3_session=" + token_);
    // The length is declared but no body is attached, so the decision can rest on the head alone.
    request->set(http::field::content_length, std::to_string(length));
    auto call = std::make_unique<Call>(*request, Peer{"127.0.0.1", false});
    bool admitted = admit(*call);
    return std::make_tuple(admitted, std::move(request), std::move(call));
  };
  // One byte over the limit is refused, and the limit itself is admitted next, which pins the
  // boundary.
  auto [over, over_request, over_call] = admission(kMaxSpooledBytes + 1);
  EXPECT_FALSE(over);
  EXPECT_NE(over_call->response.body().find("the zip is larger than 4 GB"), std::string::npos);

  auto [held, held_request, held_call] = admission(kMaxSpooledBytes);
  ASSERT_TRUE(held) << held_call->response.body();
  // The spool file exists as soon as the request is admitted, before a byte of the body has come.
  const fs::path spool = held_call->admission->spool->path();
  EXPECT_TRUE(spool.filename().string().starts_with("check-"));
  EXPECT_TRUE(fs::exists(spool));
  // Ten bytes are far below the limit, so this refusal is due to the check that held_call still
  // occupies.
  auto [second, second_request, second_call] = admission(10);
  EXPECT_FALSE(second);
  EXPECT_NE(second_call->response.body().find("another zip is being checked"), std::string::npos);

  // Destroying the call is all it takes to delete the spool file and let the next check in.
  held_call.reset();  // the request ends
  EXPECT_FALSE(fs::exists(spool));
  auto [third, third_request, third_call] = admission(10);
  EXPECT_TRUE(third);
}

TEST_F(ArchivesApiTest, ZipsAreListedAndDownloadedOnlyByBareNameFromTheirFolder) {
  const fs::path folder = Data() / "activity-backups";
  fs::create_directories(folder);
  // The first name is acceptable; the others fail on a leading dot, an upper-case extension and a
  // different extension.
  for (std::string name : {"activity-2025-11.zip", ".hidden.zip", "UPPER.ZIP", "notes.txt"}) {
    std::ofstream(folder / name) << "zip bytes of " << name;
  }
  std::ofstream(Data() / "outside.zip") << "outside";
  // The link's own name is acceptable but its target lies outside the folder, so a test of the
  // name alone would let it through.
  fs::create_symlink(Data() / "outside.zip", folder / "link.zip");

  Reply list = Get("/api/activity/backups");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.Json()["folder"], folder.string());
  Reply ok = Get("/api/activity/backups/activity-2025-11.zip");
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.body, "zip bytes of activity-2025-11.zip");
  EXPECT_EQ(ok.Header("Cache-Control"), "no-store");
  EXPECT_EQ(Audited("activity.backup_download"), 1);
  // "%2F" is an encoded slash and "%5C" an encoded backslash, so these names become paths once
  // decoded.
  for (std::string name : {".hidden.zip", "UPPER.ZIP", "notes.txt", "link.zip", "missing.zip",
                           "..%2Foutside.zip", "a%5Cb.zip", "..", ".zip"}) {
    Reply refused = Get("/api/activity/backups/" + name);
    EXPECT_EQ(refused.status, 404) << name;
    // find returns 0 when the body starts with the word, as the content of outside.zip does; an
    // error text may contain it further on.
    EXPECT_NE(refused.body.find("outside"), 0u) << name;
  }
  // Still the one download from above: refused names are not audited.
  EXPECT_EQ(Audited("activity.backup_download"), 1);
}

TEST_F(ArchivesApiTest, SettingsKeepWhatAChangeLeavesOutAndRefuseValuesOutOfRange) {
  Reply shown = Get("/api/admin/activity/settings");
  ASSERT_EQ(shown.status, 200) << shown.body;
  EXPECT_FALSE(shown.Json()["settings"]["key_fingerprint"].get<std::string>().empty());
  // Saved first, so that the next change, which names keep_days alone, can show that "off"
  // survives it.
  ASSERT_EQ(Put({{"schedule", "off"}}).status, 200);

  Reply changed = Put({{"keep_days", 400}});
  ASSERT_EQ(changed.status, 200) << changed.body;
  json settings = changed.Json()["settings"];
  EXPECT_EQ(settings["keep_days"], 400);
  EXPECT_EQ(settings["zip_before_remove"], true);
  EXPECT_EQ(settings["schedule"], "off");
  EXPECT_EQ(settings["ai_text_days"], 90);
  EXPECT_EQ(QueryText("SELECT value FROM settings WHERE key = 'activity.zip_before_remove'"),
            "true");

  // One unknown key refuses the request, even beside a valid value.
  EXPECT_EQ(Put({{"keep_days", 500}, {"extra", 1}}).Code(), "KS3-5002");
  // The cases run in order against the same settings. 3650 days is the longest keep and 3651 the
  // first value refused; the case with two bad values expects the message about the schedule.
  struct Case {
    json body;
    std::string detail;  // empty: accepted
  } cases[] = {
      {{{"keep_days", 3650}, {"ai_text_days", 3650}}, ""},
      {{{"keep_zip_months", 0}}, ""},
      {{{"keep_days", 3651}}, "keep questions between 30 days and 10 years"},
      {{{"ai_text_days", 6}},
       "keep the text sent to the AI model at least 7 days and no longer than the questions"},
      {{{"schedule", "weekly"}, {"keep_zip_months", 500}}, "the backup schedule is monthly or off"},
      {{{"keep_days", "many"}}, ""},
  };
  for (const Case& c : cases) {
    Reply reply = Put(c.body);
    // The "many" case has an empty detail but is not accepted: a value of the wrong type is
    // checked by its code alone.
    if (c.body.contains("keep_days") && c.body["keep_days"].is_string()) {
      EXPECT_EQ(reply.Code(), "KS3-5002") << c.body;
      continue;
    }
    if (c.detail.empty()) {
      EXPECT_EQ(reply.status, 200) << c.body << reply.body;
    } else {
      EXPECT_EQ(reply.Json()["error"]["detail"], c.detail) << c.body;
    }
  }
  // The value of the first case is still there, so the refused 3651 and "many" did not overwrite
  // it.
  EXPECT_EQ(QueryText("SELECT value FROM settings WHERE key = 'activity.keep_days'"), "3650");
  // The oldest row belongs to the change that sent nothing but the schedule, yet its detail lists
  // every setting as it stood afterwards.
  EXPECT_EQ(
      QueryText("SELECT detail FROM audit WHERE action = 'activity.settings' "
                "ORDER BY id LIMIT 1"),
      R"({"keep_days":365,"ai_text_days":90,"zip_before_remove":true,"schedule":"off","keep_zip_months":12})");
}

// Over real sockets: the body goes into the spool file, not memory, and the file is gone once
// the reply is written.
TEST_F(ArchivesApiTest, TheTransportSpoolsTheUploadToDiskAndRemovesIt) {
  namespace asio = boost::asio;
  using namespace std::chrono_literals;
  Reply zip = Get("/api/activity/export?from=2026-01-01&to=2026-01-01");
  ASSERT_EQ(zip.status, 200);
  ListenerLimits limits;
  // 64 << 10 is 65536 bytes, the general limit; body_bytes_for lets the server name another one
  // for a given method and path.
  limits.body_bytes = 64 << 10;
  limits.body_bytes_for = [this](std::string_view method, std::string_view target) {
    return server_->BodyLimit(method, target, 64 << 10);
  };
  limits.admit = server_->BuildAdmission();
  limits.threads = 2;
  // Port 0 makes the system pick a free port, so the real one is read back after the start.
  HttpServer http("127.0.0.1:0", handler_, limits);
  http.Start();
  const std::string address = http.LocalAddress();
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"),
                  static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)))});
  // Content-Length has to match the zip exactly, as the body follows the blank line unframed.
  // "Connection: close" makes the server end the connection, which the read loop below waits for.
  asio::write(socket, asio::buffer(StrCat("POST /api/activity/verify HTTP/1.1\r\nHost: "
                                          "127.0.0.1:8930\r\nX-KS: 1\r\nCookie: ks3_session=",
                                          token_, "\r\nContent-Length: ", zip.body.size(),
                                          "\r\nConnection: close\r\n\r\n", zip.body)));
  std::string reply;
  boost::system::error_code ec;
  char buffer[4096];
  for (;;) {
    size_t n = socket.read_some(asio::buffer(buffer), ec);
    // The end of the stream arrives as an error code too, so this is the normal way out of the
    // loop.
    if (ec) break;
    reply.append(buffer, n);
  }
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  EXPECT_NE(reply.find("\"ok\":true"), std::string::npos) << reply;
  // The server is stopped before the folder is looked at, so the check does not race with a
  // request that is still finishing.
  http.Shutdown(absl::Seconds(5));
  EXPECT_TRUE(fs::is_empty(Data() / "tmp"));
}

}  // namespace
}  // namespace ks::api
