/*
 * Runs Restore on real folders and checks that the data folder ends up either with the backup's
 * files, its former ones moved to a before-restore folder, or as it was. Tests take a snapshot
 * with Contents or Untouchable, call Restore and compare. The clock is fixed, so the names of the
 * folders a restore creates are known in advance. Failures are injected through the rename hook in
 * RestoreEnv, and Holder makes the folder look in use. The last test covers the one outcome in
 * between, where putting the former files back fails as well.
 */
#include "backup/restore.h"

#include <gtest/gtest.h>

#include "backup/aside.h"
#include "backup/fixture.h"
#include "backup/lock.h"
#include "backup/naming.h"
#include "backup/safe.h"
#include "brand/brand.h"
#include "support/temp_dir.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;
using testing::BackupFiles;
using testing::ErrorOf;
using testing::Holder;
using testing::MakeBackupFolder;
using testing::ReadText;
using testing::WriteText;

const absl::Time kNow =
    absl::FromCivil(absl::CivilSecond(2026, 12, 16, 4, 57, 27), absl::UTCTimeZone());
// kNow written as a stamp in UTC. The two must change together, because the tests build the names
// of the restore copy and the staging folders from this text.
const std::string kStamp = "20261216-045727";

// The data folder's files a restore replaces, with their contents.
std::map<std::string, std::string> Contents(const fs::path& data) {
  std::map<std::string, std::string> files;
  for (const char* file : {"app.db", "app.db-wal", "app.db-shm", "vault.key", "files/files.duckdb",
                           "files/files.duckdb.wal"}) {
    // symlink_status does not follow links, so a dangling link counts as present. Missing files
    // get no entry, so comparing two maps also notices files that appeared or vanished.
    if (fs::exists(fs::symlink_status(data / file))) files[file] = ReadText(data / file);
  }
  return files;
}

// Everything in the data folder but its lock and the backups folder a restore may create.
std::map<std::string, std::string> Untouchable(const fs::path& data) {
  std::map<std::string, std::string> entries = testing::Snapshot(data);
  std::erase_if(entries, [](const auto& entry) {
    return entry.first == ".lock" || entry.first.starts_with("backups");
  });
  return entries;
}

// A data folder in use: app.db, a write-ahead log, a key and a loaded-files database.
void MakeDataFolder(const fs::path& data) {
  // Makes four of the six files that Contents looks for: there is no app.db-shm and no
  // files.duckdb.wal. The failure tests number their renames by this count, so another file here
  // would shift them.
  fs::create_directories(data / "files");
  testing::MakeAppDb(data / "app.db", /*sealed_source=*/true, "current");
  WriteText(data / "app.db-wal", "wal");
  // Differs from the key in the backup, so a test can tell which of the two is in place.
  WriteText(data / "vault.key", testing::kForeignKey);
  testing::MakeFilesDb(data / "files/files.duckdb");
}

// Gives each test a complete backup but no data folder; the test creates that itself, empty or
// through MakeDataFolder.
class RestoreTest : public ::testing::Test {
 protected:
  // The failed restore's text, and whether the put-back of the former files failed too.
  std::pair<std::string, bool> FailedRestore() {
    bool put_back_failed = false;
    const std::string error = ErrorOf([&] {
      try {
        Restore(data_, backup_, env_);
      } catch (const PutBackError&) {
        // Notes the type and throws the same exception on, so that ErrorOf still sees its text.
        put_back_failed = true;
        throw;
      }
    });
    return {error, put_back_failed};
  }

  RestoreTest() : clock_(kNow) {
    env_.clock = &clock_;
    env_.zone = absl::UTCTimeZone();
    MakeBackupFolder(backup_);
  }

  std::string Aside() const { return (data_ / "backups" / ("before-restore-" + kStamp)).string(); }

  // Declared first because data_ and backup_ are initialised from it, and members are initialised
  // in the order of their declaration.
  ks::testing::TempDir tmp_;
  const fs::path data_ = tmp_ / "data";
  const fs::path backup_ = tmp_ / "backups" / Name(kStamp);
  FakeClock clock_;
  RestoreEnv env_;
};

