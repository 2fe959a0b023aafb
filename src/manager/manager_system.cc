// Driving the application for the Manager's long operations, and the upgrade run's computer
// side through the Supervisor.
#include "manager/manager_system.h"

#include <absl/strings/str_format.h>

#include <thread>

#include "backup/restore.h"
#include "brand/brand.h"
#include "upgrade/process.h"

namespace ks::manager {
namespace {

constexpr absl::Duration kPoll = absl::Milliseconds(100);
// Added to the stop time-out, so that the Supervisor can use all of its own time before the wait
// gives up.
constexpr absl::Duration kStopAllowance = absl::Seconds(15);
constexpr absl::Duration kDefaultStopTimeout = absl::Seconds(150);
constexpr absl::Duration kCheckLimit = absl::Seconds(8);

void Sleep(absl::Duration d) { std::this_thread::sleep_for(absl::ToChronoMilliseconds(d)); }

}  // namespace

// Stop is requested once and the state is then polled, so the call blocks its thread, and several
// callers may wait for the same stop.
void StopApp(Manager& m) {
  try {
    m.supervisor().Stop();
  } catch (const AppBusy&) {  // already stopping: the wait below covers it
  }
  // Zero or a negative value means "not set". The default then gives a wait of 150 + 15 = 165
  // seconds.
  const absl::Duration timeout = m.options().tuning.stop_timeout > absl::ZeroDuration()
                                     ? m.options().tuning.stop_timeout
                                     : kDefaultStopTimeout;
  const absl::Time until = absl::Now() + timeout + kStopAllowance;
  while (true) {
    const std::string state = m.supervisor().Status().state;
    // Tested before the clock, so a stop seen on the last poll still counts as success.
    if (state == kStopped || state == kCrashLoop) return;
    if (absl::Now() > until) {
      Errorf<Unavailable>("%s did not stop", brand::Current().product);
    }
    Sleep(kPoll);
  }
}

void WaitRunning(Manager& m, absl::Duration limit) {
  const absl::Time until = absl::Now() + limit;
  while (true) {
    // One snapshot serves the whole round, so the state and the message in the error belong
    // together. The state is looked at before the clock, so even a limit of zero succeeds if the
    // application already runs.
    const Status st = m.supervisor().Status();
    if (st.state == kRunning) return;
    // A crash loop ends the wait at once. A stopped application does not: it is polled until the
    // limit, since a start may still be under way.
    if (st.state == kCrashLoop || absl::Now() > until) {
      Errorf<Unavailable>("%s does not answer: %s", brand::Current().product,
                          st.message.empty() ? st.state : st.message);
    }
    Sleep(kPoll);
  }
}

// Success is the version string that the application reports about itself; "not yet" is told by
// throwing. The settings and the time passed in are not used.
std::string ManagerSystem::Check(const Context& ctx, const settings::Settings&, absl::Time) {
  const std::string state = m_.supervisor().Status().state;
  if (state != kRunning) throw Unavailable(absl::StrFormat("it is not answering yet (%s)", state));
  absl::Duration limit = kCheckLimit;
  if (ctx.deadline() != absl::InfiniteFuture()) {
    // The call gets the shorter of 8 seconds and what is left of the context: with 3 seconds left
    // the limit is 3 seconds.
    limit = std::min(limit, ctx.deadline() - absl::Now());
  }
  std::optional<nlohmann::json> got =
      m_.ToApp(ctx, {.method = "GET", .path = "/api/internal/status", .limit = limit});
  // The shape is checked in full before the read below, so an unexpected answer gives this message
  // and not a JSON type error.
  if (!got || !got->is_object() || !got->contains("version") || !(*got)["version"].is_string()) {
    throw Unavailable("its status gives no version");
  }
  return (*got)["version"].get<std::string>();
}

bool ManagerSystem::InUse(const settings::Settings& cfg) {
  const std::string state = m_.supervisor().Status().state;
  // In any other state, such as starting or stopping, the application counts as using its data,
  // and the folder is not examined. Only when it is down does the lock decide, which can also be
  // held by another process.
  if (state != kStopped && state != kCrashLoop) return true;
  try {
    return backup::InUse(cfg.data_dir);
  } catch (const std::exception& e) {  // only a lock counts; any other failure is "not in use"
    return backup::IsLock(e);
  }
}

// Describes the Manager as if it were a service manager, so that the upgrade run stops and starts
// the application through StopService and StartService.
std::optional<service::Installed> ManagerSystem::Service() {
  service::Installed svc;
  svc.manager = "the Manager";
  svc.name = brand::Current().product;
  svc.program = m_.options().program;
  svc.config = m_.options().config_file;
  svc.command = "serve";
  svc.needs_admin = false;
  return svc;
}

std::unique_ptr<upgrade::Running> ManagerSystem::StartProgram(const std::string&,
                                                              const std::string&,
                                                              const std::string&,
                                                              const std::string&) {
  throw FailedPrecondition("the Manager runs the app itself");
}

// Returns without waiting for the application to answer; Check and StartFailed tell how the start
// went.
void ManagerSystem::StartService() { m_.supervisor().Start(); }

std::string ManagerSystem::Version(const Context& ctx, const std::string& program) {
  return upgrade::RunCollecting(ctx, {program, "version"});
}

std::optional<std::string> ManagerSystem::StartFailed() {
  const Status st = m_.supervisor().Status();
  // One fast failure is tolerated, as the next attempt may succeed. With a count of 2, or in a
  // crash loop at any count, the start is reported as failed.
  if (st.state != kCrashLoop && st.fast_failures <= 1) return std::nullopt;
  return st.message.empty() ? "it stopped by itself" : st.message;
}

}  // namespace ks::manager
