/*
 * Builds the running application, drives its background work and takes it apart again. Open
 * creates the parts in order of need: the key check comes before the vault, the vault before the
 * store, and the store before what reads from it. Run then blocks on a timer loop, with the other
 * long tasks on threads of their own, until its context is cancelled. Close works from the users
 * of the store down to the store itself and copes with an App that Open left half built. Jobs,
 * hooks and services are shared under one mutex.
 */
#include "app/app.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/strip.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "activity/archive.h"
#include "activity/recorder.h"
#include "activity/retention.h"
#include "app/backups.h"
#include "app/call_observer.h"
#include "app/industry_backend.h"
#include "app/model_status.h"
#include "app/open_rules.h"
#include "app/rate_limiter.h"
#include "app/region.h"
#include "app/source_cache.h"
#include "auth/signin_state.h"
#include "base/errors.h"
#include "base/files.h"
#include "files/engine/engine.h"
#include "files/formats/formats.h"
#include "files/readers/parquet/parquet.h"
#include "llm/model.h"
#include "llm/observer.h"
#include "resultarea/area.h"
#include "settings/settings.h"
#include "store/api_keys.h"
#include "store/password.h"
#include "store/sessions.h"
#include "store/sources.h"
#include "store/store.h"
#include "vault/vault.h"

