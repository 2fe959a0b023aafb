/*
 * Drives Retention with fixed UTC times and a zip callback that notes its arguments and writes a
 * tiny file. Tests age the data with AppendAt, run a step such as Retain, MonthlyBackup or
 * PruneZips for a chosen moment, then look at the tables, at written_ and at the zip folder.
 * Retention finds its store and folder through the Recorder it is given. The order that matters is
 * zip first, then remove: a failed zip must leave the data in place, and successive zips must meet
 * without gap or overlap.
 */
#include "activity/retention.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "store/activity.h"
#include "store/ai_calls.h"
#include "store/store_fixture.h"

namespace ks::activity {
namespace {

namespace fs = std::filesystem;

// Retention gets UTC as its zone too, so the hours and dates in the tests are the ones it works
// with. The hour defaults to noon, away from day borders.
absl::Time Utc(int y, int m, int d, int h = 12) {
  return absl::FromCivil(absl::CivilSecond(y, m, d, h, 0, 0), absl::UTCTimeZone());
}

// The arguments of one zip callback, kept so that tests can compare periods across runs.
struct Written {
  std::string name;
  absl::Time from, to;
  std::string made_by;
};

// recorder_ must stay declared before retention_, which is built from it. The callback uses
// written_ and fail_zip_, declared later; that works because it runs when a test starts a zip,
// after construction.
class RetentionTest : public store::testing::StoreTest {
 protected:
  RetentionTest()
      : recorder_(&store(), slog::Logger(), dir_ / "zips"),
        retention_(
            recorder_,
            [this](const std::string& name, absl::Time from, absl::Time to,
                   std::string_view made_by) {
              // Throws before anything is noted or written, so a failed zip leaves neither a
              // record in written_ nor a file.
              if (fail_zip_) throw IoError("disk full");
              written_.push_back({name, from, to, std::string(made_by)});
              fs::create_directories(recorder_.dir());
              // The temporary stream closes at the end of the statement, so the file is complete
              // before its path is returned.
              std::ofstream(recorder_.dir() / name) << "zip";
              return recorder_.dir() / name;
            },
            absl::UTCTimeZone()) {}

  // The entry takes no time here, so the clock is moved first; the call gets its time directly.
  // One entry and one call are added per use, so the nth use makes call id n. The clock stays at
  // the last time given.
  void AppendAt(absl::Time at) {
    clock_.Set(at);
    store::ActivityEntry entry{.kind = "view"};
    store::AppendActivity(store(), entry);
    store::AiCall call{.at = at, .provider = "p", .request = "text"};
    store::AddAiCall(store(), call);
  }

