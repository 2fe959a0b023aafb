// The application's backup manager: built at opening over the app's own store, files engine
// and key file, with the schedule the stored settings give winning over the settings file's.
#include "app/backups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/app.h"
#include "backup/listing.h"
#include "backup/manifest.h"
#include "store/migrations.h"
#include "store/sqlite.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

namespace fs = std::filesystem;

// The settings file's values, 24 hours and 7 kept, are what the schedule cases fall back to. The
// folder and settings outlive each App, so a test can reopen the same data.
class AppBackupsTest : public ::testing::Test {
 protected:
  AppBackupsTest()
      : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()},
                              {"KS_BACKUP_HOURS", "24"},
                              {"KS_BACKUP_KEEP", "7"}})) {}
  // Opens as a server; the upgrade tests call App::Open themselves because they need the desktop
  // mode.
  std::unique_ptr<App> Open() { return App::Open({.settings = &cfg_, .version = "3.0.0"}); }

  testing::TempDir dir_;
  settings::Settings cfg_;
};

TEST_F(AppBackupsTest, StoredScheduleWinsOverTheSettingsFile) {
  struct Case {
    const char* hours;  // nullptr: not stored
    const char* keep;
    absl::Duration every;
    int kept;
  };
  // The hours decide whether the stored schedule counts at all. With "12" and "many" only the
  // count falls back, giving 12 hours and 7 kept. With "-1" or "soon" the valid count "3" is
  // dropped too, giving 24 and 7. "0" is a valid value that switches the schedule off.
  const Case cases[] = {
      {nullptr, nullptr, absl::Hours(24), 7},  // the settings file's
      {"0", "3", absl::ZeroDuration(), 3},     // switched off by an administrator
      {"12", "many", absl::Hours(12), 7},      // a count that is no number: the file's
      {"-1", "3", absl::Hours(24), 7},         // no schedule at all: the file's
      {"soon", "3", absl::Hours(24), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hours ? c.hours : "not stored");
    {
      // This App only stores the settings and is closed at the end of the block. The manager gets
      // its schedule at opening, so a second App is needed to see them.
      std::unique_ptr<App> app = Open();
      if (c.hours) {
        app->store().SetSetting("backup.hours", c.hours, "admin");
        app->store().SetSetting("backup.keep", c.keep, "admin");
      } else {
        // The cases share one folder, so each one sets or removes both values rather than relying
        // on what an earlier case left.
        app->store().DeleteSetting("backup.hours");
        app->store().DeleteSetting("backup.keep");
      }
    }
    std::unique_ptr<App> app = Open();
    std::shared_ptr<backup::Manager> manager = app->Service<backup::Manager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Every(), c.every);
    EXPECT_EQ(manager->KeepCount(), c.kept);
  }
}

TEST_F(AppBackupsTest, BacksUpTheAppsOwnDataAndAuditsIt) {
  std::unique_ptr<App> app = Open();
  const backup::Info made = app->Service<backup::Manager>()->BackUp(Context(), "manual");
  EXPECT_EQ(fs::path(made.path).parent_path(), fs::path(cfg_.data_dir) / "backups");
  EXPECT_EQ(made.counts.users, 1);  // the first administrator
  // The manifest is read back from disk, so the check covers what was written and not only what
  // BackUp returned.
  std::ifstream in(fs::path(made.path) / "manifest.json");
  const auto manifest = backup::DecodeManifest(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->files, (std::vector<std::string>{"app.db", "vault.key", "files.duckdb"}));
  EXPECT_EQ(manifest->version, "3.0.0");
  // A missing audit row gives an empty text, which then fails the comparison below.
  const std::string audited = app->store().Read([](store::Conn& conn) {
    return conn.QueryText("SELECT actor || ' ' || target FROM audit WHERE action = 'backup.create'")
        .value_or("");
  });
  // The backup ran under a plain Context that names no user, and the audit shows "system" as the
  // actor.
  EXPECT_EQ(audited, "system " + made.name);
}

// An app.db at the first schema version, as an old program left it.
void MakeOldAppDb(const fs::path& path) {
  store::Conn db =
      store::Conn::Open(store::FileUri(path.string()), store::Conn::Mode::kReadWriteCreate);
  // Only the first migration is run and version 1 is recorded, so the later migrations are still
  // pending for the next opening.
  db.Exec(store::Migrations()[0]);
  db.Exec(
      "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);"
      "INSERT INTO schema_version (version) VALUES (1)");
}

TEST_F(AppBackupsTest, DesktopBacksUpBeforeUpgradingTheData) {
  // No App has opened this folder yet, so the test has to make it before placing a database there.
  fs::create_directories(cfg_.data_dir);
  MakeOldAppDb(cfg_.DbPath());
  // Without a pending upgrade the rest of the test would prove nothing.
  ASSERT_TRUE(store::UpgradePending(cfg_.DbPath()));
  std::unique_ptr<App> app = App::Open({.settings = &cfg_, .desktop = true, .version = "3.0.0"});
  const std::vector<backup::Info> taken = backup::List(fs::path(cfg_.data_dir) / "backups");
  ASSERT_EQ(taken.size(), 1u);
  // The name carries the version being opened, the one that does the upgrade, not that of the old
  // data.
  EXPECT_TRUE(taken[0].name.ends_with("-before-upgrade-3.0.0")) << taken[0].name;
  EXPECT_EQ(taken[0].reason, "upgrade");
  EXPECT_FALSE(taken[0].damaged);
  EXPECT_FALSE(store::UpgradePending(cfg_.DbPath()));  // upgraded after the backup
}

TEST_F(AppBackupsTest, FailedBackupBeforeUpgradeChangesNothing) {
  fs::create_directories(cfg_.data_dir);
  MakeOldAppDb(cfg_.DbPath());
  // A link takes the place of the backups folder and points to a directory that is never created,
  // so the backup cannot be made there.
  fs::create_directory_symlink(dir_ / "elsewhere", fs::path(cfg_.data_dir) / "backups");
  try {
    App::Open({.settings = &cfg_, .desktop = true, .version = "3.0.0"});
    FAIL() << "the opening should stop";
  } catch (const std::exception& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with(
        "the backup before upgrading the data failed, so nothing was changed: "))
        << e.what();
  }
  // The database still waits for its upgrade, so the failure came before any migration ran.
  EXPECT_TRUE(store::UpgradePending(cfg_.DbPath()));
}

}  // namespace
}  // namespace ks::app