namespace ks::app {
namespace {

namespace fs = std::filesystem;

constexpr absl::Duration kServerSessionIdle = absl::Hours(2);
constexpr absl::Duration kSignInCodeLifetime = absl::Minutes(2);
constexpr absl::Duration kSessionPurgeEvery = absl::Hours(1);
constexpr absl::Duration kFirstRetestAfter = absl::Minutes(5);
constexpr absl::Duration kRetestEvery = absl::Hours(24);
constexpr const char kAllowNewKeyVar[] = "KS_ALLOW_NEW_VAULT_KEY";
constexpr const char kActivityBackupsDir[] = "activity-backups";

// The error_code form does not throw; a path that cannot be examined counts as missing.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Waits until `ctx` is cancelled or `wait` has passed; true when cancelled.
bool SleepFor(const Context& ctx, absl::Duration wait) {
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  std::stop_token stop = ctx.stop_token();
  // Nothing notifies this local condition variable, so only the stop token or the timeout ends the
  // wait. The predicate is constantly false, which makes a spurious wake-up wait on and makes
  // wait_for return false; the token then tells a cancellation from a timeout. A zero wait returns
  // at once.
  return cv.wait_for(lock, stop, absl::ToChronoNanoseconds(wait), [] { return false; }) ||
         stop.stop_requested();
}

}  // namespace

// Refuses a start that would put a new key beside secrets sealed with the lost one. All four
// conditions must meet: no key file, a database, at least one sealed secret and no permission.
// With no key and 3 secrets it throws; with 0 secrets, or on a first start without a database, it
// passes.
void CheckVaultKey(bool key_exists, bool db_exists, int64_t sealed_secrets, bool new_key_allowed) {
  if (key_exists || !db_exists || sealed_secrets == 0 || new_key_allowed) return;
  throw VaultKeyMissing(absl::StrFormat(
      "the vault key is missing, but the database holds %d secret(s) sealed with it (data "
      "source passwords, API keys). Restore vault.key from the backup that matches this "
      "database, or start once with %s=1 to create a new key and then re-enter every password",
      sealed_secrets, kAllowNewKeyVar));
}

bool NewVaultKeyAllowed() {
  const char* allow = std::getenv(kAllowNewKeyVar);
  // Only the exact text "1" allows it; "true" or "yes" counts as not allowed.
  return allow != nullptr && std::string_view(allow) == "1";
}

App::App(const Options& options)
    : cfg_(*options.settings),
      log_(options.log),
      desktop_(options.desktop),
      version_(options.version),
      start_(absl::Now()) {}

// Also runs when Open throws halfway. After an explicit Close it does nothing more, because
// `closed_` is set.
App::~App() { Close(); }

std::unique_ptr<App> App::Open(const Options& options) {
  // Must come before the constructor, which dereferences the pointer.
  if (options.settings == nullptr) throw InvalidArgument("app: no settings given");
  const settings::Settings& cfg = *options.settings;
  const fs::path data_dir = cfg.data_dir;
  // The App owns each part as soon as it is opened, so a failure of a later step closes
  // every earlier one in reverse order (the destructor runs Close).
  std::unique_ptr<App> app(new App(options));

  try {
    MakeOwnerOnlyDirs(data_dir);
  } catch (...) {  // rethrown, naming the step
    Wrap(absl::StrFormat("data folder %s", data_dir.string()));
  }
  try {
    files::readers::parquet::UseTempDir(cfg.TempDir());
  } catch (...) {  // rethrown, naming the step
    Wrap(absl::StrFormat("data folder %s", cfg.TempDir()));
  }
  files::formats::RegisterFileFormats();

  const fs::path db_path = cfg.DbPath();
  const fs::path key_path = cfg.VaultKeyPath();
  int64_t sealed = 0;
  try {
    // Counted from the file path, as the store cannot be opened yet: it needs the vault, and the
    // vault must wait for the key check.
    sealed = store::SealedSecrets(db_path);
  } catch (...) {  // rethrown, naming the step
    Wrap(absl::StrFormat("reading %s", db_path.string()));
  }
  CheckVaultKey(Exists(key_path), Exists(db_path), sealed, NewVaultKeyAllowed());

  // Placed after the key check, so a refused start makes no backup, and before this App opens the
  // store.
  BackUpBeforeUpgrade(cfg, app->version_, app->desktop_);

  app->vault_ = std::make_unique<vault::Vault>(vault::Open(key_path));
  // The store gets a plain pointer to the vault, so `vault_` has to outlive `store_`.
  app->store_ = store::Store::Open(db_path, app->vault_.get());
  try {
    store::BindApiKeys(*app->store_, [&](std::string_view provider) {
      return KeyAddress(provider, app->store_->Setting("model.provider", ""),
                        app->store_->Setting("model.base_url", ""), cfg.ollama_url);
    });
  } catch (...) {  // rethrown, naming the step
    Wrap("binding the stored API keys to their address");
  }
  // Only the server sets this two-hour idle limit; a desktop start leaves the store's own setting.
  if (!app->desktop_) app->store_->set_session_idle(kServerSessionIdle);

  try {
    app->files_ = ks::files::engine::Engine::Open(
        cfg.FilesDir(), app->log_.With({slog::String("component", "files")}));
  } catch (...) {  // rethrown, naming the step
    Wrap("files engine");
  }
  ks::files::engine::Attach(app->files_);
  app->SetService(MakeBackupManager(*app));

  app->results_ = resultarea::Area::Open(cfg.ResultsDir(), cfg.result_ttl, cfg.result_max_bytes);

  app->sign_in_ = std::make_unique<auth::SignInCodes>(kSignInCodeLifetime);
  app->tab_keys_ = std::make_unique<auth::TabKeys>();
  app->mfa_steps_ = std::make_unique<auth::MfaSteps>();
  app->throttle_ = std::make_unique<auth::Throttle>();
  app->rate_ = std::make_unique<RateLimiter>();
  app->briefs_ = std::make_unique<BriefScheduler>(*app->store_, app->log_);
  app->sources_ = std::make_unique<SourceCache>(*app);
  app->models_ = std::make_unique<ModelSelection>(*app->store_, cfg, app->log_);

  try {
    // The result is kept because two later steps depend on it: the region setup and the warning at
    // the end of Open.
    app->first_admin_ = auth::Bootstrap(*app->store_, app->desktop_, cfg.FirstAdminPasswordFile());
  } catch (...) {  // rethrown, naming the step
    Wrap("first administrator");
  }
  // An unknown user name at sign-in is checked against this hash; computing it now keeps
  // the first such sign-in as slow as every other.
  store::DecoyHash();

  app->max_upload_.store(UploadLimit(cfg.max_upload_bytes, app->desktop_,
                                     app->store_->Setting("files.max_upload_mb", "")));

  ApplyRegion(*app->store_, app->log_,
              {.created_admin = app->first_admin_.created, .detect = options.detect_region});

  app->activity_ = std::make_unique<activity::Recorder>(
      app->store_.get(), app->log_.With({slog::String("component", "activity")}),
      data_dir / kActivityBackupsDir);
  llm::SetObserver(RecordCallsIn(*app->activity_));

  InstallIndustry(*app);
  app->sources_->TestInterruptedAdds();

  if (!app->desktop_ && app->first_admin_.created) {
    // The log names the file that holds the password, not the password itself.
    app->log_.Warn("first administrator created",
                   {slog::String("user", "admin"),
                    slog::String("password_file", app->first_admin_.password_file.string())});
  }
  return app;
}

void App::Close() {
  std::vector<Registered> services;
  {
    std::lock_guard lock(mu_);
    if (closed_) return;
    closed_ = true;
    // Moved out under the lock and destroyed after it is released, so a service whose destructor
    // calls back into a method that takes `mu_` does not deadlock. They are then dropped from the
    // back of the list, last one first.
    services.swap(services_);
  }
  // The recorder stops observing before anything it writes to closes.
  if (activity_) llm::SetObserver({});
  if (sources_) sources_->CloseAll();
  while (!services.empty()) services.pop_back();
  if (results_) results_->Close();
  // Null if Open failed before this part was made, as with the other checks here. The engine is
  // detached before it closes, undoing Attach from Open.
  if (files_) {
    ks::files::engine::Detach(files_);
    files_->Close();
  }
  // Last, because parts closed above were built on the store.
  if (store_) store_->Close();
}

// Run copies the list once when it starts, so a job added later waits for another Run.
void App::AddJob(Job job) {
  std::lock_guard lock(mu_);
  jobs_.push_back(std::move(job));
}

void App::OnTested(TestedHook hook) {
  std::lock_guard lock(mu_);
  tested_.push_back(std::move(hook));
}

// Returns a copy, so the caller can run the hooks without holding `mu_` and a hook may itself call
// OnTested.
std::vector<App::TestedHook> App::TestedHooks() const {
  std::lock_guard lock(mu_);
  return tested_;
}

std::unique_ptr<llm::Provider> App::Model(const Context& ctx) const { return models_->Model(ctx); }

void App::Run(const Context& run_ctx) {
  const Context ctx = llm::WithObserver(run_ctx, RecordCallsIn(*activity_));
  activity::Retention retention(*activity_, activity::ArchiveWriter(*activity_),
                                absl::LocalTimeZone());
  // Declared after `retention`, so every task is joined before it goes.
  std::vector<std::jthread> tasks;
  tasks.emplace_back([&retention, ctx] { retention.Run(ctx.stop_token()); });
  tasks.emplace_back([this, ctx] { results_->Run(ctx); });
  std::vector<Job> jobs;
  {
    std::lock_guard lock(mu_);
    // Copied, not moved, so `jobs_` keeps its entries; the loop below may then move from the local
    // list.
    jobs = jobs_;
  }
  for (size_t index = 0; index < jobs.size(); ++index) {
    // Numbered from 1 in the order of AddJob: the first job runs as "job-1".
    Context job_ctx = ctx.WithJob(absl::StrFormat("job-%d", index + 1));
    tasks.emplace_back([job = std::move(jobs[index]), job_ctx] { job(job_ctx); });
  }

  tasks.emplace_back([this, ctx] { models_->Status(ctx); });
  if (std::shared_ptr<backup::Manager> backups = Service<backup::Manager>()) {
    // The thread holds its own shared_ptr, which keeps the manager alive until its Run returns.
    // Without a registered manager no thread is started.
    tasks.emplace_back([backups, ctx] { backups->Run(ctx.WithJob("backup")); });
  }

  absl::Time next_purge = absl::Now() + kSessionPurgeEvery;
  absl::Time next_retest = absl::Now() + kFirstRetestAfter;
  while (true) {
    const absl::Time wake = std::min(next_purge, next_retest);
    // Clamped at zero because a long round can overrun the next due time. Started at 12:00, the
    // loop wakes at 12:05 for the re-test; if that lasts until 13:10, the purge due at 13:00 is
    // ten minutes late and runs at once.
    if (SleepFor(ctx, std::max(wake - absl::Now(), absl::ZeroDuration()))) break;
    const absl::Time now = absl::Now();
    if (now >= next_purge) {
      try {
        int64_t removed = store::PurgeExpiredSessions(*store_);
        if (removed > 0) log_.Info("expired sessions removed", {slog::Int("count", removed)});
      } catch (const std::exception& e) {
        // A background sweep must not end the loop; the next hour tries again.
        log_.Warn("expired sessions not removed", {slog::Err("err", e)});
      }
      // Set outside the try, so a failed purge also waits the full hour and is not retried in a
      // tight loop.
      next_purge = now + kSessionPurgeEvery;
    }
    if (now >= next_retest) {
      RetestSources(ctx.WithJob("retest"));
      // Reads the clock again, because the round runs on this thread and may take long; the 24
      // hours count from its end.
      next_retest = absl::Now() + kRetestEvery;
    }
  }
  // The tasks end with the same context; joining them here keeps them from outliving
  // the object's parts.
}

void App::RetestSources(const Context& ctx) {
  std::vector<store::Source> all;
  try {
    all = store::Sources(*store_);
  } catch (const std::exception& e) {
    // A background round must not end the loop; the next round reads the list again.
    log_.Warn("scheduled re-test skipped: the sources cannot be read", {slog::Err("err", e)});
    return;
  }
  for (const store::Source& source : all) {
    // Checked between sources, so a cancelled round starts no further test.
    if (ctx.Canceled()) return;
    // Disabled sources and those still marked "not_tested" are left out; the round repeats earlier
    // tests and does not make first ones.
    if (!source.enabled || source.status == "not_tested") continue;
    try {
      sources_->Test(ctx, source.id, "system", "");
    } catch (const std::exception& e) {
      // One source failing its re-test must not keep the others from theirs.
      log_.Warn("scheduled re-test failed",
                {slog::String("source", source.name), slog::Err("err", e)});
    }
  }
}

}  // namespace ks::app
