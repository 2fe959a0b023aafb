// The first installing steps: stopping the application (or making sure it is stopped), waiting
// until its data folder is free, backing the data folder up, and the run's log entries.
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "backup/stopped.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "upgrade/run.h"

namespace ks::upgrade {

void RunState::Stop() {
  if (!svc) {
    Step(3, StrCat("Checking ", Product(),
                   " is stopped (no service is installed: it is run by hand here)"));
    if (opt.sys->InUse(cfg)) {
      Errorf<FailedPrecondition>(
          "%s is running on %s (or answering at %s): stop it first (Ctrl+C where it runs), then "
          "run the upgrade again. Nothing was changed",
          Product(), cfg.data_dir, cfg.listen);
    }
    Say("   Not running.");
    stopped = true;
    return;
  }
  Step(3, absl::StrFormat("Stopping the %s service", svc->name));
  Tell("stopping");
  try {
    opt.sys->StopService();
  } catch (const std::exception& e) {  // whatever the service manager says, nothing changed
    FailWith(absl::StrFormat("could not stop the %s service: %s. Nothing was changed", svc->name,
                             e.what()),
             std::current_exception());
  }
  stopped = true;
  try {
    WaitFree();
  } catch (const Timeout& e) {
    GiveUp("it did not stop", e);
  }
  Say("   Stopped.");
}

void RunState::WaitFree() {
  const absl::Time began = absl::Now();
  while (opt.sys->InUse(cfg)) {
    if (absl::Now() - began >= opt.stop_wait) {
      Errorf<Timeout>("%s still runs on %s after %s", Product(), cfg.data_dir,
                      SpanText(opt.stop_wait));
    }
    std::this_thread::sleep_for(absl::ToChronoMilliseconds(opt.poll));
  }
}

void RunState::BackUp() {
  Step(4, "Backing up the data folder");
  Tell("backing_up");
  const std::string app_db = (std::filesystem::path(cfg.data_dir) / "app.db").string();
  struct stat st {};
  if (::stat(app_db.c_str(), &st) != 0) {
    // Only a missing file means there is no data yet; any other failure may hide data that
    // would then go unprotected into the upgrade.
    if (errno != ENOENT) Errorf<IoError>("cannot look at %s: %s", app_db, std::strerror(errno));
    Say("   No data yet (%s has no %s): nothing to back up.", cfg.data_dir, "app.db");
    return;
  }
  const backup::Info taken =
      backup::BackUpStopped(ctx, cfg, opt.version, "upgrade", StrCat("before-upgrade-", new_ver));
  backup = taken.path;
  Say("   %s", backup);
  Log("upgrade started", {{"from", opt.version},
                          {"to", new_ver},
                          {"backup", backup},
                          {"program", opt.program},
                          {"package", SignatureWord()}});
}

void RunState::Log(std::string_view message,
                   std::initializer_list<std::pair<std::string_view, std::string>> attributes) {
  UniqueFd fd;
  try {
    fd = OpenInLogDir(AppLog(), O_WRONLY | O_APPEND);
  } catch (const KindError&) {
    return;  // no log to add to: the run's own lines still tell what happened
  }
  nlohmann::ordered_json entry;
  entry["time"] = absl::FormatTime("%Y-%m-%dT%H:%M:%E*S%Ez", absl::Now(), absl::LocalTimeZone());
  entry["level"] = "INFO";
  entry["msg"] = message;
  for (const auto& [key, value] : attributes) entry[std::string(key)] = value;
  entry["action"] = "upgrade";
  entry["component"] = "upgrade";
  const std::string line =
      entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // One write in append mode keeps the line whole beside the application's own lines.
  if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    Say("   Note: could not add %s to %s: %s", Quote(message), AppLog(), std::strerror(errno));
  }
}

}  // namespace ks::upgrade
