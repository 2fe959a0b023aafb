// The upgrade page's schedule and its scheduler, the state files read at start, the previous
// program and the return to it.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/lock.h"
#include "base/files.h"
#include "manager/packaged_manager.h"
#include "manager/upgrades.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleReply;
using testing::kPackageName;
using UpgraderTest = testing::PackagedManager;

std::string At(absl::Duration from_now) {
  return absl::FormatTime(absl::RFC3339_sec, absl::Now() + from_now, absl::UTCTimeZone());
}

TEST_F(UpgraderTest, ScheduleCancelAndDeleteKeepTheirRules) {
  auto client = m_->Client();
  auto schedule = [&](const nlohmann::json& body) {
    return client.Post("/manager/api/upgrade/schedule", body);
  };
  EXPECT_EQ(schedule({{"at", At(absl::Hours(1))}}).Detail(),
            "no package is waiting: upload one first");
  ASSERT_EQ(Upload(StrCat(kPackageName, ".zip"), Package(true)).status, 201);
  struct Case {
    std::string at;
    std::string detail;
  };
  const Case refused[] = {
      {"tomorrow", "at is a time like 2026-10-09T19:00:00+05:30"},
      {At(-absl::Minutes(2)), "choose a time from now to two days ahead"},
      {At(absl::Hours(48) + absl::Seconds(5)), "choose a time from now to two days ahead"},
  };
  for (const Case& c : refused) {
    ConsoleReply r = schedule({{"at", c.at}});
    EXPECT_EQ(r.Code(), "KS3-5002") << c.at;
    EXPECT_EQ(r.Detail(), c.detail) << c.at;
  }
  ConsoleReply later = schedule({{"at", At(absl::Hours(1))}});
  ASSERT_EQ(later.status, 200) << later.body();
  EXPECT_EQ(later.Json()["staged"]["scheduled_by"], "manager");
  EXPECT_TRUE(later.Json()["staged"].contains("scheduled_at"));
  EXPECT_EQ(Upload(StrCat(kPackageName, ".zip"), Package(true)).Detail(),
            "an upgrade is scheduled: cancel it first");
  const nlohmann::json view = client.Get("/manager/api/upgrade").Json();
  EXPECT_EQ(view["staged"]["to"], "3.0.1");
  EXPECT_EQ(view["max_bytes"], kMaxPackageBytes);
  EXPECT_TRUE(view["can_verify"].get<bool>());
  EXPECT_TRUE(view["previous"].is_null());
  EXPECT_EQ(view["history"][0]["action"], "upgrade.schedule");

  EXPECT_EQ(client.Send("DELETE", "/manager/api/upgrade/schedule").status, 200);
  EXPECT_EQ(client.Send("DELETE", "/manager/api/upgrade/schedule").Detail(),
            "no upgrade is scheduled");
  EXPECT_EQ(client.Send("DELETE", "/manager/api/upgrade/package").status, 200);
  EXPECT_EQ(client.Send("DELETE", "/manager/api/upgrade/package").Detail(),
            "no package is waiting");
  EXPECT_FALSE(fs::exists(Staging() / "upgrade.json"));
  EXPECT_TRUE(StagingEntries().empty());
}

// A package whose check fails at its moment: the run records "checking" and "failed", the
// package goes, and the application keeps running.
TEST_F(UpgraderTest, AScheduledUpgradeWhoseCheckFailsLeavesTheAppRunning) {
  ConsoleReply up = Upload(StrCat(kPackageName, ".zip"), Package(true));
  ASSERT_EQ(up.status, 201) << up.body();
  // The package changes after its upload: its signature no longer matches.
  WriteFileAtomic(Staging() / up.Json()["staged"]["file"].get<std::string>(), "PK damaged");
  ASSERT_TRUE(m_->run().AppRunning());
  const int64_t pid = m_->manager().supervisor().Status().pid;
  ASSERT_EQ(m_->Client().Post("/manager/api/upgrade/schedule", nlohmann::json::object()).status,
            200);
  nlohmann::json run;
  ASSERT_TRUE(ks::testing::Eventually(
      [&] {
        run = m_->Client().Get("/manager/api/upgrade").Json()["run"];
        return run.is_object() && run["state"] != "running";
      },
      absl::Seconds(60)));
  // The slot is given back last, once the run has cleaned up.
  ASSERT_TRUE(ks::testing::Eventually([&] { return m_->manager().busy().Now().empty(); },
                                      absl::Seconds(30)));
  EXPECT_EQ(run["state"], "failed");
  ASSERT_EQ(run["steps"].size(), 2u) << run.dump();
  EXPECT_EQ(run["steps"][0]["id"], "checking");
  EXPECT_EQ(run["steps"][1]["id"], "failed");
  EXPECT_FALSE(run["error"].get<std::string>().empty());
  EXPECT_TRUE(m_->Client().Get("/manager/api/upgrade").Json()["staged"].is_null());
  EXPECT_TRUE(StagingEntries().empty());
  EXPECT_EQ(m_->manager().supervisor().Status().pid, pid);
  EXPECT_EQ(m_->store().AuditRows("", "upgrade.failed", 5).size(), 1u);
}

