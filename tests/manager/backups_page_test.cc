// The backups routes of a Manager supervising the real `serve`: backups taken through the
// running application and on the stopped folder, the download, refused and successful
// restores, the removals; and the restore sequence when the former files cannot be put back.
#include "manager/backups_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup/restore.h"
#include "base/files.h"
#include "manager/console_start.h"
#include "manager/run_support.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using ks::testing::Eventually;
using testing::ConsoleClient;
using testing::ConsoleReply;
using testing::RunningManager;

constexpr absl::Duration kAppWait = absl::Minutes(2);

Options ServeConsole(const ks::testing::TempDir& dir) {
  Options o = testing::ConsoleOptions(dir.path());
  o.program = KS_BINARY;
  return o;
}

class ManagerBackups : public ::testing::Test {
 protected:
  ManagerBackups()
      : run_(ServeConsole(dir_)),
        url_(run_.Url()),
        client_(testing::SignedInClient(url_, run_.manager(), "Tall-Harbour-Lamp-42")) {}

  Manager& m() { return run_.manager(); }
  bool AppIs(std::string_view state) {
    return Eventually([&] { return m().supervisor().Status().state == state; }, kAppWait);
  }
  nlohmann::json Backups() { return client_.Get("/manager/api/backups").Json()["backups"]; }
  std::vector<std::string> AuditActions() {
    std::vector<std::string> actions;
    const nlohmann::json page = client_.Get("/manager/api/audit").Json();
    for (const auto& row : page["entries"]) actions.push_back(row.value("action", ""));
    return actions;
  }
  ConsoleReply Restore(const std::string& name, const std::string& confirm) {
    return client_.Post("/manager/api/backups/" + name + "/restore", {{"confirm", confirm}});
  }

  ks::testing::TempDir dir_;
  RunningManager run_;
  std::string url_;
  ConsoleClient client_;
};

TEST_F(ManagerBackups, TakeDownloadRestoreAndDelete) {
  ASSERT_TRUE(AppIs(kRunning)) << run_.console();
  ConsoleReply r = client_.Post("/manager/api/backups", nlohmann::json::object());
  ASSERT_EQ(r.status, 201) << r.body();
  const std::string through_app = r.Json()["backup"]["name"];
  EXPECT_EQ(r.Json()["backups"][0]["name"], through_app);

  m().supervisor().Stop();
  ASSERT_TRUE(AppIs(kStopped));
  r = client_.Post("/manager/api/backups", nlohmann::json::object());
  ASSERT_EQ(r.status, 201) << r.body();
  const std::string while_stopped = r.Json()["backup"]["name"];
  EXPECT_EQ(r.Json()["backups"].size(), 2u);
  m().supervisor().Start();
  ASSERT_TRUE(AppIs(kRunning));

  const nlohmann::json list = client_.Get("/manager/api/backups").Json();
  EXPECT_EQ(list["app"], "running");
  EXPECT_EQ(list["busy"], "");
  const std::string newest = list["backups"][0]["name"];
  const std::string older = list["backups"][1]["name"];
  EXPECT_EQ(newest, while_stopped);
  EXPECT_EQ(older, through_app);

  r = client_.Get("/manager/api/backups/" + newest + "/download");
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.body().starts_with("PK")) << r.body().substr(0, 40);
  EXPECT_EQ(r.Header("Content-Disposition"), "attachment; filename=\"" + newest + ".zip\"");

  // Refusals before anything stops: the application keeps running.
  EXPECT_EQ(Restore(newest, "NOT-THE-NAME").Detail(), "send {\"confirm\": \"" + newest + "\"}");
  {
    BusyHold hold(m().busy(), kBusyUpgrade);
    ASSERT_TRUE(hold);
    EXPECT_EQ(Restore(newest, newest).Code(), "KS3-5009");
  }
  EXPECT_EQ(Restore("no-such", "no-such").Code(), "KS3-5004");

  r = Restore(newest, newest);
  ASSERT_EQ(r.status, 200) << r.body();
  EXPECT_EQ(r.Json()["app"]["state"], "running");
  const std::string aside = r.Json()["aside"];
  EXPECT_TRUE(fs::exists(aside));
  const std::vector<std::string> actions = AuditActions();
  for (const std::string action :
       {"backup.now", "backup.download", "backup.restore_started", "backup.restore"}) {
    EXPECT_NE(std::find(actions.begin(), actions.end(), action), actions.end()) << action;
  }

  r = client_.Send("DELETE", "/manager/api/restore-copies/" + fs::path(aside).filename().string());
  EXPECT_EQ(r.status, 200) << r.body();
  for (const std::string bad : {"backups", "..%2F..", "nothing-here"}) {
    EXPECT_EQ(client_.Send("DELETE", "/manager/api/restore-copies/" + bad).Code(), "KS3-5004")
        << bad;
  }
  r = client_.Send("DELETE", "/manager/api/backups/" + newest);
  EXPECT_EQ(r.Detail(), "the newest backup cannot be deleted here");
  r = client_.Send("DELETE", "/manager/api/backups/" + older);
  ASSERT_EQ(r.status, 200) << r.body();
  EXPECT_EQ(r.Json()["backups"].size(), 1u);
}

