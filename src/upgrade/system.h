// File: upgrade/system.h
//
// The computer side of an upgrade: every act of an upgrade run that reaches outside its own
// files (the service manager, starting a program, asking the application whether it answers)
// goes through `System`, so the same run serves the console command, which passes `OsSystem`,
// and the Manager, which stops and starts the application through its own supervisor. The
// free functions here are the careful pieces the rest of the upgrade code shares: the address
// at which this computer reaches the application, its health check, the version it logged at
// its start, and the one way any file of the log folder is opened.
//
// Thread safety: a System is used by one upgrade run at a time; `Running` is safe to stop from
// the run's task while its own waiting task finishes.
#pragma once

#include <absl/time/time.h>

#include <memory>
#include <optional>
#include <string>

#include "base/context.h"
#include "base/files.h"
#include "service/service.h"
#include "settings/settings.h"

namespace ks::upgrade {

// A program started once to check it.
class Running {
 public:
  virtual ~Running() = default;
  // Whether the process has ended and its output file is closed; once true, stays true.
  virtual bool Exited() const = 0;
  // Ends the process if it still runs and waits for it. A process that was killed or ended
  // with a non-zero status has stopped as asked: no error. Throws when it did not stop.
  virtual void Stop() = 0;
};

class System {
 public:
  virtual ~System() = default;

  // Whether this process may stop and start the service.
  virtual bool Admin() = 0;
  // The version the application logged at a start at or after `since`, once it answers as
  // healthy at the settings' address. Throws with the reason otherwise.
  virtual std::string Check(const Context& ctx, const settings::Settings& cfg,
                            absl::Time since) = 0;
  // Whether the application runs over the settings' data folder or answers at its address.
  // Never throws: a failure counts as "not in use".
  virtual bool InUse(const settings::Settings& cfg) = 0;
  // The installed service of the server edition, or nullopt when none is installed.
  virtual std::optional<service::Installed> Service() = 0;
  // Starts `program` once in server mode, its output going to `output_file`.
  virtual std::unique_ptr<Running> StartProgram(const std::string& program,
                                                const std::string& settings_file,
                                                const std::string& output_file,
                                                const std::string& data_dir) = 0;
  virtual void StartService() = 0;
  // Stops the service and waits until it has stopped.
  virtual void StopService() = 0;
  // Everything `program version` printed, unchanged.
  virtual std::string Version(const Context& ctx, const std::string& program) = 0;
  // The reason the application has already failed to start, when this system can tell; the
  // run then stops waiting for it. The console's system cannot tell.
  virtual std::optional<std::string> StartFailed() { return std::nullopt; }
};

// The real computer side: the installed service through `services` (which must outlive it),
// processes started here, and the application's health endpoint and log.
std::unique_ptr<System> NewOsSystem(service::ServiceManager& services);

// "http://127.0.0.1:8930": where this computer reaches the application of `cfg` (a wildcard
// host becomes loopback; https when a certificate is set). No path, no closing slash.
std::string BaseUrl(const settings::Settings& cfg);

// Nothing when the application answers GET /api/health with 200 and {"ok": true}. Throws
// Unavailable "it does not answer at <listen>" or "... answers at ..., but not as a healthy
// ... (HTTP n)". The context is the only time limit; an https peer must pass the loopback
// certificate check, else it counts as not answering.
void Healthy(const Context& ctx, const settings::Settings& cfg);

// The version of the last "listening" line at or after `since` in the application log at
// `path`; nullopt when there is none or the log cannot be opened.
std::optional<std::string> StartedVersion(const std::string& path, absl::Time since);

// Opens the file `path` inside the log folder with open(2) `flags`, never through a link: the
// folder must be a plain folder (created owner-only when `flags` create the file and it is
// missing), must stay the same folder while it is opened, and the file's name may not lead
// out of it. Throws FailedPrecondition for a folder that is a link or changed, IoError else.
UniqueFd OpenInLogDir(const std::string& path, int flags);

}  // namespace ks::upgrade
