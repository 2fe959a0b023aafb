/*
 * Runs Manager against a temporary data folder and reads the results back from disk, from its
 * listing and status, and from the recorded log and audit entries. Options() connects a manager to
 * the fixture's fake clock, log and audit list, with MakeAppCopy standing in for the copy of the
 * application database, while loaded files come from a real DuckDB engine. Fake time moves when a
 * test advances it or when the manager calls the wait callback, so stamps and due times are exact.
 * The stop test and the test with concurrent loads use real threads instead.
 */
#include "backup/manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "backup/files_source.h"
#include "backup/fixture.h"
#include "backup/naming.h"
#include "backup/safe.h"
#include "files/duck/duck.h"
#include "store/sqlite.h"
#include "support/memory_log.h"
#include "support/temp_dir.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::WriteText;

const absl::TimeZone kUtc = absl::UTCTimeZone();

// Writes a small application database with two users and one source, as VACUUM INTO would.
void MakeAppCopy(const fs::path& target) {
  // The file is created here, and the CREATE TABLE statements would fail on one that already has
  // these tables, so the target must be new.
  store::Conn db =
      store::Conn::Open(store::FileUri(target.string()), store::Conn::Mode::kReadWriteCreate);
  db.Exec(
      "CREATE TABLE users (id INTEGER PRIMARY KEY);"
      "CREATE TABLE sources (id INTEGER PRIMARY KEY);"
      "INSERT INTO users VALUES (1), (2); INSERT INTO sources VALUES (1);");
}

// A loaded-files database in `folder` holding one dataset of two rows.
fs::path MakeLoadedFiles(const fs::path& folder) {
  std::shared_ptr<files::engine::Engine> engine = files::engine::Engine::Open(folder.string());
  engine->Load(Context(), "id,name\n1,a\n2,b\n", "people.csv", "", {});
  // Closing the engine first leaves a database file that no engine holds, so the callers can copy
  // it by its path.
  engine->Close();
  return folder / "files.duckdb";
}

// A files database whose copy fails while `fail` is set, else copies a real DuckDB file.
class SwitchableFiles : public FilesSource {
 public:
  explicit SwitchableFiles(fs::path db) : db_(std::move(db)) {}
  void CopyTo(const fs::path& target) override {
    // Throws before the target is touched; the manager puts the name of the failed step in front
    // of this text.
    if (fail) throw IoError("disk said no");
    CopyCheckpointed(db_, target);
  }
  // Public so that a test can flip it while the manager shares the object. It is a plain bool, so
  // change it between backups, not during one.
  bool fail = false;

 private:
  fs::path db_;
};

// A data folder with a backups folder, a fake clock and a manager over them.
class ManagerTest : public ::testing::Test {
 protected:
  // Returned by value so that a test can change fields before it moves them into a Manager. The
  // callbacks and the clock pointer refer to the fixture, so a manager must not outlive it. A keep
  // count of 100 is far above what these tests create, so nothing is pruned until SetSchedule
  // lowers it.
  ManagerOptions Options() {
    return {.dir = tmp_ / "backups",
            .data_dir = tmp_.path(),
            .keep = 100,
            .version = "3.1.0",
            .copy_app_db = MakeAppCopy,
            .log = log_.logger(),
            .audit =
                [this](const Context&, std::string_view action, std::string_view target,
                       const nlohmann::ordered_json& detail) {
                  // The strings are copied because the views need not stay valid after the
                  // callback returns.
                  audits_.push_back({std::string(action), std::string(target), detail});
                },
            .clock = &clock_,
            .zone = kUtc,
            .wait =
                [this](const Context&, absl::Duration d) {
                  // Moves the fake clock by the full wait instead of sleeping; returning true
                  // tells the caller to carry on.
                  clock_.Advance(d);
                  return true;
                }};
  }
  // Sorted because a directory iterator gives no fixed order. Names that start with a dot are
  // included, so a leftover .partial- folder shows up too. The folder must exist, or the iterator
  // throws.
  std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  struct Audited {
    std::string action, target;
    nlohmann::ordered_json detail;
  };
  ks::testing::TempDir tmp_;
  FakeClock clock_{absl::FromCivil(absl::CivilSecond(2026, 3, 1, 9, 0, 0), kUtc)};
  ks::testing::MemoryLog log_;
  std::vector<Audited> audits_;
  Context ctx_;
};