TEST_F(RestoreTest, IntoAnEmptyFolderMakesNoRestoreCopy) {
  // An empty folder is enough, but it has to exist: a missing data folder is refused.
  fs::create_directory(data_);
  // An empty result means there were no former files to keep, so no restore copy was made.
  EXPECT_EQ(Restore(data_, backup_, env_), "");
  EXPECT_EQ(ReadText(data_ / "app.db"), ReadText(backup_ / "app.db"));
  EXPECT_EQ(ReadText(data_ / "vault.key"), testing::kKey);
  // files.duckdb lies at the top of a backup but under files/ in the data folder, so a restore has
  // to map one path to the other.
  EXPECT_EQ(ReadText(data_ / "files/files.duckdb"), ReadText(backup_ / "files.duckdb"));
  EXPECT_FALSE(fs::exists(data_ / "manifest.json"));
  std::vector<std::string> left;
  // The restore creates backups/ for its staging folder and has to remove that folder again when
  // it is done.
  for (const auto& entry : fs::directory_iterator(data_ / "backups")) {
    left.push_back(entry.path().filename());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(RestoreTest, MovesTheCurrentFilesIntoARestoreCopy) {
  MakeDataFolder(data_);
  const auto before = Contents(data_);
  EXPECT_EQ(Restore(data_, backup_, env_), Aside());
  // The restore copy keeps the layout of the data folder, so Contents can read both.
  EXPECT_EQ(Contents(Aside()), before);
  EXPECT_TRUE(fs::exists(fs::path(Aside()) / "files/files.duckdb"));
  EXPECT_EQ(ReadText(data_ / "app.db"), ReadText(backup_ / "app.db"));
  // The old write-ahead log belongs to the old app.db and must not stay beside the restored one.
  EXPECT_FALSE(fs::exists(data_ / "app.db-wal"));
  EXPECT_EQ(fs::status(Aside()).permissions(), fs::perms::owner_all);
}

TEST_F(RestoreTest, ABackupWithoutAKeyLeavesNone) {
  MakeDataFolder(data_);
  const fs::path keyless = tmp_ / "keyless";
  // With no sealed source in its app.db, this backup is complete without a key.
  MakeBackupFolder(keyless, {.sealed_source = false, .vault_key = false, .files_db = false});
  EXPECT_EQ(Restore(data_, keyless, env_), Aside());
  // The former key and loaded files go aside even though the backup has nothing to replace them,
  // so the restored app.db is not left beside files from another state.
  EXPECT_FALSE(fs::exists(data_ / "vault.key"));
  EXPECT_FALSE(fs::exists(data_ / "files/files.duckdb"));
  EXPECT_EQ(ReadText(fs::path(Aside()) / "vault.key"), testing::kForeignKey);
}

TEST_F(RestoreTest, RefusalsBeforeAnythingMovesChangeNothing) {
  const std::string product = brand::Current().product;
  MakeDataFolder(data_);
  const fs::path foreign = tmp_ / "foreign", no_manifest = tmp_ / "no_manifest",
                 no_app_db = tmp_ / "no_app_db";
  MakeBackupFolder(foreign);
  // The app.db in this backup was sealed with another key, so each file is sound but the two do
  // not belong together.
  WriteText(foreign / "vault.key", testing::kForeignKey);
  MakeBackupFolder(no_manifest, {.manifest = false});
  MakeBackupFolder(no_app_db, {.app_db = false});
  struct Case {
    fs::path data, backup;
    std::string want;
  } const cases[] = {
      {tmp_ / "none", backup_, "no data folder " + (tmp_ / "none").string()},
      {data_, no_manifest,
       no_manifest.string() + " is not a complete " + product + " backup: it has no manifest.json"},
      {data_, no_app_db, no_app_db.string() + " is not a " + product + " backup: it has no app.db"},
      {data_, foreign,
       "vault.key in " + foreign.string() +
           " does not unseal the passwords in its app.db: the backup's files do not belong "
           "together (taken from two backups or servers, or changed): refusing to restore it"},
  };
  const auto before = Untouchable(data_);
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { Restore(c.data, c.backup, env_); }), c.want);
    EXPECT_EQ(Untouchable(data_), before);
    // A refusal comes before the first move, so there must not even be an empty restore copy.
    EXPECT_EQ(Asides(data_).size(), 0u);
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(data_ / "backups")) {
    left.push_back(entry.path().filename());
  }
  EXPECT_EQ(left, std::vector<std::string>{});

  // The link's target does not exist, yet the link itself is enough for a refusal, even at a name
  // where the data folder had no file before.
  fs::create_symlink(tmp_ / "elsewhere", data_ / "app.db-shm");
  EXPECT_EQ(ErrorOf([&] { Restore(data_, backup_, env_); }),
            NotPlainError(data_.string(), "app.db-shm").what());
}

