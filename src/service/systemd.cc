#include "service/systemd.h"

#include <absl/strings/str_join.h>
#include <absl/time/clock.h>
#include <signal.h>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/run_command.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"

namespace ks::service {
namespace {

constexpr int kStartTries = 10;
constexpr absl::Duration kHelperWait = absl::Minutes(3);
constexpr absl::Duration kReadyWait = absl::Seconds(30);

std::string TrimmedOutput(const CommandResult& result) {
  return std::string(TrimSpace(result.output));
}

class Systemd : public ServiceManager {
 public:
  explicit Systemd(SystemdOptions options) : options_(std::move(options)) {
    const brand::Brand& b = brand::Current();
    if (options_.unit.empty()) options_.unit = b.service.systemd_unit;
    if (options_.display_name.empty()) options_.display_name = b.service.display_name;
    if (!options_.sleep) {
      options_.sleep = [](absl::Duration d) {
        std::this_thread::sleep_for(absl::ToChronoNanoseconds(d));
      };
    }
    if (!options_.now) options_.now = [] { return absl::Now(); };
  }

  std::optional<Installed> Find() override {
    std::ifstream in(UnitPath());
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return ReadUnit(text.str(), options_.unit);
  }

  void Install(const InstallOptions& given) override {
    InstallOptions options = given;
    PrepareEnvFile(options, 0600);
    const bool existed = std::filesystem::exists(UnitPath());
    if (!existed) MakeDataFolder(options.data_dir);
    try {
      WriteUnit(UnitText(options_.display_name, options.program, options.config));
      Systemctl({"daemon-reload"});
    } catch (const std::exception&) {  // names the step; the cause travels with it
      if (existed) Wrap(StrCat("updating the ", options_.unit, " service"));
      throw;
    }
    if (existed) {
      Systemctl({"restart", Unit()});
      return;
    }
    Systemctl({"enable", Unit()});
    Systemctl({"start", Unit()});
  }

  void Uninstall() override {
    RequireInstalled();
    RunCommand({"systemctl", "stop", Unit()});  // a service already stopped is fine
    Systemctl({"disable", Unit()});
    std::filesystem::remove(UnitPath());
    Systemctl({"daemon-reload"});
  }

  void Start() override {
    RequireInstalled();
    Systemctl({"start", Unit()});
  }

  void Stop() override {
    RequireInstalled();
    // systemctl waits for the stop, and cancels a start still under way.
    const CommandResult stopped = RunCommand({"systemctl", "stop", Unit()});
    if (stopped.exit_code != 0) {
      throw IoError(StrCat("stopping ", options_.unit, ": ", TrimmedOutput(stopped)));
    }
    if (State() != "stopped") {
      throw IoError(StrCat("the ", options_.unit, " service did not stop in three minutes"));
    }
  }

  std::string Status() override {
    if (!std::filesystem::exists(UnitPath())) return "not installed";
    return State();
  }

  void StartAgainAfterExit(const std::string& program) override {
    // Type=notify: systemd-run returns once the helper has said it waits, or fails when it ends
    // or does not say so in time.
    const CommandResult started =
        RunCommand({"systemd-run", StrCat("--unit=", options_.unit, "-restart-helper"), "--collect",
                    "--quiet", "--property=Type=notify", "--property=NotifyAccess=main",
                    StrCat("--property=TimeoutStartSec=", absl::ToInt64Seconds(kReadyWait)),
                    StrCat("--setenv=KS_RESTART_AFTER_PID=", ::getpid()), "--", program, "service",
                    "restart-helper"});
    if (started.exit_code != 0) {
      throw IoError(StrCat("the restart helper did not start: ", TrimmedOutput(started)));
    }
  }

  void RestartHelper(std::FILE* out) override {
    const char* text = std::getenv("KS_RESTART_AFTER_PID");
    char* end = nullptr;
    const long pid = text == nullptr ? 0 : std::strtol(text, &end, 10);
    if (text == nullptr || *text == '\0' || *end != '\0' || pid < 1) {
      throw InvalidArgument("restart-helper is started by the Manager, not by hand");
    }
    std::fputs("restart-helper: waiting\n", out);
    std::fflush(out);
    sd_notify(0, "READY=1");
    WaitForExit(static_cast<pid_t>(pid));
    try {
      StartWhenStopped();
    } catch (const std::exception& e) {  // told to the journal, then to the caller
      std::fprintf(stderr,
                   "<3>%s: could not start the service again after the Manager's restart: %s. "
                   "Start it with `systemctl start %s`.\n",
                   options_.display_name.c_str(), e.what(), options_.unit.c_str());
      throw;
    }
    std::fprintf(stderr, "<6>%s: the service was started again as the new program.\n",
                 options_.display_name.c_str());
  }

 private:
  std::string Unit() const { return options_.unit + ".service"; }
  std::string UnitPath() const { return options_.unit_dir + "/" + Unit(); }

  void RequireInstalled() {
    if (!std::filesystem::exists(UnitPath())) {
      throw NotFound(StrCat("the ", options_.unit, " service is not installed"));
    }
  }

  void Systemctl(std::vector<std::string> args) {
    args.insert(args.begin(), "systemctl");
    const CommandResult result = RunCommand(args);
    if (result.exit_code != 0) {
      throw IoError(StrCat(absl::StrJoin(args, " "), ": ", TrimmedOutput(result)));
    }
  }

  // "stopped", "starting", "stopping", "running", or "" for any other state.
  std::string State() {
    const CommandResult shown =
        RunCommand({"systemctl", "show", "-p", "ActiveState", "--value", Unit()});
    if (shown.exit_code != 0) {
      throw IoError(StrCat("reading the state of ", options_.unit, ": ", TrimmedOutput(shown)));
    }
    const std::string state = TrimmedOutput(shown);
    if (state == "inactive" || state == "failed") return "stopped";
    if (state == "activating") return "starting";
    if (state == "deactivating") return "stopping";
    if (state == "active") return "running";
    return "";
  }

  void WriteUnit(const std::string& text) {
    const std::string path = UnitPath();
    const std::string temporary = path + ".new";
    {
      std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
      out << text;
      out.flush();
      if (!out) throw IoError(StrCat("writing ", temporary, ": ", std::strerror(errno)));
    }
    ::chmod(temporary.c_str(), 0644);
    std::filesystem::rename(temporary, path);
  }

  void WaitForExit(pid_t pid) {
    const absl::Time deadline = options_.now() + kHelperWait;
    while (options_.now() < deadline && (::kill(pid, 0) == 0 || errno == EPERM)) {
      options_.sleep(absl::Milliseconds(250));
    }
  }

  void StartWhenStopped() {
    const absl::Time deadline = options_.now() + kHelperWait;
    int tries = 0;
    for (;;) {
      const std::string state = State();
      if (state == "starting" || state == "running") return;
      if (state == "stopped") {
        const CommandResult started = RunCommand({"systemctl", "start", Unit()});
        if (started.exit_code == 0) return;
        if (++tries >= kStartTries || options_.now() >= deadline) {
          throw IoError(StrCat("starting ", options_.unit, ": ", TrimmedOutput(started)));
        }
        options_.sleep(absl::Seconds(2));
        continue;
      }
      if (options_.now() >= deadline) {
        throw Timeout("the service did not stop within 3m0s");
      }
      options_.sleep(absl::Milliseconds(250));
    }
  }

  SystemdOptions options_;
};

}  // namespace

std::unique_ptr<ServiceManager> NewSystemd(SystemdOptions options) {
  return std::make_unique<Systemd>(std::move(options));
}

}  // namespace ks::service
