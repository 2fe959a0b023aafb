// The administrators' backup routes over a real backup manager on the test's store: the list,
// a backup taken at once, the edition split, the desktop's schedule, removal, restore checks and
// download, restore copies and the Manager's internal backup.
#include <absl/strings/ascii.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "api/api_fixture.h"
#include "backup/manager.h"
#include "backup/naming.h"
#include "store/sessions.h"
#include "store/users.h"

namespace ks::api {
namespace {

namespace fs = std::filesystem;
using testing::Reply;

// Exercises the backup routes against a real backup manager working in the test's own data
// directory. The fixture makes the manager and the administrator once; Use then hands the manager
// to a rebuilt server and signs in again for the edition chosen. Call sends requests with the
// cookie and headers that sign-in left behind, while Take makes backups directly on the manager.
// The manager and its directory outlive a rebuild, so a test can switch edition and keep its
// backups. Checks compare the reply with the files on disk, the stored settings and the audit
// trail.
constexpr char kManagerToken[] = "manager-token-for-tests";

// What a shell command prints on its standard output.
std::string Output(const std::string& command) {
  // The unique_ptr closes the pipe at the end and leaves a null one alone. The loop tests for null
  // first, so a command that could not be started gives an empty string.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  std::string out;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  return out;
}

class BackupsTest : public testing::ApiTest {
 protected:
  BackupsTest() {
    fs::create_directories(DataDir());
    // Time is the fixture's clock: a wait moves it forward and returns at once, so nothing here
    // sleeps. The database copy goes through the store's own Backup.
    manager_ = std::make_unique<backup::Manager>(backup::ManagerOptions{
        .dir = DataDir() / "backups",
        .data_dir = DataDir(),
        .keep = 100,
        .version = "9.9.9-test",
        .copy_app_db = [this](const fs::path& target) { store().Backup(target); },
        .clock = &clock_,
        .wait =
            [this](const Context&, absl::Duration d) {
              clock_.Advance(d);
              return true;
            }});
    // Use signs in as "boss" and passes on the manager, so both must exist before it is called.
    boss_ = AddReadyUser("boss", "admin");
    Use({});
  }

  fs::path DataDir() const { return dir_ / "data"; }

  // Rebuilds the server over the manager, signed in as "boss" for the edition chosen.
  void Use(Build build) {
    build.backups = manager_.get();
    const bool desktop = build.desktop;
    Rebuild(std::move(build));
    SignInBoss(desktop);
  }
  void SignInBoss(bool desktop) {
    if (!desktop) {
      admin_ = SignIn("boss");
      headers_ = {{"X-KS", "1"}};
      return;
    }
    AcceptTerms(boss_);  // the desktop keeps one acceptance for the installation
    // The desktop session is written straight to the store, without the sign-in route. The tab key
    // below is bound to this token, so the token comes first and each new session needs a new
    // header.
    admin_ = store::NewSession(store(), boss_.id, absl::Hours(1), "127.0.0.1", "test");
    headers_ = {{"X-KS", "1"}, {"Sec-Fetch-Site", "same-origin"}, {"X-KS-Tab", tabs_.Bind(admin_)}};
  }
  // The default {} makes a null value, not an empty object, so a call without a body sends no text
  // at all; nullptr in a case table does the same.
  Reply Call(std::string_view method, std::string_view target, const nlohmann::json& body = {}) {
    return Send(method, target, body.is_null() ? "" : body.dump(),
                {.headers = headers_, .cookie = admin_});
  }
  // Backups a minute apart, oldest first.
  std::vector<backup::Info> Take(int count) {
    std::vector<backup::Info> made;
    for (int n = 0; n < count; ++n) {
      made.push_back(manager_->BackUp(Context(), "manual"));
      // Moving the clock after each backup, the last one too, gives whatever is backed up next a
      // later time.
      clock_.Advance(absl::Minutes(1));
    }
    return made;
  }
  // The newest entry as "actor target detail". An empty target leaves two spaces in a row, and no
  // entry at all reads "<null>".
  std::string LastAudit(std::string_view action) {
    return QueryText(
        "SELECT actor || ' ' || target || ' ' || detail FROM audit WHERE action = ? ORDER BY id "
        "DESC LIMIT 1",
        action);
  }
  // Each path with its size, or -1 for a directory. Comparing two of these shows files added,
  // removed or resized, but not one rewritten at the same size.
  std::map<std::string, int64_t> Tree() {
    std::map<std::string, int64_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(DataDir())) {
      files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : -1;
    }
    return files;
  }

