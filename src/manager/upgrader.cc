// The upgrade page's routes, the scheduler, and the notice and drain calls to the application.
#include "manager/upgrader.h"

#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "api/reply.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "manager/store.h"
#include "manager/upgrade_runs_internal.h"
#include "manager/upload.h"
#include "release/key.h"
#include "store/random.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

// Serves the upgrade page's requests, starts a scheduled upgrade when its time comes, and keeps
// the application informed. The handlers change the staged package under the upgrade lock, and
// RunScheduler looks at it there on each wake-up. The busy slot is claimed under that same lock,
// so a handler that finds it free can finish its change before an upgrade can start. Calls to the
// application are made after the lock is released, and their failures are logged without stopping
// the caller.
constexpr absl::Duration kNoticeLimit = absl::Seconds(8);
constexpr int64_t kDrainSeconds = 30;
// Added to the drain time, this makes the request wait up to 45 s, so an application that uses its
// full 30 s can still report what is left.
constexpr absl::Duration kDrainAllowance = absl::Seconds(15);
constexpr absl::Duration kTick = absl::Seconds(1);
constexpr absl::Duration kTellEvery = absl::Seconds(30);
constexpr absl::Duration kMissedAfter = absl::Minutes(15);
constexpr absl::Duration kAheadAtMost = absl::Hours(48);
constexpr absl::Duration kPastCountsAsNow = absl::Seconds(60);
constexpr int64_t kHistoryRows = 50;

bool AppRunning(Manager& m) { return m.supervisor().Status().state == kRunning; }

void PostNotice(Manager& m, const Context& ctx, const nlohmann::json& notice,
                std::string_view warning) {
  try {
    m.ToApp(ctx, {.method = "POST",
                  .path = "/api/internal/notice",
                  .body = nlohmann::json{{"notice", notice}},
                  .limit = kNoticeLimit});
  } catch (const std::exception& e) {  // telling is best effort; the caller goes on
    m.log().Warn(std::string(warning), {slog::String("err", e.what())});
  }
}

nlohmann::json Notice(std::string_view kind, absl::Time at, std::string_view version,
                      bool draining) {
  nlohmann::json n = {{"kind", kind}, {"at", JsonTime(at)}};
  if (!version.empty()) n["version"] = version;
  n["draining"] = draining;
  return n;
}

std::string ProgramFolder(const Manager& m) {
  return fs::path(m.options().program).parent_path().string();
}

// One scheduler wake-up under the upgrade lock: the waiting package to start, or none.
std::optional<Staged> DueLocked(Manager& m, const Upgrades::Lock& lock) {
  std::optional<Staged>& staged = m.upgrades().staged(lock);
  const absl::Time now = absl::Now();
  if (!staged || !staged->scheduled_at || *staged->scheduled_at > now) return std::nullopt;
  // A slot held by other work leaves the schedule in place, and the next wake-up tries again. On
  // success the slot stays claimed past this function, and RunUpgrade frees it.
  if (!m.busy().Begin("upgrade")) return std::nullopt;
  // With an upgrade set for 19:00, a first look at 19:10 still starts it, while one at 19:20
  // records it as missed. This way out must free the slot, as no run will follow.
  if (now - *staged->scheduled_at > kMissedAfter) {
    m.busy().End();
    m.log().Warn("a scheduled upgrade's time passed while the Manager was not running; not started",
                 {slog::String("at", JsonTime(*staged->scheduled_at))});
    AuditRun(m, staged->scheduled_by, "upgrade.missed", staged->name,
             {{"to", staged->to}, {"at", JsonTime(*staged->scheduled_at)}});
    // Only the time is cleared; the package stays and can be scheduled again.
    staged->scheduled_at.reset();
    m.upgrades().SaveStagedLocked(lock);
    return std::nullopt;
  }
  return staged;
}

}  // namespace

void TellApp(Manager& m, const Context& ctx, const std::optional<Staged>& staged) {
  if (!AppRunning(m)) return;
  nlohmann::json notice = nullptr;
  // A package without a time, or no package, sends a null notice, which is how callers withdraw an
  // earlier one.
  if (staged && staged->scheduled_at) {
    notice = Notice("upgrade", *staged->scheduled_at, staged->to, false);
  }
  PostNotice(m, ctx, notice, "could not tell the app about the upgrade");
}