TEST_F(ManagerBackups, RefusedRestoreAndVanishedDownloadKeepTheAppRunning) {
  ASSERT_TRUE(AppIs(kRunning)) << run_.console();
  ConsoleReply r = client_.Post("/manager/api/backups", nlohmann::json::object());
  ASSERT_EQ(r.status, 201) << r.body();
  const std::string name = r.Json()["backup"]["name"];
  const fs::path folder = r.Json()["backup"]["path"].get<std::string>();
  const pid_t pid = m().supervisor().Status().pid;

  // A key file that belongs to no server of ours.
  fs::remove(folder / "vault.key");
  WriteFileAtomic(folder / "vault.key", "short", fs::perms(0600));
  r = Restore(name, name);
  EXPECT_EQ(r.Code(), "KS3-5002");
  EXPECT_NE(r.Detail().find("refusing to restore it"), std::string::npos) << r.Detail();
  EXPECT_EQ(m().supervisor().Status().state, "running");
  EXPECT_EQ(m().supervisor().Status().pid, pid);
  const std::vector<std::string> actions = AuditActions();
  EXPECT_NE(std::find(actions.begin(), actions.end(), "backup.restore_failed"), actions.end());

  fs::remove_all(folder);
  r = client_.Get("/manager/api/backups/" + name + "/download");
  EXPECT_EQ(r.Code(), "KS3-5004");
  EXPECT_EQ(r.Detail(), "no such backup");
}

// A restore whose put-back failed leaves a half-restored folder: the application stays
// stopped and the outcome says so; any other failure starts it again.
TEST(RestoreSequence, FailedPutBackLeavesTheAppStopped) {
  ks::testing::TempDir dir;
  RunningManager run(testing::ConsoleOptions(dir.path()));
  ASSERT_FALSE(run.Url().empty());
  Manager& m = run.manager();
  ASSERT_TRUE(run.AppRunning());
  const backup::Info info{.name = "b", .path = (dir / "b").string()};

  RestoreOutcome out =
      RestoreSequence(m, {}, info, [](const fs::path&, const fs::path&) -> std::string {
        throw backup::PutBackError("restoring failed (what was there is in backups/.restore-x)");
      });
  EXPECT_TRUE(out.left_stopped);
  ASSERT_TRUE(out.error);
  EXPECT_EQ(m.supervisor().Status().state, "stopped");

  out = RestoreSequence(m, {}, info, [](const fs::path&, const fs::path&) -> std::string {
    throw IoError("the backup could not be read");
  });
  EXPECT_FALSE(out.left_stopped);
  ASSERT_TRUE(out.error);
  EXPECT_TRUE(run.AppRunning());

  out = RestoreSequence(m, {}, info,
                        [](const fs::path&, const fs::path&) { return std::string("/x/aside"); });
  EXPECT_FALSE(out.error);
  EXPECT_EQ(out.aside, "/x/aside");
  EXPECT_EQ(m.supervisor().Status().state, "running");
}

}  // namespace
}  // namespace ks::manager
