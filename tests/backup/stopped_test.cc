/*
 * Runs backup, restore and administrator reset on a data folder that no program should be using,
 * and checks both their results and their refusals. The fixture points the settings at a temporary
 * folder, and a test that needs data fills it first. The refusal tests take a snapshot of the
 * folder before the call and compare it afterwards, so a refused operation must leave the data as
 * it was.
 */
#include "backup/stopped.h"

#include <gtest/gtest.h>

#include "auth/first_admin.h"
#include "backup/fixture.h"
#include "backup/manifest.h"
#include "backup/naming.h"
#include "backup/restore.h"
#include "backup/verify.h"
#include "store/sqlite.h"
#include "store/store.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::Holder;
using testing::ReadText;
using testing::Snapshot;

// A stopped data folder with a real app.db holding the first administrator.
class StoppedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_.data_dir = tmp_.path().string();
    // Differs from the 30 that MakeData stores in the database, so the number of backups left
    // shows which count was used.
    cfg_.backup_keep = 2;
  }
  // Leaves a vault key and an app.db with no sealed values. The store is given a pointer to the
  // vault, so the vault is declared first and is destroyed last.
  void MakeData() {
    const vault::Vault vault = vault::Open(cfg_.VaultKeyPath());
    std::unique_ptr<store::Store> store = store::Store::Open(cfg_.DbPath(), &vault);
    auth::Bootstrap(*store, false, tmp_ / "initial-admin-password.txt");
    // The application's own count must not reach a stopped-folder backup.
    store->SetSetting("backup.keep", "30", "admin");
    store->Close();
  }

  ks::testing::TempDir tmp_;
  settings::Settings cfg_;
  Context ctx_;
};

TEST_F(StoppedTest, NoDataYetWritesNothing) {
  const auto before = Snapshot(tmp_.path());
  const std::string expected = "no data yet: " + cfg_.data_dir + " has no app.db";
  EXPECT_EQ(ErrorOf([&] { BackUpStopped(ctx_, cfg_, "3.1.0", "manual", ""); }), expected);
  EXPECT_EQ(ErrorOf([&] { ResetAdminStopped(ctx_, cfg_); }), expected);
  // Not even the lock file may appear, so the snapshots are compared whole.
  EXPECT_EQ(Snapshot(tmp_.path()), before);
}

TEST_F(StoppedTest, BackupWithoutFilesKeepsTheSettingsCountAndRestoreCopies) {
  MakeData();
  // Carries the prefix of copies set aside by a restore. Although its date is the oldest, pruning
  // must neither remove it nor count it among the two backups to keep.
  const fs::path old_copy = tmp_ / "backups" / (std::string(kAsidePrefix) + "20200101-000000");
  fs::create_directories(old_copy);

  std::vector<Info> made;
  // Makes one backup more than the count of two, so the last run has to prune.
  for (int n = 0; n < 3; ++n) {
    made.push_back(
        BackUpStopped(ctx_, cfg_, "3.1.0", "upgrade", "before-upgrade-3.1." + std::to_string(n)));
  }
  const Info& last = made.back();
  EXPECT_EQ(last.reason, "upgrade");
  EXPECT_EQ(last.counts.users, 1);
  EXPECT_EQ(last.counts.datasets, 0);
  const auto manifest = DecodeManifest(ReadText(fs::path(last.path) / "manifest.json"));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->files, (std::vector<std::string>{"app.db", "vault.key"}));
  EXPECT_EQ(List(tmp_ / "backups").size(), 2u);  // the settings' count, not the stored 30
  EXPECT_TRUE(fs::exists(old_copy));
  Verify(last.path);
}

TEST_F(StoppedTest, ResetWithoutKeyIsRefusedWhileSealedValuesExist) {
  testing::MakeAppDb(cfg_.DbPath(), /*sealed_source=*/true);
  const auto before = Snapshot(tmp_.path());
  const std::string error = ErrorOf([&] { ResetAdminStopped(ctx_, cfg_); });
  EXPECT_NE(error.find("the vault key is missing"), std::string::npos) << error;
  EXPECT_NE(error.find("holds 1 secret(s)"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(cfg_.VaultKeyPath()));
  auto after = Snapshot(tmp_.path());
  after.erase(".lock");  // the lock file is made on first use and kept
  EXPECT_EQ(after, before);
}

TEST_F(StoppedTest, ResetWithoutKeyOrSealedValuesMakesANewKey) {
  MakeData();
  // Nothing in app.db is sealed, so losing the key makes no value unreadable and the reset may
  // create a new one.
  fs::remove(cfg_.VaultKeyPath());
  const AdminReset reset = ResetAdminStopped(ctx_, cfg_);
  EXPECT_EQ(reset.username, "admin");
  EXPECT_EQ(reset.password.size(), 16u);
  EXPECT_TRUE(fs::exists(cfg_.VaultKeyPath()));
}

TEST_F(StoppedTest, EveryOperationIsRefusedWhileAProgramHoldsTheFolder) {
  MakeData();
  // Made before the folder is held, so the restore case has a real backup and can fail only
  // because of the lock.
  const Info made = BackUpStopped(ctx_, cfg_, "3.1.0", "manual", "");
  const Holder holder("lock", tmp_.path());
  // Taken once the folder is held, so anything the holder leaves there is in both snapshots.
  const auto before = Snapshot(tmp_.path());
  struct Case {
    const char* operation;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"backup", [&] { BackUpStopped(ctx_, cfg_, "3.1.0", "manual", ""); }},
      {"restore", [&] { RestoreStopped(tmp_.path(), made.path); }},
      {"reset", [&] { ResetAdminStopped(ctx_, cfg_); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_THROW(c.run(), InUseError);
  }
  EXPECT_EQ(Snapshot(tmp_.path()), before);
}

}  // namespace
}  // namespace ks::backup