TEST_F(ManagerTest, BackupHoldsTheFilesAndCountsAndIsAudited) {
  WriteText(tmp_ / "vault.key", std::string(32, 'k'));
  auto files = std::make_shared<StoppedFiles>(MakeLoadedFiles(tmp_ / "files"));
  ManagerOptions options = Options();
  // Options() sets neither a key file nor a files database, so both have to be added for this
  // backup to hold them.
  options.vault_key = tmp_ / "vault.key";
  options.files_db = files;
  Manager manager(std::move(options));

  const Info made = manager.BackUp(ctx_, "manual");
  EXPECT_EQ(made.name, Name("20260301-090000"));
  EXPECT_FALSE(made.damaged);
  EXPECT_EQ(made.reason, "manual");
  EXPECT_EQ(made.counts.users, 2);
  EXPECT_EQ(made.counts.sources, 1);
  EXPECT_EQ(made.counts.datasets, 1);
  EXPECT_EQ(made.counts.dataset_rows, 2);
  // The manifest is read from disk, so the test covers what was written and not just the Info that
  // BackUp returned.
  const auto manifest = DecodeManifest(ReadText(fs::path(made.path) / "manifest.json"));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->files, (std::vector<std::string>{"app.db", "vault.key", "files.duckdb"}));
  EXPECT_EQ(manifest->version, "3.1.0");
  EXPECT_EQ(ReadText(fs::path(made.path) / "vault.key"), std::string(32, 'k'));
  // The mask drops the special mode bits, such as a set-group-ID bit that a new folder can inherit
  // from its parent. What remains must be owner-only: 0700 for the folder and 0600 for the
  // manifest.
  EXPECT_EQ(fs::status(made.path).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(fs::path(made.path) / "manifest.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // An assertion rather than an expectation, because the lines below index the first entry.
  ASSERT_EQ(audits_.size(), 1u);
  EXPECT_EQ(audits_[0].action, "backup.create");
  EXPECT_EQ(audits_[0].target, made.name);
  EXPECT_EQ(audits_[0].detail["reason"], "manual");
  EXPECT_EQ(audits_[0].detail["users"], 2);
  EXPECT_NE(log_.text().find("backup written"), std::string::npos);
}

TEST_F(ManagerTest, ManifestListsOnlyWhatExists) {
  Manager manager(Options());  // no key file, no files database
  const Info made = manager.BackUp(ctx_, "manual");
  const auto manifest = DecodeManifest(ReadText(fs::path(made.path) / "manifest.json"));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->files, std::vector<std::string>{"app.db"});
  // A files database that is not there counts as zero datasets and rows, not as an error.
  EXPECT_EQ(manifest->counts.datasets, 0);
  EXPECT_EQ(manifest->counts.dataset_rows, 0);
}

TEST_F(ManagerTest, FailedFilesCopyLeavesNothingAndIsKeptUntilASuccess) {
  auto files = std::make_shared<SwitchableFiles>(MakeLoadedFiles(tmp_ / "files"));
  ManagerOptions options = Options();
  options.files_db = files;
  Manager manager(std::move(options));
  // Made beforehand because the failed backup is followed by a call to Entries, which needs the
  // folder.
  fs::create_directories(tmp_ / "backups");

  files->fail = true;
  try {
    manager.BackUp(ctx_, "manual");
    FAIL() << "the backup should fail";
  } catch (const std::exception& e) {
    // The step's name is joined to the original message, so the status and the log can say which
    // copy failed.
    EXPECT_STREQ(e.what(), "copy the loaded files: disk said no");
  }
  EXPECT_TRUE(Entries(tmp_ / "backups").empty());
  Status failed = manager.Status();
  EXPECT_EQ(failed.last_error, "copy the loaded files: disk said no");
  EXPECT_EQ(failed.last_error_at, clock_.Now());
  EXPECT_FALSE(failed.running);
  EXPECT_NE(log_.text().find("backup_failed"), std::string::npos);
  // A failed backup goes into the log and the status but is not audited.
  EXPECT_TRUE(audits_.empty());

  files->fail = false;
  manager.BackUp(ctx_, "manual");
  // The success clears both error fields, and the JSON then leaves their keys out instead of
  // writing empty values.
  const nlohmann::ordered_json cleared = ToJson(manager.Status());
  EXPECT_FALSE(cleared.contains("last_error"));
  EXPECT_FALSE(cleared.contains("last_error_at"));
}

TEST_F(ManagerTest, LeftoverPartialFoldersAreDeleted) {
  fs::create_directories(tmp_ / "backups" / ".partial-abc123");
  Manager manager(Options());
  const Info made = manager.BackUp(ctx_, "manual");
  EXPECT_EQ(Entries(tmp_ / "backups"), std::vector<std::string>{made.name});
}

TEST_F(ManagerTest, BackupsFolderThatIsALinkIsRefused) {
  fs::create_directories(tmp_ / "elsewhere");
  // The link points at a real, writable folder, so writing through it would succeed; the empty
  // folder checked at the end proves that nothing was.
  fs::create_directory_symlink(tmp_ / "elsewhere", tmp_ / "backups");
  Manager manager(Options());
  EXPECT_THROW(manager.BackUp(ctx_, "manual"), NotPlainError);
  EXPECT_TRUE(Entries(tmp_ / "elsewhere").empty());
}