TEST_F(RestoreTest, StagesBesideALeftoverStagingFolder) {
  fs::create_directories(data_ / "backups" / (".restoring-" + kStamp + "-0"));
  std::string staged_in;
  env_.rename = [&](const Root& from_root, std::string_view from, const Root& to_root,
                    std::string_view to) {
    // The data folder has no files to move aside, so each rename moves a file in, and its source
    // is the staging folder.
    staged_in = from_root.path().filename().string();
    from_root.Rename(from, to_root, to);
  };
  EXPECT_EQ(Restore(data_, backup_, env_), "");
  // The suffix 0 is taken by the leftover, so the next number is used; the restore deletes its own
  // staging folder and leaves the other one alone.
  EXPECT_EQ(staged_in, ".restoring-" + kStamp + "-1");
  EXPECT_TRUE(fs::exists(data_ / "backups" / (".restoring-" + kStamp + "-0")));
  EXPECT_FALSE(fs::exists(data_ / "backups" / (".restoring-" + kStamp + "-1")));
}

TEST_F(RestoreTest, RefusesAFolderAProgramHolds) {
  MakeDataFolder(data_);
  const auto before = Untouchable(data_);
  const std::string in_use = InUseError().what();
  {
    // The inner block ends the holder's life, and with it the hold on the folder, before the next
    // way of holding it is tried.
    Holder holder("duckdb", data_ / "files/files.duckdb");
    EXPECT_TRUE(InUse(data_));
    EXPECT_EQ(ErrorOf([&] { Restore(data_, backup_, env_); }), in_use);
  }
  {
    Holder holder("lock", data_);
    EXPECT_TRUE(InUse(data_));
    EXPECT_EQ(ErrorOf([&] { Restore(data_, backup_, env_); }), in_use);
  }
  EXPECT_EQ(Untouchable(data_), before);
  EXPECT_FALSE(InUse(data_));
  // A damaged loaded-files database does not look like a running program.
  WriteText(data_ / "files/files.duckdb", "not a database");
  // The file cannot be opened, but the reason is not a lock, so the restore goes ahead and moves
  // the damaged file aside with the others.
  EXPECT_FALSE(InUse(data_));
  EXPECT_EQ(Restore(data_, backup_, env_), Aside());
}

TEST_F(RestoreTest, HoldsTheFolderWhileItsFilesMove) {
  MakeDataFolder(data_);
  int renames = 0;
  int held = 0;
  env_.rename = [&](const Root& from_root, std::string_view from, const Root& to_root,
                    std::string_view to) {
    ++renames;
    // No value means that someone else has the lock, here the restore itself. If the lock were
    // free, the temporary would give it back at the end of this condition.
    if (!LockDataFolder(data_)) ++held;  // a program starting now would be refused
    from_root.Rename(from, to_root, to);
  };
  EXPECT_EQ(Restore(data_, backup_, env_), Aside());
  // Without this, a restore that never called the hook would pass the next check with 0 equal to
  // 0.
  EXPECT_GT(renames, 0);
  EXPECT_EQ(held, renames);
  EXPECT_TRUE(LockDataFolder(data_).has_value());  // and let go once done
}

TEST(IsLock, ReadsTheWordsOfALock) {
  // The check goes by the words of the message and ignores case, as the last text shows.
  for (const char* text : {"Could not set lock on file", "file is being used by another process",
                           "Conflicting lock is held", "database is LOCKED"}) {
    EXPECT_TRUE(IsLock(std::runtime_error(text))) << text;
  }
  EXPECT_FALSE(IsLock(std::runtime_error("not a valid DuckDB database file")));
}

