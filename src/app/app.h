// File: app/app.h
//
// `App` is the application object: the one value through which request handlers and
// background jobs reach the application's state. `Open` builds it in a fixed order (data
// folder, reader temp folder, vault-key check, vault, app.db, files engine, result area,
// sign-in state, first administrator, region, activity recorder) and closes what it opened when
// a later step fails; `Run` runs the background work until its context ends; `Close` (also run
// by the destructor) releases everything in reverse order.
//
// While open, the object's activity recorder is the process-wide observer of model calls, so
// one process holds one open App at a time (the desktop closes one before opening the next).
//
// The object owns the store, the files engine, the result area, the activity recorder and the
// sign-in state from
// Open to Close; the settings and the logger belong to the caller and must outlive it. Later areas
// plug in without editing this header: background jobs through AddJob, tested-source hooks through
// OnTested, and long-lived services of their own through SetService / Service.
//
// Thread-safe: every method may be called from any task. AddJob is meant for the time
// between Open and Run; a job added after Run began is never started.
//
// Example:
//   auto app = ks::app::App::Open({.settings = &cfg, .log = log, .version = "3.0.0"});
//   app->AddJob([](const ks::Context& ctx) { NightlyCheck(ctx); });
//   std::jthread background([&](std::stop_token stop) { app->Run(ks::Context(stop)); });
#pragma once

#include <absl/time/time.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "app/brief_scheduler.h"
#include "auth/first_admin.h"
#include "base/context.h"
#include "base/errors.h"
#include "logging/slog/slog.h"
#include "settings/settings.h"

namespace ks::vault {
class Vault;
}
namespace ks::store {
class Store;
struct Source;
}  // namespace ks::store
namespace ks::auth {
class SignInCodes;
class TabKeys;
class MfaSteps;
class Throttle;
}  // namespace ks::auth
namespace ks::resultarea {
class Area;
}
namespace ks::files::engine {
class Engine;
}
namespace ks::activity {
class Recorder;
}
namespace ks::llm {
class Provider;
}

namespace ks::app {

class ModelSelection;
class RateLimiter;
class SourceCache;

// What Open takes.
struct Options {
  const settings::Settings* settings = nullptr;  // required; must outlive the App
  slog::Logger log = {};                         // the default logger drops every entry
  bool desktop = false;                          // open as the desktop edition
  std::string version = {};                      // the program's version
  bool detect_region = false;                    // choose a region when none is stored
};

// The refusal to open a database that holds sealed secrets without its key file.
class VaultKeyMissing : public FailedPrecondition {
 public:
  using FailedPrecondition::FailedPrecondition;
};

// Whether a data folder may be opened: no error when the key file exists, the database does
// not, the database holds no sealed secret, or a new key is allowed (KS_ALLOW_NEW_VAULT_KEY=1).
// Otherwise throws VaultKeyMissing naming the count and the variable.
void CheckVaultKey(bool key_exists, bool db_exists, int64_t sealed_secrets, bool new_key_allowed);

// Whether KS_ALLOW_NEW_VAULT_KEY is "1": the operator's word that a missing key may be made
// anew although values sealed with the old one become unreadable.
bool NewVaultKeyAllowed();

class App {
 public:
  using Job = std::function<void(const Context&)>;
  // Called after every passing source test with the stored source and whether its tables
  // changed since the test before.
  using TestedHook = std::function<void(const Context&, const store::Source&, bool changed)>;

  // Opens the application in the data folder of `options.settings`. Throws the first
  // failure, wrapped with its step ("data folder ...: ", "files engine: ", ...); nothing
  // the failed Open had opened stays open, though folders and files it created stay.
  static std::unique_ptr<App> Open(const Options& options);

  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // Releases everything the object owns, in reverse order of opening. Never fails; a second
  // call does nothing. REQUIRES: Run has returned.
  void Close();

  // Runs the background work (the activity record's retention, the result-area sweep, the
  // registered jobs, one check of the model, the hourly session purge and the daily re-test
  // of sources) until `ctx` is cancelled. Model calls made under it are recorded.
  void Run(const Context& ctx);