TEST_F(UpgraderTest, AMomentMissedByMoreThanFifteenMinutesIsDropped) {
  ASSERT_EQ(Upload(StrCat(kPackageName, ".zip"), Package(true)).status, 201);
  {
    Upgrades::Lock lock = m_->manager().upgrades().Take();
    m_->manager().upgrades().staged(lock)->scheduled_at = absl::Now() - absl::Minutes(20);
    m_->manager().upgrades().staged(lock)->scheduled_by = "manager";
  }
  m_->manager().upgrades().Kick();
  ASSERT_TRUE(ks::testing::Eventually(
      [&] { return !m_->store().AuditRows("", "upgrade.missed", 5).empty(); }, absl::Seconds(30)));
  Upgrades::Lock lock = m_->manager().upgrades().Take();
  ASSERT_TRUE(m_->manager().upgrades().staged(lock).has_value());
  EXPECT_FALSE(m_->manager().upgrades().staged(lock)->scheduled_at.has_value());
  EXPECT_EQ(m_->manager().upgrades().staged(lock)->scheduled_by, "manager");
  EXPECT_FALSE(m_->manager().upgrades().run(lock).has_value());
}

TEST(UpgradeState, TheStateFilesAreRepairedAtStart) {
  ks::testing::TempDir dir;
  const fs::path staging = dir.path() / "manager" / "staging";
  fs::create_directories(staging / "pkg-1");
  WriteFileAtomic(staging / "pkg-1" / "a.zip", "PK");
  struct Case {
    std::string staged_file;  // what upgrade.json names
    bool waits;
    std::string last_step, state;
    std::string want_last_step, want_state;
  };
  const Case cases[] = {
      {"pkg-1/a.zip", true, "restarting", "done", "restarted", "done"},
      {"pkg-1/gone.zip", false, "swapping", "running", "swapping", "failed"},
      {"../pkg-1/a.zip", false, "done", "done", "done", "done"},
  };
  for (const Case& c : cases) {
    WriteFileAtomic(staging / "upgrade.json", nlohmann::json{{"file", c.staged_file}}.dump());
    UpgradeRun run;
    run.kind = "upgrade";
    run.state = c.state;
    run.steps = {{"checking", absl::Now()}, {c.last_step, absl::Now()}};
    WriteFileAtomic(dir.path() / "manager" / "upgrade-last.json", run.ToJson().dump());
    Upgrades state(staging.string());
    state.Load();
    Upgrades::Lock lock = state.Take();
    EXPECT_EQ(state.staged(lock).has_value(), c.waits) << c.staged_file;
    ASSERT_TRUE(state.run(lock).has_value());
    EXPECT_EQ(state.run(lock)->steps.back().id, c.want_last_step);
    EXPECT_EQ(state.run(lock)->state, c.want_state);
    if (c.want_state == "failed") {
      EXPECT_EQ(state.run(lock)->error,
                "the Manager stopped while it was under way; check the version and the data");
    }
  }
}