  std::unique_ptr<backup::Manager> manager_;
  store::User boss_;
  std::string admin_;
  std::vector<std::pair<std::string, std::string>> headers_;
};

TEST_F(BackupsTest, ListAndBackUpNow) {
  Reply empty = Call("GET", "/api/admin/backups");
  ASSERT_EQ(empty.status, 200) << empty.body;
  EXPECT_EQ(empty.Json()["backups"], nlohmann::json::array());
  EXPECT_TRUE(empty.Json()["last"].is_null());
  EXPECT_EQ(empty.Json()["in_manager"], false);
  EXPECT_EQ(empty.Json()["can_restore"], false);

  Reply now = Call("POST", "/api/admin/backups");
  ASSERT_EQ(now.status, 201) << now.body;
  const std::string name = now.Json()["backup"]["name"];
  EXPECT_EQ(now.Json()["backup"]["reason"], "manual");
  EXPECT_EQ(now.Json()["status"]["backups"][0]["name"], name);
  // The status in this reply lacks the edition flags that the list route adds.
  EXPECT_FALSE(now.Json()["status"].contains("in_manager"));
  // rfind with position 0 tests only the start of the text, because the byte count that follows
  // varies.
  EXPECT_EQ(LastAudit("backup.now").rfind("boss " + name + " {\"bytes\":", 0), 0u)
      << LastAudit("backup.now");

  Take(14);
  // One backup by request and 14 by Take make 15; the plain list stops at 10.
  EXPECT_EQ(Call("GET", "/api/admin/backups").Json()["backups"].size(), 10u);
  EXPECT_EQ(Call("GET", "/api/admin/backups?all=1").Json()["backups"].size(), 15u);
}

TEST_F(BackupsTest, FailedBackupAnswersWithItsTextAndIsKept) {
  fs::create_directories(DataDir() / "elsewhere");
  // Puts a link where the backup directory belongs, which the manager refuses. This has to come
  // before any backup, as a link cannot be made over an existing directory.
  fs::create_directory_symlink(DataDir() / "elsewhere", DataDir() / "backups");
  Reply failed = Call("POST", "/api/admin/backups");
  EXPECT_EQ(failed.Code(), "KS3-5005");
  EXPECT_NE(failed.Json()["error"]["detail"].get<std::string>().find("is not a plain file"),
            std::string::npos)
      << failed.body;
  EXPECT_TRUE(Call("GET", "/api/admin/backups").Json().contains("last_error"));
}

TEST_F(BackupsTest, ServerRefusesWhatTheManagerDoesWithoutTouchingAFile) {
  const std::vector<backup::Info> made = Take(2);
  const auto before = Tree();
  struct Case {
    const char* method;
    std::string target;
    nlohmann::json body;
    const char* code;
    const char* detail;
  };
  // This is the older of the two backups, so a refused deletion cannot be put down to the rule
  // that keeps the newest.
  const std::string second = "/api/admin/backups/" + made[0].name;
  const Case cases[] = {
      {"PUT",
       "/api/admin/backups/schedule",
       {{"hours", 24}, {"keep", 7}},
       "KS3-5002",
       "on a server, set the backups in the Manager (Settings): they are the settings file's"},
      {"GET", second + "/download", nullptr, "KS3-5004",
       "on a server, download and delete backups in the Manager"},
      {"DELETE", second, nullptr, "KS3-5004",
       "on a server, download and delete backups in the Manager"},
      {"POST",
       second + "/restore",
       {{"confirm", made[0].name}},
       "KS3-5002",
       "restore from the Manager's Backups page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Reply reply = Call(c.method, c.target, c.body);
    EXPECT_EQ(reply.Code(), c.code) << reply.body;
    EXPECT_EQ(reply.Json()["error"]["detail"], c.detail);
  }
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM settings WHERE key LIKE 'backup.%'"), 0);
}

TEST_F(BackupsTest, EditionFlags) {
  Use({.manager_token = kManagerToken});
  EXPECT_EQ(Call("GET", "/api/admin/backups").Json()["in_manager"], true);
  // The callback is not run by this test; the desktop edition with a callback present is enough
  // for can_restore.
  Use({.desktop = true, .restore_in_app = [](const backup::Info&, std::string_view) {
         return std::string(64, 'a');
       }});
  const nlohmann::json desktop = Call("GET", "/api/admin/backups").Json();
  EXPECT_EQ(desktop["in_manager"], false);
  EXPECT_EQ(desktop["can_restore"], true);
}

TEST_F(BackupsTest, DesktopScheduleBounds) {
  Use({.desktop = true});
  struct Case {
    int hours, keep;
    bool accepted;
  };
  // Both ends of each range are accepted and the first values outside are refused. The refusals
  // come after {720, 100}, so the check for 720 after the loop shows that none of them was stored.
  for (const Case& c : {Case{0, 1, true}, Case{720, 100, true}, Case{721, 7, false},
                        Case{24, 0, false}, Case{24, 101, false}, Case{-1, 7, false}}) {
    SCOPED_TRACE(::testing::Message() << c.hours << "/" << c.keep);
    Reply reply =
        Call("PUT", "/api/admin/backups/schedule", {{"hours", c.hours}, {"keep", c.keep}});
    if (!c.accepted) {
      EXPECT_EQ(reply.Code(), "KS3-5002");
      EXPECT_EQ(reply.Json()["error"]["detail"], "hours 0 (off) to 720, keep 1 to 100");
      continue;
    }
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.Json()["every_hours"], c.hours);
    EXPECT_EQ(reply.Json()["keep"], c.keep);
    EXPECT_EQ(store().Setting("backup.hours", ""), std::to_string(c.hours));
    EXPECT_EQ(store().Setting("backup.keep", ""), std::to_string(c.keep));
    // The running manager follows the new schedule at once, without a rebuild.
    EXPECT_EQ(manager_->Every(), absl::Hours(c.hours));
  }
  EXPECT_EQ(store().Setting("backup.hours", ""), "720");  // refusals stored nothing
  EXPECT_EQ(LastAudit("backup.schedule"), "boss  {\"hours\":720,\"keep\":100}");
}

TEST_F(BackupsTest, DesktopDeleteKeepsTheNewest) {
  Use({.desktop = true});
  const std::vector<backup::Info> made = Take(3);
  Reply newest = Call("DELETE", "/api/admin/backups/" + made[2].name);
  EXPECT_EQ(newest.Code(), "KS3-5002");
  EXPECT_EQ(newest.Json()["error"]["detail"], "the newest backup is kept");
  Reply second = Call("DELETE", "/api/admin/backups/" + made[1].name);
  ASSERT_EQ(second.status, 200) << second.body;
  EXPECT_FALSE(fs::exists(made[1].path));
  EXPECT_EQ(manager_->List().size(), 2u);
  // The same name a second time: the backup is gone, so it is unknown now. The entries in made are
  // copies and stay usable after the deletion.
  Reply unknown = Call("DELETE", "/api/admin/backups/" + made[1].name);
  EXPECT_EQ(unknown.Json()["error"]["detail"], "no such backup");
}

TEST_F(BackupsTest, DesktopRestoreChecksBeforeHandingOver) {
  // Counts the calls that get as far as the callback. The first succeeds and the second throws, so
  // the requests refused earlier must not show up in it.
  int handed = 0;
  Use({.desktop = true, .restore_in_app = [&handed](const backup::Info&, std::string_view user) {
         EXPECT_EQ(user, "boss");
         if (++handed > 1) throw FailedPrecondition("a restore is already running");
         return std::string(64, 'a');
       }});
  const std::vector<backup::Info> made = Take(2);
  const std::string good = "/api/admin/backups/" + made[0].name + "/restore";

  // The confirmation must match the name exactly, case included.
  Reply upper = Call("POST", good, {{"confirm", absl::AsciiStrToUpper(made[0].name)}});
  EXPECT_EQ(upper.Code(), "KS3-5002");
  EXPECT_EQ(upper.Json()["error"]["detail"], "send {\"confirm\": \"" + made[0].name + "\"}");

  fs::remove(fs::path(made[1].path) / "manifest.json");  // damaged, and would fail Verify too
  Reply damaged =
      Call("POST", "/api/admin/backups/" + made[1].name + "/restore", {{"confirm", made[1].name}});
  EXPECT_EQ(damaged.Json()["error"]["detail"], "this backup is incomplete; choose another");
  EXPECT_EQ(LastAudit("backup.restore_failed"), "<null>");  // refused before any check

  Reply started = Call("POST", good, {{"confirm", made[0].name}});
  ASSERT_EQ(started.status, 202) << started.body;
  EXPECT_EQ(started.Json()["resume"], std::string(64, 'a'));
  // The text of the exception thrown by the callback reaches the person as the detail.
  Reply again = Call("POST", good, {{"confirm", made[0].name}});
  EXPECT_EQ(again.Code(), "KS3-5006");
  EXPECT_EQ(again.Json()["error"]["detail"], "a restore is already running");
  EXPECT_EQ(handed, 2);
}

TEST_F(BackupsTest, DesktopDownloadStreamsAZip) {
  Use({.desktop = true});
  const backup::Info made = Take(1)[0];
  Reply zip = Call("GET", "/api/admin/backups/" + made.name + "/download");
  ASSERT_EQ(zip.status, 200) << zip.body;
  EXPECT_EQ(zip.Header("Content-Type"), "application/zip");
  EXPECT_EQ(zip.Header("Content-Disposition"), "attachment; filename=\"" + made.name + ".zip\"");
  const fs::path file = dir_ / "download.zip";
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before unzip reads it.
  std::ofstream(file, std::ios::binary) << zip.body;
  const std::string tested = Output("unzip -t " + file.string());
  EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
  // This form of unzip prints one bare name per line, so the newline in the search below makes the
  // whole end of the name match.
  const std::string listed = Output("unzip -Z1 " + file.string());
  for (const char* entry : {"app.db", "manifest.json"}) {
    EXPECT_NE(listed.find(made.name + "/" + entry + "\n"), std::string::npos) << listed;
  }
  EXPECT_NE(LastAudit("backup.download"), "<null>");
}

TEST_F(BackupsTest, RestoreCopyNamesAreConfined) {
  const std::string copy = std::string(backup::kAsidePrefix) + "20260101-000000";
  fs::create_directories(DataDir() / "backups" / copy);
  fs::create_directories(DataDir() / "backups" / "kept");
  // In turn: a climb out of the directory, the right prefix with a climb after it, a real
  // directory without the prefix, and a well-formed name that does not exist. All four get the
  // same answer, so the reply does not tell them apart.
  for (const char* name : {"..", "before-restore-..", "kept", "before-restore-20990101-000000"}) {
    SCOPED_TRACE(name);
    Reply reply = Call("DELETE", std::string("/api/admin/restore-copies/") + name);
    EXPECT_EQ(reply.Code(), "KS3-5004");
    EXPECT_EQ(reply.Json()["error"]["detail"], "no such restore copy");
  }
  EXPECT_TRUE(fs::exists(DataDir() / "backups" / "kept"));
  Reply removed = Call("DELETE", "/api/admin/restore-copies/" + copy);
  ASSERT_EQ(removed.status, 200) << removed.body;
  EXPECT_FALSE(fs::exists(DataDir() / "backups" / copy));
  EXPECT_NE(LastAudit("restore_copy.delete"), "<null>");
}

TEST_F(BackupsTest, ManagerTakesABackupThroughTheInternalRoute) {
  Use({.manager_token = kManagerToken});
  // No cookie is sent: the token header takes the place of a session, and the trail names
  // "manager" as the actor.
  Reply reply = Send("POST", "/api/internal/backup", "{}",
                     {.headers = {{"X-KS-Manager-Token", kManagerToken}, {"X-KS", "1"}}});
  ASSERT_EQ(reply.status, 201) << reply.body;
  const std::string name = reply.Json()["backup"]["name"];
  EXPECT_EQ(LastAudit("backup.now").rfind("manager " + name, 0), 0u);
  // Without the token the route answers 404, as if it did not exist.
  Reply stranger = Send("POST", "/api/internal/backup", "{}", {.headers = {{"X-KS", "1"}}});
  EXPECT_EQ(stranger.status, 404);
}

}  // namespace
}  // namespace ks::api