TEST_F(ManagerTest, SameSecondGetsTheNextSecondsStamp) {
  Manager manager(Options());
  const Info first = manager.BackUp(ctx_, "manual");
  // The clock has not moved, so 090000 is already taken and the name runs one second ahead of the
  // clock.
  const Info second = manager.BackUp(ctx_, "manual");
  EXPECT_EQ(first.name, Name("20260301-090000"));
  EXPECT_EQ(second.name, Name("20260301-090001"));
}

TEST_F(ManagerTest, PruneKeepsTheNewestAndTheProtected) {
  struct Case {
    const char* label;
    bool protect_oldest;
    size_t left;
  };
  for (const Case& c : {Case{"unprotected", false, 3}, Case{"oldest protected", true, 4}}) {
    SCOPED_TRACE(c.label);
    // Each case starts with no backups and a new manager, which brings the keep count back to 100
    // while the first five are made. The clock runs on from the case before.
    fs::remove_all(tmp_ / "backups");
    Manager manager(Options());
    std::vector<Info> made;
    for (int n = 0; n < 5; ++n) {
      made.push_back(manager.BackUp(ctx_, "manual"));
      clock_.Advance(absl::Minutes(1));
    }
    // A zero interval leaves automatic backups off, so the keep count of 3 is what matters here.
    manager.SetSchedule(absl::ZeroDuration(), 3);
    // This sixth backup triggers the pruning. Unprotected, it stays with the two made just before
    // it, which gives 3; the protected oldest one is kept on top of that count, which gives 4.
    const Info newest =
        manager.Take(ctx_, "restore", kBeforeRestore, c.protect_oldest ? made[0].name : "");
    const std::vector<Info> left = manager.List();
    ASSERT_EQ(left.size(), c.left);
    EXPECT_EQ(left[0].name, newest.name);
    EXPECT_EQ(left.back().name == made[0].name, c.protect_oldest);
  }
}

TEST_F(ManagerTest, ScheduleCountsBelowTwoKeepOne) {
  Manager manager(Options());
  // A count of 0 or less is raised to 1, so a schedule cannot prune the last backup.
  for (int keep : {0, -3, 1}) {
    manager.SetSchedule(absl::Hours(1), keep);
    EXPECT_EQ(manager.KeepCount(), 1) << keep;
  }
}

TEST_F(ManagerTest, RemoveOldKeepsAtLeastOne) {
  Manager manager(Options());
  for (int n = 0; n < 3; ++n) {
    manager.BackUp(ctx_, "manual");
    clock_.Advance(absl::Minutes(1));
  }
  const Manager::Removed none = manager.RemoveOld(5);
  EXPECT_TRUE(none.names.empty());
  EXPECT_EQ(none.bytes, 0);
  // Zero acts as one: of three backups the two older go, and `bytes` reports the space they took.
  const Manager::Removed two = manager.RemoveOld(0);
  EXPECT_EQ(two.names.size(), 2u);
  EXPECT_GT(two.bytes, 0);
  EXPECT_EQ(manager.List().size(), 1u);
}

TEST_F(ManagerTest, DueAndNextAt) {
  Manager manager(Options());
  // With no interval set nothing is ever due, even though no backup exists yet.
  EXPECT_FALSE(manager.Due());
  nlohmann::ordered_json off = ToJson(manager.Status());
  EXPECT_EQ(off["every_hours"], 0);
  EXPECT_FALSE(off.contains("next_at"));
  // `last` is present as null and `backups` as an empty array, whereas next_at is left out
  // entirely.
  EXPECT_TRUE(off["last"].is_null());
  EXPECT_EQ(off["backups"], nlohmann::ordered_json::array());

  manager.SetSchedule(absl::Hours(24), 3);
  EXPECT_TRUE(manager.Due());  // nothing taken yet
  const Info made = manager.BackUp(ctx_, "manual");
  EXPECT_FALSE(manager.Due());
  EXPECT_EQ(manager.Status().next_at, made.created_at + absl::Hours(24));

  // The backup is now 30 hours old on a 24-hour schedule, so its due time passed 6 hours ago and
  // next_at is raised to the present.
  clock_.Advance(absl::Hours(30));
  EXPECT_TRUE(manager.Due());
  EXPECT_EQ(manager.Status().next_at, clock_.Now());  // never in the past
}

