// File: manager/manager.h
//
// The Manager: the server edition's process that starts, watches and restarts the application
// (`serve`, through the Supervisor), talks to it over the application's own listener with a
// token made fresh at every start, and serves its own console on KS_MANAGER_LISTEN. `Run`
// builds one `Manager` record, through which every console page and background job works,
// and on the way out stops the application before its own listener and database close.
//
// Thread safety: a Manager is shared by the request handlers and the background tasks; its
// mutable fields are under `mu_`, held for copies only.
//
// Example:
//   try {
//     manager::Run(ctx, options);
//   } catch (const manager::ErrRestart&) {
//     ... start the program at options.program again
//   }
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>

#include "api/call.h"
#include "base/context.h"
#include "base/errors.h"
#include "base/files.h"
#include "llm/http_client.h"
#include "logging/logging.h"
#include "logging/slog/slog.h"
#include "manager/busy_slot.h"
#include "manager/link.h"
#include "manager/supervisor.h"
#include "manager/upgrades.h"
#include "settings/settings.h"

namespace ks::manager {

// The Manager must be started again, as the program now at Options::program.
class ErrRestart : public std::runtime_error {
 public:
  ErrRestart() : std::runtime_error("the Manager restarts as the new program") {}
};

// What Run and ResetPassword need of the Manager's account database (manager.db).
class AccountStore {
 public:
  struct FirstAccount {
    bool created = false;
    std::string password;  // the one-time password of a created account
  };
  virtual ~AccountStore() = default;
  // Makes the first account, named "manager", when there is none; its one-time password also
  // goes to `password_file`.
  virtual FirstAccount EnsureAdmin(const std::string& password_file) = 0;
  // Gives the account a new one-time password, also written to `password_file`; `by` is the
  // actor of the audit row.
  virtual std::string ResetPassword(const std::string& password_file, std::string_view by) = 0;
};
using OpenStore = std::function<std::unique_ptr<AccountStore>(const std::string& db_path)>;

class Manager;
class Certificates;

// The syslog copy of the Manager's log, as the command line wires it.
struct Forwarded {
  slog::Logger logger;    // the given logger when forwarding is off
  logging::Closer close;  // ends forwarding
  std::string error;      // why forwarding is off; empty when on or not configured
};

// A read-only tree of files: the bytes at a relative path, or nothing.
using PageTree = std::function<std::optional<std::string_view>(std::string_view name)>;

struct Options {
  settings::Settings settings;  // the Manager's own, read once
  std::string config_file;      // absolute; empty when there is none
  std::string program;          // the running program, links resolved
  std::string version;
  std::ostream* out = nullptr;  // console lines; standard output when null
  // Receives the Manager's address once it listens. Optional.
  std::function<void(const std::string&)> ready;
  Tuning tuning;
  std::string release_key;
  std::string settings_template;
  // Opens manager.db; absent: the Manager runs without accounts (no first-start message).
  OpenStore open_store;
  // Adds the syslog copy to the Manager's log; absent: no forwarding.
  std::function<Forwarded(const slog::Logger&, const settings::Settings&)> forward_syslog;
  // The Manager's web console over the record; absent: every request is answered 404.
  std::function<api::Handler(Manager&)> handler;
  // How long the check after a certificate change waits for the application; zero: 2 minutes.
  absl::Duration cert_wait = absl::ZeroDuration();
  // The console's page and its assets ("manager.html", "assets/..."); absent: page
  // addresses are answered 404.
  PageTree web;
};

// The overview's resource figures.
struct Resources {
  std::optional<double> cpu_percent;  // null while the application does not run
  int64_t memory_bytes = 0;
  int cpus = 0;
  std::string data_dir;
  int64_t data_bytes = 0;
  int64_t disk_free_bytes = 0;
  int64_t disk_total_bytes = 0;

  nlohmann::ordered_json ToJson() const;
};

class Manager {
 public:
  // REQUIRES: `options.out` is set.
  Manager(Options options, slog::Logger log);
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  const Options& options() const { return opt_; }
  const settings::Settings& cfg() const { return opt_.settings; }
  const slog::Logger& log() const { return log_; }
  bool tls() const { return tls_; }
  absl::Time started() const { return started_; }
  Supervisor& supervisor() { return *sup_; }
  const std::string& listen_addr() const { return listen_addr_; }
  // The account database opened by Run; null when the Manager runs without one.
  AccountStore* accounts() const { return accounts_; }
  // The certificate changes of this run (manager/cert_apply.h); set by Run before it listens.
  Certificates* certificates() const { return certificates_; }
  // The one long operation under way (upload, upgrade, back, remove, restore, certificate).
  BusySlot& busy() const { return busy_; }
  // The waiting package and the upgrade lock.
  Upgrades& upgrades() { return upgrades_; }

