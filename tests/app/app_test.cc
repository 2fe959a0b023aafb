/*
 * Checks how App opens a data folder and when it refuses to, then the smaller rules around it: the
 * vault key check, the address a stored key belongs to, the upload limit and the hourly count per
 * user. The AppOpenTest cases open one temporary folder several times and change or break
 * something in between, while the plain tests run tables of cases or a fake clock against a single
 * function or class. The job and service tests follow what is handed to an App through Run and
 * Close.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/open_rules.h"
#include "app/rate_limiter.h"
#include "base/clock.h"
#include "base/errors.h"
#include "base/files.h"
#include "store/sources.h"
#include "store/store.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

namespace fs = std::filesystem;

// The fixture opens nothing itself, so a test can prepare or damage the folder before its first
// OpenApp.
class AppOpenTest : public ::testing::Test {
 protected:
  AppOpenTest() : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})) {}

  // The caller owns the App, so a call whose result is dropped opens and closes the folder within
  // one statement.
  std::unique_ptr<App> OpenApp(bool desktop = false) {
    return App::Open({.settings = &cfg_, .desktop = desktop, .version = "3.0.0"});
  }

  // A data folder whose app.db holds `count` sealed source passwords and no vault.key.
  void MakeFolderWithLostKey(int count) {
    {
      auto app = OpenApp();
      for (int index = 0; index < count; ++index) {
        store::SourceSave save;
        save.name = "db" + std::to_string(index);
        save.plugin = "postgres";
        save.settings = {{"host", "db.example"}};
        // One secret per source, so the number of sources is also the number of sealed secrets
        // that the refusal has to report.
        save.secrets = {{"password", "secret"}};
        store::CreateSource(app->store(), save);
      }
    }
    // The inner block has already closed the app, so the key disappears from a folder nobody has
    // open and the next opening must look for it on disk.
    fs::remove(cfg_.VaultKeyPath());
  }

  testing::TempDir dir_;
  settings::Settings cfg_;
};

TEST_F(AppOpenTest, FirstServerStartMakesTheFolderAndTheAdministrator) {
  auto app = OpenApp();
  EXPECT_TRUE(fs::is_directory(cfg_.TempDir()));
  EXPECT_TRUE(fs::is_directory(cfg_.ResultsDir()));
  EXPECT_TRUE(fs::exists(cfg_.VaultKeyPath()));
  // The mask drops the set-id and sticky bits, leaving the plain permissions to compare: access
  // for the owner alone.
  EXPECT_EQ(fs::status(cfg_.data_dir).permissions() & fs::perms::all, fs::perms(0700));
  EXPECT_TRUE(app->first_admin().created);
  EXPECT_EQ(app->first_admin().password_file, fs::path(cfg_.FirstAdminPasswordFile()));
  EXPECT_EQ(app->store().session_idle(), absl::Hours(2));
  EXPECT_EQ(app->MaxUpload(), cfg_.max_upload_bytes);
}

TEST_F(AppOpenTest, DesktopHasNoIdleLimitAndReopensTheSameFolder) {
  { auto first = OpenApp(true); }
  auto again = OpenApp(true);
  EXPECT_FALSE(again->first_admin().created);
  // Zero means no idle limit, where a server start gives two hours.
  EXPECT_EQ(again->store().session_idle(), absl::ZeroDuration());
}

TEST_F(AppOpenTest, MissingKeyWithSealedSecretsIsRefusedNamingTheCount) {
  MakeFolderWithLostKey(3);
  // Only the exact text "1" gives permission. "01" and " 1" are refused as well, so the value is
  // neither read as a number nor trimmed; the null pointer stands for a variable that is not set.
  for (const char* value : {static_cast<const char*>(nullptr), "true", "01", " 1", ""}) {
    testing::ScopedEnv env("KS_ALLOW_NEW_VAULT_KEY", value);
    try {
      OpenApp();
      ADD_FAILURE() << "opened with KS_ALLOW_NEW_VAULT_KEY=" << (value ? value : "(unset)");
    } catch (const VaultKeyMissing& e) {
      EXPECT_NE(std::string(e.what()).find("holds 3 secret(s)"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("KS_ALLOW_NEW_VAULT_KEY=1"), std::string::npos);
    }
    // A refused opening must not leave a new key behind. The next start would find a key file,
    // pass the check and run with a key that cannot open the sealed secrets.
    EXPECT_FALSE(fs::exists(cfg_.VaultKeyPath()));
    EXPECT_TRUE(fs::is_directory(cfg_.TempDir()));
  }
  testing::ScopedEnv allow("KS_ALLOW_NEW_VAULT_KEY", "1");
  EXPECT_NO_THROW(OpenApp());
  EXPECT_TRUE(fs::exists(cfg_.VaultKeyPath()));
}

// The folder is opened once without trouble first, so the only thing wrong in each case is the
// blocker.
TEST_F(AppOpenTest, AFailedStepNamesItselfAndLeavesNothingOpen) {
  { auto first = OpenApp(); }
  struct Case {
    const char* blocked;  // a file where Open needs a folder
    const char* want_prefix;
  };
  for (const Case& c :
       std::vector<Case>{{"files", "files engine: "}, {"results", "resultarea: "}}) {
    const fs::path blocker = fs::path(cfg_.data_dir) / c.blocked;
    fs::remove_all(blocker);
    // A plain file now has the name of a folder that Open needs, so that step fails; with "files"
    // blocked the error starts with "files engine: ".
    WriteFileAtomic(blocker, "x", fs::perms(0600));
    try {
      OpenApp();
      ADD_FAILURE() << c.blocked;
    } catch (const std::exception& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.want_prefix)) << e.what();
    }
    fs::remove(blocker);
    // Opening works again as soon as the blocker is gone, which shows that the failed attempt kept
    // no hold on the parts it had opened before the failing step.
    EXPECT_NO_THROW(OpenApp()) << c.blocked;
  }
}

TEST(CheckVaultKey, RefusesOnlyAKeylessDatabaseWithSecrets) {
  struct Case {
    bool key_exists, db_exists;
    int64_t sealed;
    bool allowed, refused;
  };
  // The first row is the one refusal: no key, an existing database, two sealed secrets and no
  // permission. Each other row lacks one of these grounds: the key exists, there is no database,
  // nothing is sealed, or a new key is allowed.
  for (const Case& c : std::vector<Case>{{false, true, 2, false, true},
                                         {true, true, 2, false, false},
                                         {false, false, 0, false, false},
                                         {false, true, 0, false, false},
                                         {false, true, 2, true, false}}) {
    bool refused = false;
    try {
      CheckVaultKey(c.key_exists, c.db_exists, c.sealed, c.allowed);
    } catch (const VaultKeyMissing&) {
      refused = true;
    }
    EXPECT_EQ(refused, c.refused) << c.key_exists << c.db_exists << c.sealed << c.allowed;
  }
}

TEST(KeyAddress, BindsKeysOnlyToTheAddressTheyWereSavedFor) {
  struct Case {
    const char* provider;
    const char* stored_provider;
    const char* stored_url;
    // Empty when the key is bound to no address at all.
    std::optional<std::string> want;
  };
  // The fallback for ollama alone, used when no address is stored for it.
  const char* local = "http://127.0.0.1:11434";
  // A stored address counts only if it was stored for the same provider. The openai row therefore
  // ignores the azure address and gives the fixed public one, and azure gets nothing from an
  // address stored for ollama. Spaces around the stored provider and address are trimmed.
  for (const Case& c : std::vector<Case>{
           {"openai", "azure", "https://x.example", "https://api.openai.com"},
           {"azure", "azure", "  https://res.example  ", "https://res.example"},
           // A cloud provider with no stored address must not fall back to the local server.
           {"azure", "azure", "", std::nullopt},
           {"azure", "ollama", "https://res.example", std::nullopt},
           {"ollama", "ollama", "", local},
           {"ollama", " ollama ", "http://gpu.example:11434", "http://gpu.example:11434"},
       }) {
    EXPECT_EQ(KeyAddress(c.provider, c.stored_provider, c.stored_url, local), c.want)
        << c.provider << " / " << c.stored_provider << " / " << c.stored_url;
  }
}

TEST(UploadLimit, DesktopTakesAStoredLimitInRange) {
  // 200 MB, as 200 * 1048576 bytes; the result whenever the stored text is not used.
  constexpr int64_t kConfigured = 209715200;
  struct Case {
    bool desktop;
    const char* stored;
    int64_t want;
  };
  // The stored text counts megabytes from 10 to 2048, both included: "10" gives 10 * 1048576 =
  // 10485760. The upper end, 2147483648, no longer fits a signed 32-bit integer. Values outside
  // the range fall back to the configured limit instead of being moved to the nearest bound, and a
  // server ignores the stored value.
  for (const Case& c : std::vector<Case>{{true, "10", 10485760},
                                         {true, "2048", 2147483648},
                                         {true, "9", kConfigured},
                                         {true, "2049", kConfigured},
                                         {true, "", kConfigured},
                                         {true, "lots", kConfigured},
                                         {false, "100", kConfigured}}) {
    EXPECT_EQ(UploadLimit(kConfigured, c.desktop, c.stored), c.want) << c.desktop << c.stored;
  }
}

TEST(RateLimiter, CountsASlidingHourPerUser) {
  FakeClock clock;
  RateLimiter limiter(clock);
  EXPECT_TRUE(limiter.Allow(1, 2));
  clock.Advance(absl::Minutes(30));
  EXPECT_TRUE(limiter.Allow(1, 2));
  EXPECT_FALSE(limiter.Allow(1, 2));  // refused and not counted
  EXPECT_TRUE(limiter.Allow(2, 2));   // another user has their own count
  clock.Advance(absl::Minutes(30));
  // The first call is now exactly 60 minutes old and no longer counts. The one from minute 30
  // still does, so this call makes two and the next is refused.
  EXPECT_TRUE(limiter.Allow(1, 2));  // the first question left the hour
  EXPECT_FALSE(limiter.Allow(1, 2));
  // A limit of zero means no limit.
  for (int index = 0; index < 5; ++index) EXPECT_TRUE(limiter.Allow(3, 0));
}

TEST(AppJobs, JobsAddedBeforeRunStartOnceWithTheirPlace) {
  testing::TempDir dir;
  settings::Settings cfg = settings::Parse({{"KS_DATA_DIR", (dir / "data").string()}});
  auto app = App::Open({.settings = &cfg, .desktop = true});
  std::mutex mu;
  std::vector<std::string> started;
  for (int index = 0; index < 2; ++index) {
    app->AddJob([&](const Context& ctx) {
      // Jobs run on other threads and share the vector, so each access takes the lock.
      std::lock_guard lock(mu);
      started.push_back(ctx.job());
    });
  }
  std::stop_source stop;
  std::jthread runner([&] { app->Run(Context(stop.get_token())); });
  // Polls until both jobs have reported. The lock is released at the end of each round, which lets
  // the jobs get in between.
  while (true) {
    std::lock_guard lock(mu);
    if (started.size() == 2) break;
  }
  // Both jobs have started, so Run has certainly taken its list by now.
  app->AddJob([&](const Context&) { ADD_FAILURE() << "a job added after Run began ran"; });
  stop.request_stop();
  runner.join();
  // The jobs may report in either order, so the names are sorted before comparing; places count
  // from 1.
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string>{"job-1", "job-2"}));
}

}  // namespace
}  // namespace ks::app

namespace ks::app {
namespace {

TEST_F(AppOpenTest, ServicesAreKeptByTypeAndReleasedAtClose) {
  // Adds one to the caller's counter when destroyed, which makes the moment of release visible.
  struct Counter {
    explicit Counter(int* released) : released(released) {}
    ~Counter() { ++*released; }
    int* released;
  };
  int released = 0;
  auto app = OpenApp();
  EXPECT_EQ(app->Service<Counter>(), nullptr);
  app->SetService(std::make_shared<Counter>(&released));
  // One service is held per type, and the App has the only reference, so replacing it destroys the
  // first at once.
  app->SetService(std::make_shared<Counter>(&released));  // replaces the first
  EXPECT_EQ(released, 1);
  EXPECT_NE(app->Service<Counter>(), nullptr);
  // Close lets the services go while the App object itself is still alive.
  app->Close();
  EXPECT_EQ(released, 2);
}

}  // namespace
}  // namespace ks::app