TEST_F(ManagerTest, OnlyDamagedBackupsMakeABackupDue) {
  // The stamp is one minute before the clock's time, so if this folder counted as a backup, the
  // next one would not be due for almost 24 hours.
  fs::create_directories(tmp_ / "backups" / Name("20260301-085900"));  // no manifest, no app.db
  Manager manager(Options());
  manager.SetSchedule(absl::Hours(24), 3);
  ASSERT_TRUE(manager.List().at(0).damaged);
  EXPECT_TRUE(manager.Due());
}

TEST_F(ManagerTest, ScheduleSwitchedOnLaterBacksUpAtTheNextLook) {
  std::vector<absl::Duration> waits;
  ManagerOptions options = Options();
  // The wait callback has to reach the manager, which does not exist until the options are
  // complete, so the pointer is filled in before Run starts.
  Manager* self = nullptr;
  options.wait = [&](const Context&, absl::Duration d) {
    waits.push_back(d);
    clock_.Advance(d);
    // The looks come at 09:02, with the schedule still off, at 09:12, where the backup is taken,
    // and at 09:22, where it is still fresh. The fourth wait returns false, which ends Run.
    if (waits.size() == 2) self->SetSchedule(absl::Hours(24), 3);
    return waits.size() < 4;
  };
  Manager manager(std::move(options));
  self = &manager;
  manager.Run(ctx_);

  EXPECT_EQ(waits, (std::vector<absl::Duration>{absl::Minutes(2), absl::Minutes(10),
                                                absl::Minutes(10), absl::Minutes(10)}));
  const std::vector<Info> taken = manager.List();
  ASSERT_EQ(taken.size(), 1u);  // the third look finds the fresh backup, not due
  EXPECT_EQ(taken[0].reason, "schedule");
  EXPECT_EQ(taken[0].created_at, absl::FromCivil(absl::CivilSecond(2026, 3, 1, 9, 12, 0), kUtc));
  const std::string log = log_.text();
  EXPECT_NE(log.find("automatic backups are off"), std::string::npos);
}

TEST(WaitOrStop, EndsWhenTheContextStops) {
  std::stop_source stop;
  std::thread stopper([&] { stop.request_stop(); });
  // The stop may arrive before the wait begins or during it, and both must return false promptly;
  // a missed stop would block the test for an hour.
  EXPECT_FALSE(WaitOrStop(Context(stop.get_token()), absl::Hours(1)));
  stopper.join();
  // A default Context is never stopped, so the wait runs its full length and returns true.
  EXPECT_TRUE(WaitOrStop(Context(), absl::Milliseconds(1)));
}

// A copy taken while loads append rows must open on its own and hold what its manifest counts.
TEST_F(ManagerTest, BackupDuringLoadsMatchesItsManifest) {
  std::shared_ptr<files::engine::Engine> engine =
      files::engine::Engine::Open((tmp_ / "files").string());
  const auto first = engine->Load(ctx_, "id,name\n1,a\n2,b\n", "people.csv", "", {});
  // Copies go through the same engine the loader writes to, unlike StoppedFiles, which is given a
  // file's path.
  auto files = std::make_shared<EngineFiles>(*engine);
  ManagerOptions options = Options();
  options.files_db = files;
  Manager manager(std::move(options));

  // Atomic because this thread sets it while the loader thread reads it.
  std::atomic<bool> stop = false;
  std::thread loader([&] {
    while (!stop) {
      engine->Load(ctx_, "id,name\n3,c\n4,d\n5,e\n", "more.csv", "",
                   {.append_to = first.dataset_id});
    }
  });
  std::vector<Info> made;
  for (int n = 0; n < 3; ++n) {
    made.push_back(manager.BackUp(ctx_, "manual"));
    clock_.Advance(absl::Seconds(1));
  }
  // The loader must have finished before the engine closes, or a load could still be running on
  // it.
  stop = true;
  loader.join();
  engine->Close();

  for (const Info& info : made) {
    SCOPED_TRACE(info.name);
    // The loads append to the first dataset, so the number of datasets stays at one while its rows
    // grow.
    EXPECT_EQ(info.counts.datasets, 1);
    // Opened read-only so that checking a backup cannot change it.
    const files::duck::Database copy((fs::path(info.path) / "files.duckdb").string(),
                                     {{"access_mode", "READ_ONLY"}});
    const files::duck::Connection conn(copy);
    const std::string table =
        files::duck::QueryText(conn.get(), "SELECT table_name FROM _meta_datasets WHERE id = " +
                                               std::to_string(first.dataset_id));
    // How many loads fit before a copy depends on timing, so the rows are compared with that
    // backup's own manifest: after four whole loads, for example, both would be 2 + 4 * 3 = 14.
    EXPECT_EQ(files::duck::QueryText(conn.get(), "SELECT COUNT(*) FROM \"" + table + "\""),
              std::to_string(info.counts.dataset_rows));
  }
}

}  // namespace
}  // namespace ks::backup
