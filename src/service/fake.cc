/*
 * Plays an installed service as a state word plus a clock that its own waits move forward. A start
 * only sets the time from which the service runs, and CurrentState turns that into running when
 * someone next looks. Install and Uninstall go through Start and Stop, so those steps show up in
 * the recorded calls as well.
 */
#include "service/fake.h"

#include "base/strings.h"
#include "brand/brand.h"

namespace ks::service {
namespace {

constexpr int kStartPendingLooks = 120;  // half a second apart: one minute
constexpr int kStopLooks = 180;          // a second apart: three minutes

}  // namespace

std::string FakeServices::CurrentState() {
  if (state_ == "starting" && clock_.Now() >= running_from_) state_ = "running";
  return state_;
}

std::optional<Installed> FakeServices::Find() {
  if (!installed_) return std::nullopt;
  Installed out{.manager = "systemd",
                .name = brand::Current().service.systemd_unit,
                .logs = "journalctl -u " + brand::Current().service.systemd_unit};
  ReadCommandWords(command_, out);
  return out;
}

void FakeServices::Install(const InstallOptions& given) {
  InstallOptions options = given;
  PrepareEnvFile(options, 0600);
  command_ = {options.program, "manage", "-config", options.config};
  // Over an existing running service the calls read update, stop, start; a first install reads
  // install, start.
  if (installed_) {
    calls_.push_back("update");
    if (CurrentState() != "stopped") Stop();
    Start();
    return;
  }
  MakeDataFolder(options.data_dir);
  installed_ = true;
  calls_.push_back("install");
  Start();
}

void FakeServices::Uninstall() {
  if (!installed_)
    throw NotFound(StrCat("the ", brand::Current().service.name, " service is not installed"));
  if (CurrentState() != "stopped") Stop();
  installed_ = false;
  calls_.push_back("uninstall");
}

void FakeServices::Start() {
  if (!installed_)
    throw NotFound(StrCat("the ", brand::Current().service.name, " service is not installed"));
  // CurrentState goes first because it may turn starting into running; both are refused.
  if (CurrentState() == "running" || state_ == "starting")
    throw IoError("the service is already running");
  calls_.push_back("start");
  state_ = "starting";
  // With no pending time this equals now, and the next look already reports running.
  running_from_ = clock_.Now() + start_pending_;
}

void FakeServices::Stop() {
  if (!installed_)
    throw NotFound(StrCat("the ", brand::Current().service.name, " service is not installed"));
  // Gives a pending start up to 120 looks of 500 ms. A start pending for 10 seconds ends after 20
  // looks; one pending beyond a minute is stopped while still starting.
  for (int look = 0; look < kStartPendingLooks && CurrentState() == "starting"; ++look) {
    Sleep(absl::Milliseconds(500));
  }
  calls_.push_back("stop");
  const std::string state = CurrentState();
  if (state != "stopped" && state != "stopping") state_ = "stopping";
  // One pass, a second on the clock, is enough to reach stopped; an already stopped service skips
  // the loop.
  for (int look = 0; look < kStopLooks && state_ != "stopped"; ++look) {
    Sleep(absl::Seconds(1));
    state_ = "stopped";
  }
}

std::string FakeServices::Status() {
  if (!installed_) return "not installed";
  const std::string state = CurrentState();
  for (const char* known : {"stopped", "starting", "stopping", "running"}) {
    if (state == known) return state;
  }
  // A state such as paused has no known word and gives an empty string.
  return "";
}

void FakeServices::StartAgainAfterExit(const std::string& program) {
  calls_.push_back("restart-helper " + program);
}

void FakeServices::RestartHelper(std::FILE* out) {
  std::fputs("restart-helper: waiting\n", out);
  calls_.push_back("helper");
  if (CurrentState() == "stopped") Start();
}

}  // namespace ks::service