void Drain(Manager& m, const Context& ctx, std::string_view kind, std::string_view version) {
  if (!AppRunning(m)) return;
  PostNotice(m, ctx, Notice(kind, absl::Now(), version, true), "could not tell the app");
  try {
    std::optional<nlohmann::json> got =
        m.ToApp(ctx, {.method = "POST",
                      .path = "/api/internal/drain",
                      .body = nlohmann::json{{"on", true}, {"seconds", kDrainSeconds}},
                      .limit = absl::Seconds(kDrainSeconds) + kDrainAllowance});
    // An answer without the count is taken as zero. A count of the wrong type throws and ends in
    // the catch below.
    const int64_t in_flight =
        got && got->is_object() ? got->value("in_flight", int64_t{0}) : int64_t{0};
    if (in_flight >= 1) {
      m.log().Warn("questions still running after the drain; the app is stopped gracefully anyway",
                   {slog::Int("in_flight", in_flight)});
    }
  } catch (const std::exception& e) {  // draining is best effort; the stop follows anyway
    m.log().Warn("could not drain the app", {slog::String("err", e.what())});
  }
}

void RunScheduler(Manager& m, std::stop_token stop) {
  // The infinite past makes the first pass with a waiting upgrade tell the application at once.
  absl::Time told = absl::InfinitePast();
  while (!stop.stop_requested()) {
    // Copies leave the locked block so that the lock is not held during the call to the
    // application.
    std::optional<Staged> due, waiting;
    {
      Upgrades::Lock lock = m.upgrades().Take();
      due = DueLocked(m, lock);
      const std::optional<Staged>& staged = m.upgrades().staged(lock);
      if (!due && staged && staged->scheduled_at) waiting = staged;
    }
    if (due) {
      // The package is captured by value because `due` ends with this pass. The run follows the
      // scheduler's stop token, not the one the task is handed.
      m.upgrades().StartTask(
          [&m, staged = *due, stop](std::stop_token) { RunUpgrade(m, Context(stop), staged); });
    } else if (waiting && absl::Now() - told >= kTellEvery) {
      TellApp(m, Context(stop), waiting);
      told = absl::Now();
    }
    m.upgrades().WaitKick(stop, kTick);
  }
}

// Creating and removing a real file also catches what permission bits do not show, such as a
// read-only file system. Throws IoError with the system's reason.
void WritableDir(const std::string& folder) {
  const std::string probe =
      (fs::path(folder) / StrCat(".manager-check-", store::HexLower(store::RandomBytes(6))))
          .string();
  // O_EXCL makes the open fail if the name exists, so the probe cannot touch a file already there.
  // The name ends in 12 random hex digits, which keeps probes running at the same time apart.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) Errorf<IoError>("open %s: %s", probe, std::strerror(errno));
  ::close(fd);
  // A failed removal counts as not writable too, and can leave the probe file behind.
  if (::unlink(probe.c_str()) != 0) Errorf<IoError>("remove %s: %s", probe, std::strerror(errno));
}

std::string NotWritable(std::string_view program, std::string_view error) {
  // For a program "/opt/x/app" the sentence names the folder "/opt/x" and the command "app service
  // install".
  const fs::path path(program);
  return absl::StrFormat(
      "the Manager cannot write in %s (%s), so it cannot replace the program. Run \"%s service "
      "install\" again as root/Administrator (the settings and data are kept), or upgrade from "
      "the command line",
      path.parent_path().string(), error, path.filename().string());
}

void UpgradeStatus(Console& c, api::Call& call, const Account&) {
  Manager& m = c.manager();
  nlohmann::ordered_json view;
  view["version"] = m.options().version;
  // Without a key that parses, can_verify is false and the fingerprint is left out.
  const std::optional<release::PublicKey> key = release::ParsePublicKey(m.options().release_key);
  view["can_verify"] = key.has_value();
  if (key) view["release_key"] = release::Fingerprint(*key);
  view["max_bytes"] = kMaxPackageBytes;
  {
    // One lock covers both, so the page does not pair a package with a run from another moment.
    // Each shows as null when there is none.
    Upgrades::Lock lock = m.upgrades().Take();
    const auto& staged = m.upgrades().staged(lock);
    const auto& run = m.upgrades().run(lock);
    view["staged"] = staged ? staged->ToJson() : nlohmann::ordered_json();
    view["run"] = run ? run->ToJson() : nlohmann::ordered_json();
  }
  if (std::string busy = m.busy().Now(); !busy.empty()) view["busy"] = busy;
  view["previous"] = PreviousView(m, call.context);
  bool writable = true;
  try {
    // Each status request makes and removes a probe file. Only an IoError means "not writable";
    // other exceptions leave the handler.
    WritableDir(ProgramFolder(m));
  } catch (const IoError&) {
    writable = false;
  }
  view["writable"] = writable;
  view["program"] = m.options().program;
  nlohmann::ordered_json history = nlohmann::ordered_json::array();
  for (const AuditEntry& e : c.store().AuditRows("", "upgrade.", kHistoryRows)) {
    history.push_back(e.ToJson());
  }
  view["history"] = std::move(history);
  view["now"] = JsonTime(absl::Now());
  api::WriteJson(call, 200, view);
}

