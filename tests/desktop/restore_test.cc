/*
 * Drives a restore inside a running application, from the request that starts it to the resume
 * answer that reports how it ended. RestoreInApp returns a token at once and the work goes on in
 * the background: a safety backup, a wait until the data is let go, the swap of the files, then
 * opening them again. FakeBackups does the real work but can fail, hold or spoil a step. Tests get
 * the token, wait in Done for the end, and then look at the answer, the users, the audit log and
 * the old session.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "backup/manager.h"
#include "base/errors.h"
#include "desk_fixture.h"
#include "desktop/backups.h"
#include "desktop/instance.h"
#include "legal/legal.h"
#include "store/audit.h"
#include "store/users.h"
#include "support/error_text.h"
#include "support/eventually.h"

namespace ks::desktop {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The backup subsystem, with failures and holds to order.
class FakeBackups : public Backups {
 public:
  backup::Info BackUpBeforeRestore(app::App& app, std::string_view restoring) override {
    // Thrown before the real backup is touched, so no safety copy exists when the restore gives
    // up.
    if (fail_safety) throw IoError("disk full");
    return real_->BackUpBeforeRestore(app, restoring);
  }
  bool InUse(const fs::path& data_dir) override { return always_in_use || real_->InUse(data_dir); }
  std::string Restore(const fs::path& data_dir, const fs::path& backup) override {
    {
      // Counts the call before it waits, so a test can see that the restore has arrived here and
      // is being held. The lock is let go before the files are moved.
      std::unique_lock lock(mu_);
      ++restores_;
      cv_.notify_all();
      cv_.wait(lock, [this] { return !hold_; });
    }
    // Restores for real, then swaps the database for text that is not one. The -wal and -shm files
    // go too, so that SQLite has nothing left from the good database. The comparison is by path,
    // so putting the safety backup back is not spoiled.
    if (backup == corrupt) {  // put in place, then found damaged
      const std::string aside = real_->Restore(data_dir, backup);
      for (const char* name : {"app.db", "app.db-wal", "app.db-shm"}) fs::remove(data_dir / name);
      std::ofstream(data_dir / "app.db") << "this is not a database, not at all, no";
      return aside;
    }
    return real_->Restore(data_dir, backup);
  }

  void Hold() {
    std::lock_guard lock(mu_);
    hold_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mu_);
      hold_ = false;
    }
    // The waiting restore checks hold_ again when woken, so the flag has to change before this
    // call.
    cv_.notify_all();
  }
  int restores() {
    std::lock_guard lock(mu_);
    return restores_;
  }

  // Atomic because the test sets these flags while the application reads them from the thread that
  // restores.
  std::atomic<bool> fail_safety = false;
  std::atomic<bool> always_in_use = false;
  fs::path corrupt;

 private:
  std::unique_ptr<Backups> real_ = RealBackups();
  std::mutex mu_;
  std::condition_variable cv_;
  bool hold_ = false;  // guarded by mu_
  int restores_ = 0;   // guarded by mu_
};

class InAppRestore : public DeskTest {
 protected:
  // The order gives the tests their evidence. The administrator signs in before the backup is
  // taken, so the backup holds that session; the user "later" is created after it, so finding that
  // user means the restored data is not in place.
  void SetUp() override {
    desk_ = Start([this](DesktopOptions& o) {
      o.backups = backups_;
      o.clock = &clock_;
      // Short waits keep the tests quick: 300 checks 10 milliseconds apart give up on held data
      // after about 3 seconds.
      o.timing = {.pause = absl::Milliseconds(10),
                  .requests_limit = absl::Seconds(5),
                  .requests_poll = absl::Milliseconds(5),
                  .held_poll = absl::Milliseconds(10),
                  .held_checks = 300};
    });
    admin_ = SignIn(*desk_);
    backup_ = desk_->CurrentApp()->Service<backup::Manager>()->BackUp(Context(), "manual");
    store::NewUser later{.username = "later", .password = "a long password 1", .role = "user"};
    store::CreateUser(desk_->CurrentApp()->store(), later);
  }

  // Starts restoring the backup through the backups page's route; the resume token.
  std::string RestoreThroughThePage(const backup::Info& backup) {
    nlohmann::json versions = nlohmann::json::object();
    for (const auto& [id, version] : legal::Versions()) versions[id] = version;
    ExpectOk(Send(*desk_, "POST", "/api/legal/accept", AsTab(admin_),
                  nlohmann::json{{"agree", true}, {"versions", versions}}.dump()));
    Reply reply = Send(*desk_, "POST", "/api/admin/backups/" + backup.name + "/restore",
                       AsTab(admin_), nlohmann::json{{"confirm", backup.name}}.dump());
    EXPECT_EQ(reply.status, 202) << reply.body;
    // An empty token on refusal lets the caller stop at its own length check; ASSERT macros cannot
    // be used in a function that returns a value.
    return reply.status == 202 ? nlohmann::json::parse(reply.body).value("resume", "") : "";
  }
  static void ExpectOk(const Reply& reply) { EXPECT_EQ(reply.status, 200) << reply.body; }

  Reply Resume(const std::string& token) {
    // Sends no cookie. The token is the only credential, since the restore may have ended the
    // session that asked for it.
    return Send(*desk_, "POST", "/api/desktop/resume",
                {{"X-KS", "1"}, {"X-Resume", token}, {"Accept", "application/json"}});
  }
  // The resume answer once the restore is done.
  nlohmann::json Done(const std::string& token) {
    // There is no state before the first restore, hence the check of the optional. After the wait
    // the answer is final and can be compared as a whole.
    EXPECT_TRUE(ks::testing::Eventually([&] {
      std::optional<RestoreState> state = desk_->LastRestore();
      return state && state->done;
    }));
    Reply reply = Resume(token);
    EXPECT_EQ(reply.status, 200);
    return nlohmann::json::parse(reply.body);
  }
  bool HasUser(std::string_view name) {
    // Asks for the current application on each call, because the one from before a restore may
    // have been replaced.
    for (const store::User& user : store::Users(desk_->CurrentApp()->store())) {
      if (user.username == name) return true;
    }
    return false;
  }
  bool Audited(std::string_view action) {
    store::AuditFilter filter;
    filter.action = std::string(action);
    for (const store::AuditEntry& entry :
         store::AuditPage(desk_->CurrentApp()->store(), filter).entries) {
      // Compares the action again, so the result does not depend on how loosely the filter
      // matches.
      if (entry.action == action) return true;
    }
    return false;
  }

  std::shared_ptr<FakeBackups> backups_ = std::make_shared<FakeBackups>();
  // This and backups_ are declared before desk_ and so are destroyed after it; the application
  // holds a plain pointer to the clock.
  FakeClock clock_{absl::Now()};
  std::unique_ptr<DesktopApp> desk_;
  Tab admin_;
  backup::Info backup_;
};

TEST_F(InAppRestore, PutsTheBackupInPlaceAndSignsInAgainThroughTheResumeLink) {
  const std::string token = RestoreThroughThePage(backup_);
  ASSERT_EQ(token.size(), 64u);
  nlohmann::json done = Done(token);
  EXPECT_EQ(done["state"], "done");
  EXPECT_EQ(done["backup"], backup_.name);
  EXPECT_EQ(done["failure"], "");
  EXPECT_THAT(done["before"].get<std::string>(), HasSubstr("before-restore"));
  ASSERT_TRUE(done.contains("link"));
  EXPECT_TRUE(IsSignInLink(done["link"].get<std::string>()));

  EXPECT_FALSE(HasUser("later")) << "the data is the backup's";
  // The entry is read from the data now in place, and the backup is older than the restore, so it
  // was written after the swap.
  EXPECT_TRUE(Audited("backup.restore"));
  // The backup itself contains this session, so the restore has to end sessions in the data it
  // brings back; copying the files would not be enough.
  EXPECT_EQ(Send(*desk_, "GET", "/api/me", AsTab(admin_)).status, 401) << "sessions ended";
  Reply signin = Send(*desk_, "GET", done["link"].get<std::string>());
  EXPECT_EQ(signin.status, 303);
  EXPECT_THAT(std::string(signin.response[api::http::field::set_cookie]),
              StartsWith("ks3_session="));
}

TEST_F(InAppRestore, WhileRestoringEveryRequestButResumeIsToldToComeBack) {
  // Has to come before the restore starts, or it could finish before the requests below are sent.
  backups_->Hold();
  const std::string token = desk_->RestoreInApp(backup_, "admin");
  ASSERT_TRUE(ks::testing::Eventually([&] { return backups_->restores() == 1; }));
  for (const char* path : {"/api/health", "/api/me", "/"}) {
    SCOPED_TRACE(path);
    Reply reply = Send(*desk_, "GET", path, AsTab(admin_));
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.response[api::http::field::retry_after], "2");
    EXPECT_EQ(reply.response[api::http::field::content_type], "application/json; charset=utf-8");
    EXPECT_EQ(nlohmann::json::parse(reply.body)["error"]["code"], "restoring");
    EXPECT_EQ(nlohmann::json::parse(reply.body)["error"]["message"],
              "Kestrane is restoring a backup; it is back in a moment");
  }
  EXPECT_EQ(Send(*desk_, "POST", "/api/desktop/alive", AsTab(admin_)).status, 503);
  Reply waiting = Resume(token);
  EXPECT_EQ(waiting.status, 200);
  EXPECT_EQ(waiting.response[api::http::field::cache_control], "no-store");
  // Compares the whole object: while the restore runs, the answer has no link and no outcome.
  EXPECT_EQ(nlohmann::json::parse(waiting.body),
            (nlohmann::json{{"state", "restoring"}, {"backup", backup_.name}}));
  EXPECT_EQ(ks::testing::ErrorOf([&] { desk_->RestoreInApp(backup_, "admin"); }),
            "a restore is already running");
  // Without this the restore would stay in its wait and Done would never see it finish.
  backups_->Release();
  EXPECT_EQ(Done(token)["failure"], "");
  EXPECT_EQ(Send(*desk_, "GET", "/api/health").status, 200);
}

TEST_F(InAppRestore, ResumeRefusesAWrongEmptyOrExpiredToken) {
  const std::string token = desk_->RestoreInApp(backup_, "admin");
  Done(token);
  const std::string wrong(64, '0');
  // A wrong token of the right length, an empty one and one cut short by a character all get the
  // same answer, so the reply does not tell them apart.
  for (const std::string& asked : {wrong, std::string(), token.substr(1)}) {
    Reply reply = Resume(asked);
    EXPECT_EQ(reply.status, 403) << asked;
    EXPECT_EQ(
        nlohmann::json::parse(reply.body),
        (nlohmann::json{{"error", {{"code", "forbidden"}, {"message", "no restore to resume"}}}}));
  }
  clock_.Advance(absl::Minutes(10));
  // The clock moves only when the test moves it, so this is exactly ten minutes after the end; one
  // second more is too late. The three refusals above did not use up the token.
  EXPECT_EQ(Resume(token).status, 200) << "ten minutes after the end it still answers";
  clock_.Advance(absl::Seconds(1));
  EXPECT_EQ(Resume(token).status, 403);
}

TEST_F(InAppRestore, ASecondRestoreVoidsTheFirstToken) {
  const std::string first = desk_->RestoreInApp(backup_, "admin");
  Done(first);
  const std::string second = desk_->RestoreInApp(backup_, "admin");
  EXPECT_NE(first, second);
  // The first token is well within its ten minutes, so it is the newer restore that voids it.
  EXPECT_EQ(Resume(first).status, 403);
  EXPECT_EQ(Done(second)["failure"], "");
}

TEST_F(InAppRestore, AFailedSafetyBackupChangesNothing) {
  backups_->fail_safety = true;
  nlohmann::json done = Done(desk_->RestoreInApp(backup_, "admin"));
  EXPECT_EQ(done["before"], "");
  EXPECT_EQ(done["failure"],
            "the backup taken first, so that this can be undone, failed: disk full. Nothing was "
            "changed.");
  EXPECT_EQ(backups_->restores(), 0);
  // The old session still works, which shows that the failure came before any session was ended.
  EXPECT_EQ(Send(*desk_, "GET", "/api/me", AsTab(admin_)).status, 200) << "it served on";
  EXPECT_TRUE(Audited("backup.restore_failed"));
}

TEST_F(InAppRestore, RestoredDataThatDoesNotOpenIsReplacedByTheSafetyBackup) {
  backups_->corrupt = backup_.path;
  nlohmann::json done = Done(desk_->RestoreInApp(backup_, "admin"));
  // The text between the brackets comes from the database error, so only the two fixed parts are
  // compared.
  EXPECT_THAT(done["failure"].get<std::string>(), StartsWith("the restored data does not open ("));
  EXPECT_THAT(done["failure"].get<std::string>(), HasSubstr("); what was there before is back"));
  // The safety backup was taken after this user was created, so the user is in it.
  EXPECT_TRUE(HasUser("later")) << "the data from just before is back";
  EXPECT_TRUE(Audited("backup.restore_failed"));
  EXPECT_TRUE(IsSignInLink(done["link"].get<std::string>()));
}

TEST_F(InAppRestore, FilesStillHeldAfterTheWaitRestoreNothing) {
  // Every check reports the files as held, so the wait runs to its end and the restore stops
  // before Restore is called.
  backups_->always_in_use = true;
  nlohmann::json done = Done(desk_->RestoreInApp(backup_, "admin"));
  EXPECT_EQ(done["failure"],
            "the data's files were still in use after 30 seconds, so nothing was restored; "
            "nothing changed");
  EXPECT_EQ(backups_->restores(), 0) << "no file was moved";
  EXPECT_TRUE(HasUser("later"));
  EXPECT_EQ(Send(*desk_, "GET", "/api/health").status, 200);
}

TEST_F(InAppRestore, ARequestHoldingTheApplicationKeepsItOpenAndServing) {
  // This reference stands for a request still in progress. Unlike the test above, it is the
  // application object that is held, not the files.
  std::shared_ptr<app::App> held = desk_->CurrentApp();
  nlohmann::json done = Done(desk_->RestoreInApp(backup_, "admin"));
  EXPECT_THAT(done["failure"].get<std::string>(), HasSubstr("nothing was restored"));
  EXPECT_EQ(backups_->restores(), 0);
  EXPECT_TRUE(HasUser("later")) << "usable by its holder throughout";
  // Still signed in with the old session: giving up at this point ends no sessions.
  EXPECT_EQ(Send(*desk_, "GET", "/api/me", AsTab(admin_)).status, 200) << "the same API serves on";
  held.reset();
}

}  // namespace
}  // namespace ks::desktop