  // Tests again every switched-on source that has been tested before (status other than
  // "not_tested"), as the system; a failing test is logged and the others go on. Run does
  // this 5 minutes after it starts and then every 24 hours.
  void RetestSources(const Context& ctx);

  void AddJob(Job job);
  void OnTested(TestedHook hook);
  // The hooks registered so far, in registration order (a copy).
  std::vector<TestedHook> TestedHooks() const;

  absl::Duration Uptime() const { return absl::Now() - start_; }

  // The upload size limit in bytes; SetMaxUpload takes effect for every later upload.
  int64_t MaxUpload() const { return max_upload_.load(); }
  void SetMaxUpload(int64_t bytes) { max_upload_.store(bytes); }

  const settings::Settings& settings() const { return cfg_; }
  const slog::Logger& log() const { return log_; }
  bool desktop() const { return desktop_; }
  const std::string& version() const { return version_; }
  store::Store& store() const { return *store_; }
  resultarea::Area& results() const { return *results_; }
  // The loaded-files engine over the folder "files"; the files data-source kind uses it.
  ks::files::engine::Engine& files() const { return *files_; }
  SourceCache& sources() const { return *sources_; }
  ModelSelection& models() const { return *models_; }
  // A new chat client for the configured model; see ModelSelection::Model.
  std::unique_ptr<llm::Provider> Model(const Context& ctx) const;
  activity::Recorder& activity() const { return *activity_; }
  auth::SignInCodes& sign_in() const { return *sign_in_; }
  auth::TabKeys& tab_keys() const { return *tab_keys_; }
  auth::MfaSteps& mfa_steps() const { return *mfa_steps_; }
  auth::Throttle& throttle() const { return *throttle_; }
  RateLimiter& rate() const { return *rate_; }
  // Requests to refresh a source's brief after a change to its figures.
  BriefScheduler& briefs() const { return *briefs_; }
  const auth::FirstAdmin& first_admin() const { return first_admin_; }

  // A long-lived service of a later area, kept by type until Close (which releases the
  // services in reverse order of registration, before the store). Replaces an earlier one
  // of the same type.
  template <class T>
  void SetService(std::shared_ptr<T> service) {
    std::lock_guard lock(mu_);
    for (Registered& registered : services_) {
      if (registered.type == std::type_index(typeid(T))) {
        registered.service = std::move(service);
        return;
      }
    }
    services_.push_back({std::type_index(typeid(T)), std::move(service)});
  }
  // The service of type T, or null when none was set.
  template <class T>
  std::shared_ptr<T> Service() const {
    std::lock_guard lock(mu_);
    for (const Registered& registered : services_) {
      if (registered.type == std::type_index(typeid(T))) {
        return std::static_pointer_cast<T>(registered.service);
      }
    }
    return nullptr;
  }

 private:
  struct Registered {
    std::type_index type;
    std::shared_ptr<void> service;
  };

  explicit App(const Options& options);

  const settings::Settings& cfg_;
  const slog::Logger log_;
  const bool desktop_;
  const std::string version_;
  const absl::Time start_;
  std::atomic<int64_t> max_upload_{0};

  std::unique_ptr<vault::Vault> vault_;
  std::unique_ptr<store::Store> store_;
  std::shared_ptr<ks::files::engine::Engine> files_;
  std::unique_ptr<resultarea::Area> results_;
  std::unique_ptr<SourceCache> sources_;
  std::unique_ptr<ModelSelection> models_;
  std::unique_ptr<auth::SignInCodes> sign_in_;
  std::unique_ptr<auth::TabKeys> tab_keys_;
  std::unique_ptr<auth::MfaSteps> mfa_steps_;
  std::unique_ptr<auth::Throttle> throttle_;
  std::unique_ptr<RateLimiter> rate_;
  std::unique_ptr<BriefScheduler> briefs_;
  std::unique_ptr<activity::Recorder> activity_;
  auth::FirstAdmin first_admin_;

  mutable std::mutex mu_;
  std::vector<Job> jobs_;             // guarded by mu_
  std::vector<TestedHook> tested_;    // guarded by mu_
  std::vector<Registered> services_;  // guarded by mu_
  bool closed_ = false;               // guarded by mu_
};

}  // namespace ks::app