  Recorder recorder_;
  Retention retention_;
  std::vector<Written> written_;
  bool fail_zip_ = false;
};

TEST_F(RetentionTest, SavingChecksTheSettings) {
  struct Case {
    RetentionSettings settings;
    std::string error;
  };
  // The numeric cases sit just outside their limits: 29 and 3651 days, 6 days, 121 months. The
  // 400-day case is long enough by itself but exceeds the 365 days for questions, which shows that
  // the two settings are checked against each other.
  const Case cases[] = {
      {{.keep_days = 29}, "activity settings: keep questions between 30 days and 10 years"},
      {{.keep_days = 3651}, "activity settings: keep questions between 30 days and 10 years"},
      {{.ai_text_days = 6},
       "activity settings: keep the text sent to the AI model at least 7 days and no longer "
       "than the questions"},
      {{.keep_days = 365, .ai_text_days = 400},
       "activity settings: keep the text sent to the AI model at least 7 days and no longer "
       "than the questions"},
      {{.schedule = "weekly"}, "activity settings: the backup schedule is monthly or off"},
      {{.keep_zip_months = 121}, "activity settings: keep the zips up to 10 years (0 keeps them)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store::testing::ErrorOf([&] { SaveRetentionSettings(store(), "ann", c.settings); }),
              c.error);
  }
  // ErrorOf compares the message; this line pins the exception type as well.
  EXPECT_THROW(SaveRetentionSettings(store(), "ann", {.keep_days = 29}), SettingsError);
  // None of the refused saves left a row, so the checks come before the first write.
  EXPECT_TRUE(store().Settings().empty());
  SaveRetentionSettings(store(), "ann", {.zip_before_remove = false, .keep_zip_months = 0});
  const RetentionSettings read = ReadRetentionSettings(store());
  EXPECT_FALSE(read.zip_before_remove);
  EXPECT_EQ(read.keep_zip_months, 0);
  // keep_days was left at its default and still has a row under ann's name: a save writes that
  // setting even when it was not changed.
  EXPECT_EQ(QueryText("SELECT updated_by FROM settings WHERE key = 'activity.keep_days'"), "ann");
}

TEST_F(RetentionTest, StoredValuesOutsideTheirRulesReadAsDefaults) {
  struct Case {
    std::string key, value;
    RetentionSettings want;
  };
  // A number that cannot be read or is out of range gives the default, while " 40 " is trimmed and
  // accepted. Zero is refused for keep_days but valid for keep_zip_months, where it has a meaning
  // of its own.
  const Case cases[] = {
      {"activity.keep_days", "abc", {}},
      {"activity.keep_days", "0", {}},
      {"activity.keep_days", " 40 ", {.keep_days = 40}},
      {"activity.keep_zip_months", "0", {.keep_zip_months = 0}},
      {"activity.keep_zip_months", "-1", {}},
      {"activity.zip_before_remove", "TRUE", {.zip_before_remove = false}},
  };
  for (const Case& c : cases) {
    store().SetSetting(c.key, c.value, "x");
    const RetentionSettings got = ReadRetentionSettings(store());
    EXPECT_EQ(ToJson(got), ToJson(c.want)) << c.key << "=" << c.value;
    // Removes the key again, so that one case does not carry over into the next.
    store().DeleteSetting(c.key);
  }
}

// Daily returns whether it did the work. It refuses at 01:00, works at 02:00 and refuses again at
// 23:00 the same day. The next day it accepts 14:00, so a process started late still catches up.
TEST_F(RetentionTest, DailyWorkRunsOncePerDayFromTwo) {
  EXPECT_FALSE(retention_.Daily(Utc(2026, 3, 1, 1)));
  EXPECT_TRUE(retention_.Daily(Utc(2026, 3, 1, 2)));
  EXPECT_FALSE(retention_.Daily(Utc(2026, 3, 1, 23)));
  EXPECT_TRUE(retention_.Daily(Utc(2026, 3, 2, 14)));
}

TEST_F(RetentionTest, RunDoesTheDailyWorkUntilStopped) {
  AppendAt(Utc(2025, 1, 1));  // older than a year
  AppendAt(Utc(2026, 2, 1));
  store().SetSetting("activity.zip_before_remove", "false", "x");
  // Set after the appends, which move the clock themselves. 03:00 lies past the daily starting
  // hour, so the first round of Run does the work at once.
  clock_.Set(Utc(2026, 2, 9, 3));
  {
    std::jthread run([this](std::stop_token stop) { retention_.Run(stop); });
    // Waits at most 2000 times 5 ms, about 10 seconds, for the old entry to go. The expectation
    // after the block reports the failure if it does not.
    for (int i = 0; i < 2000 && QueryInt("SELECT COUNT(*) FROM activity") != 1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }  // asks Run to stop and waits for it, well before its next 10-minute round
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM activity"), 1);
  // Run and Daily share the mark for the day's work, so a direct call an hour later has nothing to
  // do.
  EXPECT_FALSE(retention_.Daily(Utc(2026, 2, 9, 4)));  // today's work is done
}

TEST_F(RetentionTest, RemovesTextsThenEntriesAndKeepsTheChain) {
  AppendAt(Utc(2025, 1, 1));   // older than a year
  AppendAt(Utc(2025, 11, 1));  // 100 days old: texts go, entry stays
  AppendAt(Utc(2026, 2, 1));   // recent
  const absl::Time now = Utc(2026, 2, 9);
  store().SetSetting("activity.zip_before_remove", "false", "x");
  retention_.Retain(now);
  EXPECT_TRUE(written_.empty());
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM activity"), 2);
  // The call row stays and its text is blanked, so the record that a call took place outlives what
  // was sent.
  EXPECT_EQ(QueryText("SELECT request FROM ai_calls WHERE id = 2"), "");
  EXPECT_EQ(QueryText("SELECT request FROM ai_calls WHERE id = 3"), "text");
  // The oldest entry is gone, yet the check passes: the chain must still verify from the first
  // entry that remains.
  EXPECT_TRUE(store::CheckActivityChain(store(), true).ok);
}

// The first zip starts at the oldest record and ends 90 days before the run: 1 January 2026 back
// to 3 October. The following ones start where the last ended, even though no record falls in
// those periods.
TEST_F(RetentionTest, EachZipBeforeRemovalCoversOnlyItsOwnPeriod) {
  AppendAt(Utc(2025, 9, 1));
  AppendAt(Utc(2025, 10, 1));
  retention_.Retain(Utc(2026, 1, 1));
  retention_.Retain(Utc(2026, 1, 2));
  retention_.Retain(Utc(2026, 1, 2, 18));  // a second run on one day
  ASSERT_EQ(written_.size(), 3u);
  EXPECT_EQ(written_[0].name, "activity-before-removal-2026-01-01.zip");
  EXPECT_EQ(written_[0].from, Utc(2025, 9, 1));
  EXPECT_EQ(written_[0].to, Utc(2025, 10, 3));
  EXPECT_EQ(written_[0].made_by, "retention");
  EXPECT_EQ(written_[1].from, written_[0].to);
  EXPECT_EQ(written_[1].to, Utc(2025, 10, 4));
  // The name holds just the date, so the second zip of a day gets "-2" and the earlier file is
  // kept.
  EXPECT_EQ(written_[2].name, "activity-before-removal-2026-01-02-2.zip");
  EXPECT_EQ(written_[2].from, written_[1].to);
  EXPECT_TRUE(fs::exists(recorder_.dir() / "activity-before-removal-2026-01-02.zip"));
}

TEST_F(RetentionTest, AFailedZipRemovesNothing) {
  AppendAt(Utc(2024, 1, 1));
  fail_zip_ = true;
  // The zip error reaches the caller with a prefix that says nothing was removed; the two queries
  // below confirm it for both the entry and the text.
  EXPECT_EQ(store::testing::ErrorOf([&] { retention_.Retain(Utc(2026, 1, 1)); }),
            "zip before removal (nothing removed): disk full");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM activity"), 1);
  EXPECT_EQ(QueryText("SELECT request FROM ai_calls"), "text");
}

TEST_F(RetentionTest, MonthlyZips) {
  store().SetSetting("activity.zip_before_remove", "false", "x");
  // An empty month makes no zip and is not marked as done: once a February entry exists, the same
  // call at the same time writes one.
  retention_.MonthlyBackup(Utc(2026, 3, 1, 3));  // nothing in February
  EXPECT_TRUE(written_.empty());
  AppendAt(Utc(2026, 2, 10));
  retention_.MonthlyBackup(Utc(2026, 3, 1, 3));
  retention_.MonthlyBackup(Utc(2026, 3, 2, 3));  // zipped once
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].name, "activity-2026-02.zip");
  // The period runs from midnight on the 1st to midnight on the next 1st, whatever the hour of the
  // run.
  EXPECT_EQ(written_[0].from, Utc(2026, 2, 1, 0));
  EXPECT_EQ(written_[0].to, Utc(2026, 3, 1, 0));
  EXPECT_EQ(written_[0].made_by, "monthly backup");
  store().SetSetting("activity.schedule", "off", "x");
  AppendAt(Utc(2026, 3, 10));
  // March has an entry to zip, so the unchanged count comes from the schedule being off and not
  // from an empty month.
  retention_.MonthlyBackup(Utc(2026, 4, 1, 3));
  EXPECT_EQ(written_.size(), 1u);
}

TEST_F(RetentionTest, PrunesOldZipsByTheirTime) {
  fs::create_directories(recorder_.dir());
  // Sets the age through the file's write time, since the names carry no date. last_write_time
  // takes file-clock time, hence the conversion.
  const auto make = [&](const std::string& name, absl::Time at) {
    std::ofstream(recorder_.dir() / name) << "x";
    fs::last_write_time(recorder_.dir() / name,
                        std::chrono::file_clock::from_sys(absl::ToChronoTime(at)));
  };
  make("old.zip", Utc(2024, 12, 1));
  make("new.zip", Utc(2025, 12, 1));
  make("old.zip.part", Utc(2020, 1, 1));
  // A directory with a fitting name is not listed as a backup. Neither is the ".part" file, which
  // pruning also leaves alone although it is the oldest here.
  fs::create_directory(recorder_.dir() / "folder.zip");
  const std::vector<ZipItem> items = retention_.Backups();
  ASSERT_EQ(items.size(), 2u);
  // Backups are listed newest first.
  EXPECT_EQ(items[0].name, "new.zip");
  EXPECT_EQ(items[0].bytes, 1);
  // Returns how many were removed. old.zip is 13 months old and goes; new.zip is one month old and
  // stays.
  EXPECT_EQ(retention_.PruneZips(Utc(2026, 1, 1)), 1);
  EXPECT_FALSE(fs::exists(recorder_.dir() / "old.zip"));
  EXPECT_TRUE(fs::exists(recorder_.dir() / "old.zip.part"));
  store().SetSetting("activity.keep_zip_months", "0", "x");
  // By 2040 new.zip is over 14 years old, but 0 turns pruning off.
  EXPECT_EQ(retention_.PruneZips(Utc(2040, 1, 1)), 0);
}

}  // namespace
}  // namespace ks::activity