// The Manager runs 3.0.1, upgraded from 3.0.0, whose program lies beside it as the previous one.
class GoingBackTest : public testing::PackagedManager {
 protected:
  GoingBackTest() { version_ = "3.0.1"; }
  void SetUp() override {
    testing::PackagedManager::SetUp();
    fs::copy_file(KS_STANDIN_V1, Previous());
  }
  std::string Previous() const { return program_.string() + ".previous"; }
  void RecordUpgrade(const std::string& from, const std::string& backup) {
    m_->store().Audit("manager", "upgrade.done", "p.zip",
                      {{"from", from}, {"to", "3.0.1"}, {"backup", backup}}, "");
  }
  nlohmann::json PreviousShown() {
    return m_->Client().Get("/manager/api/upgrade").Json()["previous"];
  }
  ConsoleReply Back(bool confirm = true) {
    return m_->Client().Post("/manager/api/upgrade/back", {{"confirm", confirm}});
  }
  nlohmann::json FinishedRun() {
    nlohmann::json run;
    EXPECT_TRUE(ks::testing::Eventually(
        [&] {
          Upgrades::Lock lock = m_->manager().upgrades().Take();
          const auto& r = m_->manager().upgrades().run(lock);
          if (!r || r->state == "running") return false;
          run = nlohmann::json::parse(r->ToJson().dump());
          return true;
        },
        absl::Minutes(2)));
    return run;
  }
  std::string DataDir() { return m_->manager().cfg().data_dir; }
};

TEST_F(GoingBackTest, WhetherThePreviousProgramCanBeReturnedTo) {
  EXPECT_EQ(Back(false).Detail(),
            "send {\"confirm\": true}: data changed since the upgrade is moved aside");
  nlohmann::json p = PreviousShown();
  EXPECT_EQ(p["version"], "3.0.0");
  EXPECT_EQ(p["file"], Previous());
  EXPECT_FALSE(p["can_go_back"].get<bool>());
  EXPECT_EQ(p["why"], "the Manager has no record of the upgrade from it");
  EXPECT_EQ(Back().Detail(), "cannot go back: the Manager has no record of the upgrade from it");

  RecordUpgrade("2.9.9", "");
  EXPECT_EQ(PreviousShown()["why"], "the last upgrade was from 2.9.9, not from 3.0.0");

  const fs::path lost = dir_.path() / "before-upgrade-3.0.1";
  fs::create_directories(lost);
  RecordUpgrade("3.0.0", lost.string());
  EXPECT_EQ(PreviousShown()["why"],
            "the backup taken before the upgrade is no longer there (before-upgrade-3.0.1)");
  WriteFileAtomic(lost / "app.db", "");
  p = PreviousShown();
  EXPECT_TRUE(p["can_go_back"].get<bool>());
  EXPECT_EQ(p["backup"], "before-upgrade-3.0.1");

  // No backup: only a data folder still without data can be handed back.
  RecordUpgrade("3.0.0", "");
  p = PreviousShown();
  EXPECT_TRUE(p["can_go_back"].get<bool>()) << p.dump();
  EXPECT_EQ(p["why"], "the upgrade took no backup (there was no data yet)");
  WriteFileAtomic(fs::path(DataDir()) / "app.db", "data the newer program wrote");
  p = PreviousShown();
  EXPECT_FALSE(p["can_go_back"].get<bool>());
  EXPECT_TRUE(absl::StartsWith(Back().Detail(), "cannot go back: the upgrade took no backup"));

  EXPECT_EQ(m_->Client().Send("DELETE", "/manager/api/upgrade/previous").status, 200);
  EXPECT_EQ(m_->Client().Send("DELETE", "/manager/api/upgrade/previous").Detail(),
            "there is no previous version");
  EXPECT_EQ(Back().Detail(), "there is no previous version");
}

// A data folder still held after the stop is never restored into: the return fails, the
// programs stay as they were and the application runs again on its data.
TEST_F(GoingBackTest, DataStillInUseAfterTheStopEndsTheReturnWithNothingChanged) {
  RecordUpgrade("3.0.0", "");
  ASSERT_TRUE(m_->run().AppRunning());
  const std::string running = ReadFile(program_);
  std::optional<backup::DataFolderLock> held = backup::LockDataFolder(DataDir());
  ASSERT_TRUE(held.has_value());
  ConsoleReply r = Back();
  ASSERT_EQ(r.status, 202) << r.body();
  const nlohmann::json run = FinishedRun();
  EXPECT_EQ(run["state"], "failed");
  EXPECT_TRUE(absl::StrContains(run["error"].get<std::string>(), "is still in use")) << run;
  EXPECT_EQ(ReadFile(program_), running);
  EXPECT_EQ(ReadFile(Previous()), ReadFile(KS_STANDIN_V1));
  EXPECT_TRUE(m_->run().AppRunning());
  EXPECT_EQ(m_->store().AuditRows("", "upgrade.back_failed", 5).size(), 1u);
}