void DeletePackage(Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  Staged gone;
  {
    Upgrades::Lock lock = m.upgrades().Take();
    // Checked under the lock because the scheduler claims the slot under it too: no upgrade can
    // begin between this check and the drop. Work of another kind does not block the deletion.
    if (m.busy().Now() == "upgrade") return c.WriteError(call, Fail("KS3-5009"));
    std::optional<Staged>& staged = m.upgrades().staged(lock);
    if (!staged) return c.WriteError(call, Fail("KS3-5004", "no package is waiting"));
    // Copied before the drop, since the notice and the audit row below still need its name and
    // time.
    gone = *staged;
    m.upgrades().DropStagedLocked(lock);
  }
  if (gone.scheduled_at) TellApp(m, Context(), std::nullopt);
  c.Record(call, who.username, "upgrade.delete", gone.name, {{"to", gone.to}});
  api::WriteJson(call, 200, {{"ok", true}});
}

void Schedule(Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  Staged copy;
  try {
    const nlohmann::json body = DecodeBody(call, {"at"});
    // Without a time in the body the upgrade is set for now, so the scheduler takes it on its next
    // wake-up.
    absl::Time at = absl::Now();
    const std::string text = body.is_object() ? body.value("at", "") : "";
    if (!text.empty()) {
      std::string error;
      if (!absl::ParseTime(absl::RFC3339_full, text, &at, &error)) {
        throw Fail("KS3-5002", "at is a time like 2026-10-09T19:00:00+05:30");
      }
    }
    const absl::Time now = absl::Now();
    // The 60 s of grace allow for a slow request or a clock slightly behind: 30 s ago is accepted
    // and moved up to now, 90 s ago is refused.
    if (at < now - kPastCountsAsNow || at > now + kAheadAtMost) {
      throw Fail("KS3-5002", "choose a time from now to two days ahead");
    }
    if (at < now) at = now;
    try {
      // Probing here refuses the request while someone can still act on it, instead of letting the
      // run fail later. It comes before the lock, so no disk work is done while holding it.
      WritableDir(ProgramFolder(m));
    } catch (const IoError& e) {
      throw Fail("KS3-5002", NotWritable(m.options().program, e.what()));
    }
    Upgrades::Lock lock = m.upgrades().Take();
    // Any work in progress refuses a new schedule, unlike deleting and cancelling, which look for
    // "upgrade" alone.
    if (!m.busy().Now().empty()) throw Fail("KS3-5009");
    std::optional<Staged>& staged = m.upgrades().staged(lock);
    if (!staged) throw Fail("KS3-5004", "no package is waiting: upload one first");
    // Scheduling again simply replaces the earlier time and name.
    staged->scheduled_at = at;
    staged->scheduled_by = who.username;
    m.upgrades().SaveStagedLocked(lock);
    copy = *staged;
  } catch (const std::exception& e) {  // the coded refusal, or KS3-5001 for the rest
    // The throw has already released the upgrade lock by the time the error is written.
    return c.WriteError(call, e);
  }
  c.Record(call, who.username, "upgrade.schedule", copy.name,
           {{"to", copy.to}, {"at", JsonTime(*copy.scheduled_at)}});
  TellApp(m, Context(), copy);
  // Comes after the time is stored and the lock released, so the woken scheduler finds the new
  // schedule.
  m.upgrades().Kick();
  api::WriteJson(call, 200, {{"staged", copy.ToJson()}});
}

void CancelSchedule(Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  Staged copy;
  {
    Upgrades::Lock lock = m.upgrades().Take();
    // Once the scheduler has claimed the slot the run works on its own copy of the package, so
    // clearing the time would no longer stop it.
    if (m.busy().Now() == "upgrade") {
      return c.WriteError(call, Fail("KS3-5009", "the upgrade has started"));
    }
    std::optional<Staged>& staged = m.upgrades().staged(lock);
    if (!staged || !staged->scheduled_at) {
      return c.WriteError(call, Fail("KS3-5004", "no upgrade is scheduled"));
    }
    // Time and name go together; the package itself stays and can be scheduled again.
    staged->scheduled_at.reset();
    staged->scheduled_by.clear();
    m.upgrades().SaveStagedLocked(lock);
    copy = *staged;
  }
  TellApp(m, Context(), std::nullopt);
  c.Record(call, who.username, "upgrade.cancel", copy.name, {{"to", copy.to}});
  api::WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::manager