// A rename that fails with EACCES on the calls numbered in `failing` (from 1; the put-back's
// renames count too), after `before_failing` has run.
RestoreEnv::Rename FailOn(std::vector<int> failing,
                          std::function<void(const Root&, std::string_view)> before_failing = {}) {
  // The hook is a std::function and may be copied; a shared counter keeps one count across all
  // copies, which a plain captured int would not.
  auto calls = std::make_shared<int>(0);
  return
      [=](const Root& from_root, std::string_view from, const Root& to_root, std::string_view to) {
        // The count goes up on every call, including those that fail, so the numbers refer to
        // renames attempted.
        if (std::find(failing.begin(), failing.end(), ++*calls) != failing.end()) {
          if (before_failing) before_failing(to_root, to);
          // std::system_error appends the text for EACCES to the message, which gives "rename
          // injected: Permission denied".
          throw std::system_error(EACCES, std::generic_category(), "rename injected");
        }
        from_root.Rename(from, to_root, to);
      };
}

TEST_F(RestoreTest, AFailedMoveAsidePutsEverythingBack) {
  MakeDataFolder(data_);
  const auto before = Untouchable(data_);
  env_.rename = FailOn({3});  // app.db and app.db-wal are aside, vault.key fails
  EXPECT_EQ(ErrorOf([&] { Restore(data_, backup_, env_); }),
            "move vault.key aside: rename injected: Permission denied");
  // The two files already aside go back through calls 4 and 5, which are not set to fail, and the
  // emptied restore copy is then removed.
  EXPECT_EQ(Untouchable(data_), before);
  EXPECT_FALSE(fs::exists(Aside()));
}

TEST_F(RestoreTest, AFailedMoveInPutsEverythingBack) {
  MakeDataFolder(data_);
  const auto before = Untouchable(data_);
  // Moving files.duckdb in (the seventh rename) fails, and so does the copy that takes the
  // rename's place, because the injected failure leaves a file at the target first.
  env_.rename = FailOn({7}, [](const Root& to_root, std::string_view to) {
    WriteText(to_root.path() / std::string(to), "in the way");
  });
  const auto [error, put_back_failed] = FailedRestore();
  EXPECT_FALSE(put_back_failed);  // the folder is whole again
  // The reported error is that of the fallback copy, which could not open its target, not that of
  // the rename before it.
  EXPECT_TRUE(error.starts_with("copy files.duckdb back: open ")) << error;
  // Everything is back in place, so the message must not send the reader to a restore copy that no
  // longer exists.
  EXPECT_EQ(error.find("what was there"), std::string::npos) << error;
  // This also proves that the file left in the way was cleared before the former files.duckdb went
  // back.
  EXPECT_EQ(Untouchable(data_), before);
  EXPECT_FALSE(fs::exists(Aside()));
}

TEST_F(RestoreTest, AFailedPutBackNamesTheRestoreCopy) {
  MakeDataFolder(data_);
  // Four files move aside, app.db moves in, vault.key fails (and its copy, as above); then
  // putting files.duckdb back fails too.
  env_.rename = FailOn({6, 7}, [](const Root& to_root, std::string_view to) {
    // Call 7 is the put-back of files.duckdb and gets no file in its way, so vault.key is the one
    // target that is blocked.
    if (to == "vault.key") WriteText(to_root.path() / std::string(to), "in the way");
  });
  const auto [error, put_back_failed] = FailedRestore();
  EXPECT_TRUE(put_back_failed);  // callers tell a half-restored folder apart
  // The message starts with the failure that stopped the restore, not with the later one from the
  // put-back.
  EXPECT_TRUE(error.starts_with("copy vault.key back: open ")) << error;
  EXPECT_TRUE(error.ends_with(" (what was there is in " + Aside() + ")")) << error;
  // The put-back begins with files.duckdb and stops when that fails, so the former app.db is still
  // in the restore copy and must not be deleted with it.
  EXPECT_TRUE(fs::exists(fs::path(Aside()) / "app.db"));
}

}  // namespace
}  // namespace ks::backup
