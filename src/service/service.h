// File: service/service.h
//
// The server edition runs as a system service whose process runs `manage`, the Manager, which
// starts and supervises the application. This is the one service layer: finding the installed
// service and reading its command line back, installing (with the settings file and the data
// folder), updating in place, removing, starting, stopping, reporting its state, and the
// restart helper through which the Manager replaces its own program. ServiceManager has a
// systemd implementation (service/systemd.h) and a fake for tests (service/fake.h); the
// installer, the upgrader and the certificate restart all go through it.
//
// Example:
//   std::unique_ptr<ServiceManager> services = NewSystemd();
//   if (std::optional<Installed> found = services->Find()) ...
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/errors.h"

namespace ks::service {

// The installed service as read back.
struct Installed {
  std::string manager;  // "systemd"
  std::string name;     // the unit's name
  std::string program;  // the program the service runs
  std::string config;   // the settings file after the last -config / --config; empty when none
  std::string command;  // "manage" (or "serve" from an earlier version); empty when none
  bool needs_admin = true;
  std::string logs;  // where its log is read
};

struct InstallOptions {
  std::string program;   // full path of the installed executable
  std::string config;    // full path of the settings file
  std::string data_dir;  // replaced by the settings file's own KS_DATA_DIR when that is set
  std::string settings_template;  // the commented settings template, fitted to the brand
  // Called with the settings file's path once it is ready (the installer writes its address
  // settings); may throw.
  std::function<void(const std::string& settings_file, const InstallOptions&)> edit_settings;
};

// What the Manager returns when it has started the restart helper: the service stops in good
// order and the helper starts it again as the new program.
class RestartRequested : public KindError {
 public:
  RestartRequested() : KindError("the service restarts as the new program") {}
};

class ServiceManager {
 public:
  virtual ~ServiceManager() = default;

  // The installed service, or nullopt when it is not installed.
  virtual std::optional<Installed> Find() = 0;
  // Installs the service, or updates an installed one in place, and starts it.
  virtual void Install(const InstallOptions& options) = 0;
  // Stops and removes the service; "the %s service is not installed" when it is not.
  virtual void Uninstall() = 0;
  virtual void Start() = 0;
  // Stops the service and waits until it has stopped.
  virtual void Stop() = 0;
  // "not installed", "stopped", "starting", "stopping", "running", or "" for any other state.
  virtual std::string Status() = 0;
  // Starts the restart helper for `program` and waits until it says it is ready.
  virtual void StartAgainAfterExit(const std::string& program) = 0;
  // The body of `service restart-helper`: waits for the Manager's process to end, then starts
  // the service again. Writes "restart-helper: waiting" to `out` first.
  virtual void RestartHelper(std::FILE* out) = 0;
};

// The settings file beside the program: its folder joined with the brand's settings file name.
std::string DefaultEnvFile(std::string_view program);

// The text of a new settings file: the template with its first "#KS_DATA_DIR=" line (white
// space around it ignored) replaced by the setting, or the setting appended when it has none.
std::string RenderTemplate(std::string_view settings_template, std::string_view data_dir);

// Makes the settings file ready for an install: writes it from the template (folders 0755,
// the file with `mode`) when missing; adopts its KS_DATA_DIR into `options` when set and not
// empty, else appends one; then runs `edit_settings`. Throws the file system's errors.
void PrepareEnvFile(InstallOptions& options, int mode);

// Makes the service's data folder with the file system's own calls (never a shell), owner-only
// (0700); a folder that exists already is restricted the same way. Throws IoError naming the
// folder for any other failure, such as a file standing in its place.
void MakeDataFolder(const std::string& dir);

// The words of a Windows command line, by the standard rule (backslashes before a quote).
std::vector<std::string> SplitWindowsCommandLine(std::string_view line);

// Reads an installed service's command line back from its words.
void ReadCommandWords(const std::vector<std::string>& words, Installed& out);

// Which service manager runs this process: "systemd" when systemd started it; otherwise
// KS_SERVICE when it is exactly "launchd" or "systemd"; otherwise "".
std::string Manager();
// Whether systemd started this process (NOTIFY_SOCKET and INVOCATION_ID are set).
bool IsService();
// Whether this process runs as root.
bool IsAdmin();

// Runs `serve` as the service's main process: tells systemd it is ready, and on SIGTERM that it
// is stopping, ends `serve`'s context and waits for it. Returns the exit code: 0 after a stop
// request or RestartRequested, 1 when `serve` ended by itself (an error is logged to the
// journal as "<display name> stopped: <error>").
int RunService(const std::function<void(const Context&)>& serve);

}  // namespace ks::service
