/*
 * Checks Find, which turns the state of an installation into a list of problems, and ToJson, which
 * writes one problem out. Tests of Find start from Healthy, an input that yields nothing, and
 * change only the fields of their case, so whatever is found comes from that change. Time enters
 * through the input's now, fixed at kNow, so no result depends on the clock.
 */
#include "problems/problems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::problems {
namespace {

// The 64-bit type matters: 100 * kGiB is 107374182400, far beyond 32 bits.
constexpr uint64_t kGiB = 1073741824;
const absl::Time kNow = absl::FromUnixSeconds(1790000000);

// A healthy installation: nothing to report.
Input Healthy() {
  // The values stay well clear of the limits: half the disk is free and the last backup is 1 hour
  // old on a 24-hour schedule.
  Input input;
  input.now = kNow;
  input.model_state = "ready";
  input.disk_free = 50 * kGiB;
  input.disk_total = 100 * kGiB;
  input.backup.every_hours = 24;
  input.backup.last = kNow - absl::Hours(1);
  // Opened long enough ago that a daily backup would be overdue; the recent last backup is what
  // keeps backup_old away.
  input.backup.started = kNow - absl::Hours(100);
  return input;
}

// Order and duplicates are kept, so comparing the result checks the number of problems and their
// order as well as their kinds.
std::vector<std::string> Kinds(const std::vector<Problem>& found) {
  std::vector<std::string> kinds;
  for (const Problem& problem : found) kinds.push_back(problem.kind);
  return kinds;
}

TEST(Problems, HealthyInstallationsHaveNone) {
  EXPECT_TRUE(Find(Healthy()).empty());
  Input none = Healthy();
  // Having no model at all is not reported, just like a ready one.
  none.model_state = "none";
  EXPECT_TRUE(Find(none).empty());
}

TEST(Problems, ModelStates) {
  for (const char* state : {"invalid", "needs_key", "unreachable", "not_installed"}) {
    Input input = Healthy();
    input.model_state = state;
    input.model_text = "Ollama is not answering";
    std::vector<Problem> found = Find(input);
    // Stops here on a wrong count, because found[0] on an empty vector is undefined behaviour.
    ASSERT_EQ(found.size(), 1u) << state;
    // The kind is built from the state: "needs_key" becomes "model_needs_key".
    EXPECT_EQ(found[0].kind, std::string("model_") + state);
    EXPECT_EQ(found[0].severity, "bad");
    EXPECT_EQ(found[0].params["text"], "Ollama is not answering");
    EXPECT_EQ(found[0].fix.href, "/admin/model");
  }
}

TEST(Problems, DiskThresholds) {
  struct Case {
    uint64_t free, total;
    bool low;
  };
  // Both the share and the amount count. 3 GiB of 100 (3%) is low while 3 of 40 (7.5%) is not, so
  // the share matters. 1.9 GiB of 30 (6.3%) is low while 2 of 40 (only 5%) is not, so the amount
  // matters too. A total of 0 reports nothing, even with 1 byte free.
  for (const Case& c : std::vector<Case>{{3 * kGiB, 100 * kGiB, true},
                                         {3 * kGiB, 40 * kGiB, false},
                                         {19 * kGiB / 10, 30 * kGiB, true},
                                         {2 * kGiB, 40 * kGiB, false},
                                         {1, 0, false}}) {
    Input input = Healthy();
    input.disk_free = c.free;
    input.disk_total = c.total;
    EXPECT_EQ(Kinds(Find(input)),
              c.low ? std::vector<std::string>{"disk_low"} : std::vector<std::string>{})
        << c.free << " of " << c.total;
  }
}

TEST(Problems, DiskFixOnlyWhenOldBackupsCanGo) {
  Input input = Healthy();
  // The total stays at 100 GiB, so 1% is free and the disk problem is reported both times; only
  // the offered fix changes.
  input.disk_free = kGiB;
  EXPECT_EQ(Find(input)[0].fix.action, "");
  input.old_backups = 3;
  input.old_backup_bytes = 12345;
  std::vector<Problem> found = Find(input);
  EXPECT_EQ(found[0].fix.action, "free_space");
  EXPECT_EQ(found[0].params["old_backup_bytes"], 12345);
}

TEST(Problems, BadSortsBeforeWarnKeepingInputOrder) {
  Input input = Healthy();
  input.disk_free = kGiB;
  // The two failing sources are bad and the low disk is a warning, so the disk comes last. Source
  // 8 is healthy and adds nothing, and 7 stays ahead of 9 as in the input.
  input.sources = {{7, "Sales", "failing", "password refused"},
                   {8, "Stock", "healthy", ""},
                   {9, "HR", "failing", "host down"}};
  std::vector<Problem> found = Find(input);
  EXPECT_EQ(Kinds(found),
            (std::vector<std::string>{"source_failing", "source_failing", "disk_low"}));
  EXPECT_EQ(found[0].params["name"], "Sales");
  EXPECT_EQ(found[0].fix.href, "/admin/sources/7");
  EXPECT_EQ(found[1].params["id"], 9);
}

TEST(Problems, Backups) {
  // Ages count back from kNow, so a larger age is an earlier time. Cases without an error leave
  // error_age at zero, which puts last_error_at at the present moment; the empty error text must
  // keep that from counting.
  struct Case {
    const char* name;
    int64_t every_hours;
    std::optional<absl::Duration> last_age;
    std::string error;
    absl::Duration error_age;
    absl::Duration started_age;
    std::vector<std::string> want;
  };
  // A failure counts only if it is newer than the last backup: an error 1 hour ago beats a backup
  // 5 hours ago, one 6 hours ago does not. On a 24-hour schedule 47 hours pass and 49 do not, so
  // the limit lies around two intervals. With no backup the age runs from started. A schedule of 0
  // turns off the overdue problem but not the failure.
  const std::vector<Case> cases = {
      {"failure after the newest backup",
       24,
       absl::Hours(5),
       "disk full",
       absl::Hours(1),
       absl::Hours(100),
       {"backup_failed"}},
      {"failure and no backup at all",
       0,
       std::nullopt,
       "disk full",
       absl::Hours(1),
       absl::Hours(1),
       {"backup_failed"}},
      {"failure older than the newest backup",
       24,
       absl::Hours(5),
       "disk full",
       absl::Hours(6),
       absl::Hours(100),
       {}},
      {"old failure, overdue backup",
       24,
       absl::Hours(49),
       "disk full",
       absl::Hours(50),
       absl::Hours(100),
       {"backup_old"}},
      {"47 hours on a daily schedule", 24, absl::Hours(47), "", {}, absl::Hours(100), {}},
      {"49 hours on a daily schedule",
       24,
       absl::Hours(49),
       "",
       {},
       absl::Hours(100),
       {"backup_old"}},
      {"never backed up, opened 50 hours ago",
       24,
       std::nullopt,
       "",
       {},
       absl::Hours(50),
       {"backup_old"}},
      {"no schedule and no backups", 0, std::nullopt, "", {}, absl::Hours(500), {}},
  };
  for (const Case& c : cases) {
    Input input = Healthy();
    input.backup.every_hours = c.every_hours;
    // InfinitePast stands for no backup. Every finite error time is later, so a failure without a
    // backup counts as the newer event.
    input.backup.last = c.last_age ? kNow - *c.last_age : absl::InfinitePast();
    input.backup.last_error = c.error;
    input.backup.last_error_at = kNow - c.error_age;
    input.backup.started = kNow - c.started_age;
    std::vector<Problem> found = Find(input);
    EXPECT_EQ(Kinds(found), c.want) << c.name;
    if (!found.empty() && found[0].kind == "backup_old") {
      // The time of the last backup is left out when there was none.
      EXPECT_EQ(found[0].params.contains("last"), c.last_age.has_value()) << c.name;
      // This is the schedule's interval, not the backup's age of 49 or 50 hours.
      EXPECT_EQ(found[0].params["hours"], 24);
    }
  }
}

TEST(Problems, JsonAlwaysCarriesAFixObject) {
  Problem bare{"disk_low", "warn", {}, {}};
  // Empty params are dropped, while an empty fix stays as {}. Comparing the dumped text also pins
  // the key order; a JSON type that sorts its keys would put fix first and fail.
  EXPECT_EQ(ToJson(bare).dump(), R"({"kind":"disk_low","severity":"warn","fix":{}})");
  Problem full{"source_failing", "bad", {{"id", 3}}, {.href = "/admin/sources/3"}};
  EXPECT_EQ(
      ToJson(full).dump(),
      R"({"kind":"source_failing","severity":"bad","params":{"id":3},"fix":{"href":"/admin/sources/3"}})");
}

}  // namespace
}  // namespace ks::problems