TEST_F(GoingBackTest, AReturnWithoutABackupPutsThePreviousProgramBackAndRestarts) {
  RecordUpgrade("3.0.0", "");
  ASSERT_TRUE(m_->run().AppRunning());
  const std::string data_dir = DataDir();
  ConsoleReply r = Back();
  ASSERT_EQ(r.status, 202) << r.body();
  const fs::path record = fs::path(data_dir) / "manager" / "upgrade-last.json";
  m_->run().Join();  // the Manager ends to start again as the previous program
  EXPECT_TRUE(m_->run().error() != nullptr);
  std::optional<UpgradeRun> run = UpgradeRun::FromJson(nlohmann::json::parse(ReadFile(record)));
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->state, "done");
  std::vector<std::string> steps;
  for (const Step& s : run->steps) steps.push_back(s.id);
  EXPECT_EQ(steps, (std::vector<std::string>{"telling", "draining", "stopping", "swapping_back",
                                             "done", "restarting"}));
  EXPECT_EQ(ReadFile(program_), ReadFile(KS_STANDIN_V1));
  EXPECT_FALSE(fs::exists(Previous()));
  EXPECT_FALSE(fs::exists(program_.string() + ".discard"));
}

// The Manager supervises the installed 3.0.0 stand-in and upgrades it to a package of 3.0.1.
class ScheduledRunTest : public testing::PackagedManager {
 protected:
  ScheduledRunTest() {
    supervised_ = KS_STANDIN_V1;
    lines_ = "KS_LOG_DIR=" + (dir_.path() / "logs").string() + "\n";
    fs::create_directories(dir_.path() / "logs");
  }
  // Schedules the package at once and waits for the Manager to end its run; the run record.
  std::vector<std::string> RunToTheEnd(const std::string& program, UpgradeRun* out) {
    EXPECT_TRUE(m_->run().AppRunning());
    const std::string data_dir = m_->manager().cfg().data_dir;
    EXPECT_EQ(Upload(StrCat(kPackageName, ".zip"), Package(true, program)).status, 201);
    EXPECT_EQ(m_->Client().Post("/manager/api/upgrade/schedule", nlohmann::json::object()).status,
              200);
    const fs::path record = fs::path(data_dir) / "manager" / "upgrade-last.json";
    std::optional<UpgradeRun> run;
    EXPECT_TRUE(ks::testing::Eventually(
        [&] {
          std::error_code ec;
          if (!fs::exists(record, ec)) return false;
          run = UpgradeRun::FromJson(nlohmann::json::parse(ReadFile(record), nullptr, false));
          return run && run->state != "running" && m_->manager().busy().Now().empty();
        },
        absl::Minutes(3)));
    std::vector<std::string> steps;
    if (!run) return steps;
    for (const Step& s : run->steps) steps.push_back(s.id);
    *out = *run;
    return steps;
  }
};

TEST_F(ScheduledRunTest, ASuccessfulUpgradeRecordsEveryStepAndRestartsTheManager) {
  UpgradeRun run;
  const std::vector<std::string> steps = RunToTheEnd(KS_STANDIN_V2, &run);
  m_->run().Join();
  EXPECT_EQ(run.state, "done") << run.error << "\n" << run.output;
  EXPECT_EQ(steps,
            (std::vector<std::string>{"checking", "telling", "draining", "stopping", "backing_up",
                                      "swapping", "starting", "verifying", "done", "restarting"}))
      << run.output;
  EXPECT_EQ(ReadFile(program_), ReadFile(KS_STANDIN_V2));
  EXPECT_EQ(ReadFile(program_.string() + ".previous"), ReadFile(KS_STANDIN_V1));
  EXPECT_TRUE(absl::StrContains(run.output, "\n1. ")) << run.output;
}

TEST_F(ScheduledRunTest, AStartThatFailsIsRolledBackToThePreviousProgram) {
  UpgradeRun run;
  const std::vector<std::string> steps = RunToTheEnd(KS_STANDIN_V2_CRASH, &run);
  EXPECT_EQ(run.state, "rolled_back") << run.error << "\n" << run.output;
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(steps.end() - 4, steps.end()),
            (std::vector<std::string>{"rolling_back", "starting_previous", "verifying_previous",
                                      "rolled_back"}))
      << run.output;
  EXPECT_EQ(ReadFile(program_), ReadFile(KS_STANDIN_V1));
  EXPECT_TRUE(m_->run().AppRunning());
  EXPECT_EQ(m_->store().AuditRows("", "upgrade.rolled_back", 5).size(), 1u);
}

}  // namespace
}  // namespace ks::manager