  // Asks Run to stop the application and end with ErrRestart. Any thread.
  void Restart();
  // The application's settings as read at its last start; the Manager's own before that.
  settings::Settings AppSettings() const;
  // The OS account the application runs as when not the Manager's own; empty here.
  std::string Account() const;

  // The Manager's address for people, from the listener's real "host:port".
  std::string ManagerUrl(std::string_view listener) const;
  // The figures of the application process `pid` (0: none) started at `started`.
  Resources ResourcesOf(pid_t pid, absl::Time started);

  // The link to the application (manager/link.cc).
  // Prepares one start of the application: a fresh token, its command line and environment;
  // re-reads its settings. Throws when the random source fails.
  Prepared Command();
  // Throws PortError when the application's address is taken.
  void Preflight() const;
  // One readiness probe of the application's public health route; throws while not ready.
  void Ready(const Context& ctx) const;
  // One call of an internal route (see AppCall); throws AppError for the application's coded
  // failure, ks::Unavailable for a transport failure or an uncoded one.
  std::optional<nlohmann::json> ToApp(const Context& ctx, const AppCall& call) const;
  std::string CurrentToken() const;
  // The application's base address ("http://127.0.0.1:8930"); empty when KS_LISTEN does not
  // split into host and port.
  std::string AppBase() const;

 private:
  friend void Run(const Context& ctx, Options options);
  void SetSupervisor(std::unique_ptr<Supervisor> sup) { sup_ = std::move(sup); }
  void SetListenAddr(std::string addr) { listen_addr_ = std::move(addr); }
  void SetAccounts(AccountStore* accounts) { accounts_ = accounts; }
  void SetCertificates(Certificates* certificates) { certificates_ = certificates; }
  bool Restarting() const;

  const Options opt_;
  const slog::Logger log_;
  const absl::Time started_;
  const bool tls_;
  const llm::HttpClient client_;          // 10 s overall
  const llm::HttpClient long_client_;     // bounded by each call's own limit
  std::unique_ptr<Supervisor> sup_;       // set by Run before the console is built
  std::string listen_addr_;               // set by Run once it listens
  AccountStore* accounts_ = nullptr;      // set by Run before the console is built
  Certificates* certificates_ = nullptr;  // set by Run before the console is built
  std::stop_source quit_;                 // ends the run
  mutable BusySlot busy_;
  Upgrades upgrades_{opt_.settings.ManagerDir() + "/staging"};

  struct CpuSample {
    pid_t pid = 0;
    absl::Time at;
    double used = 0;  // CPU seconds
  };
  struct DiskSample {
    absl::Time at = absl::InfinitePast();
    int64_t bytes = 0;
  };
  mutable std::mutex mu_;
  std::string token_;                          // guarded by mu_
  std::string account_;                        // guarded by mu_
  std::optional<settings::Settings> app_cfg_;  // guarded by mu_
  CpuSample cpu_;                              // guarded by mu_
  DiskSample disk_;                            // guarded by mu_
  bool restarting_ = false;                    // guarded by mu_
};

// Runs the Manager until `ctx` ends (returns), the web server fails (throws its error) or a
// restart is asked for (throws ErrRestart). Start-up failures throw before anything listens
// or the application starts.
void Run(const Context& ctx, Options options);

// The file that holds the first account's one-time password.
std::string PasswordFile(const settings::Settings& s);

struct PasswordReset {
  std::string password;
  std::string file;
};
// The work of `manage reset-password` while the Manager is not running: a new one-time
// password for the Manager's account. Throws when the Manager's folder or database cannot be
// opened, or when this build has no account store.
PasswordReset ResetPassword(const settings::Settings& s, std::string_view by,
                            const OpenStore& open_store);

// Removes what earlier upgrades left beside `program` and in the staging folder, keeping the
// staged package's folder. Never fails.
void CleanStaging(const settings::Settings& s, const std::string& program);

using ks::DiskSpace;
inline DiskSpace Space(const std::string& path) { return VolumeSpace(path); }

}  // namespace ks::manager
