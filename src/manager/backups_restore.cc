// The restore route and its sequence: checks before anything stops, then stop, restore, start.
#include <absl/strings/str_format.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "api/reply.h"
#include "backup/restore.h"
#include "backup/stopped.h"
#include "backup/verify.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "manager/backups_page.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

constexpr auto kFreePoll = std::chrono::milliseconds(100);
constexpr int kFreePolls = 300;  // 30 seconds
constexpr absl::Duration kRunningWait = absl::Minutes(2);
constexpr int64_t kDrainSeconds = 30;

bool Stopped(const std::string& state) { return state == kStopped || state == kCrashLoop; }

std::string TextOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // only its text is read
    return e.what();
  }
}

// Asks a running application to let running work finish; only logged when it cannot.
void Drain(Manager& m, const Context& ctx) {
  if (m.supervisor().Status().state != kRunning) return;
  try {
    m.ToApp(ctx, {.method = "POST",
                  .path = "/api/internal/drain",
                  .body = nlohmann::json{{"on", true}, {"seconds", kDrainSeconds}},
                  .limit = absl::Seconds(kDrainSeconds + 10)});
  } catch (const std::exception& e) {  // the restore goes on; the stop ends the work anyway
    m.log().Warn("drain before restore failed", {slog::String("err", e.what())});
  }
}

// Waits until no program holds the data folder, at most 30 seconds; the restore refuses a
// folder still held after that.
void AwaitFreeFolder(Manager& m) {
  for (int poll = 0; poll < kFreePolls; ++poll) {
    if (Stopped(m.supervisor().Status().state) && !backup::InUse(m.cfg().data_dir)) return;
    std::this_thread::sleep_for(kFreePoll);
  }
}

void AwaitRunning(Manager& m) {
  const absl::Time limit = absl::Now() + kRunningWait;
  Status st = m.supervisor().Status();
  while (st.state != kRunning && st.state != kCrashLoop && absl::Now() < limit) {
    std::this_thread::sleep_for(kFreePoll);
    st = m.supervisor().Status();
  }
  if (st.state == kRunning) return;
  throw Unavailable(absl::StrFormat("%s does not answer: %s", brand::Current().product,
                                    st.message.empty() ? st.state : st.message));
}

}  // namespace

RestoreOutcome RestoreSequence(Manager& m, const Context& ctx, const backup::Info& backup,
                               const RestoreFolder& restore) {
  RestoreOutcome out;
  Drain(m, ctx);
  try {
    m.supervisor().Stop();
  } catch (const std::exception&) {  // nothing was restored
    out.error = std::current_exception();
    return out;
  }
  AwaitFreeFolder(m);
  std::exception_ptr restore_error;
  try {
    out.aside = restore ? restore(m.cfg().data_dir, backup.path)
                        : backup::RestoreStopped(m.cfg().data_dir, backup.path);
  } catch (const std::exception& e) {  // the folder is whole again unless the put-back failed
    restore_error = std::current_exception();
    if (Is<backup::PutBackError>(e)) {
      // Starting on a half-restored folder could damage what is left: it stays stopped.
      out.left_stopped = true;
      out.error = restore_error;
      return out;
    }
  }
  std::exception_ptr start_error;
  try {
    m.supervisor().Start();
  } catch (const std::exception&) {  // told after the restore's own failure
    start_error = std::current_exception();
  }
  out.error = restore_error ? restore_error : start_error;
  if (out.error) return out;
  try {
    AwaitRunning(m);
  } catch (const Unavailable&) {
    out.error = std::current_exception();
  }
  return out;
}

void BackupRestoreRoute(const Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  const std::string confirm = api::TextField(DecodeBody(call, {"confirm"}), "confirm");
  const backup::Found found =
      backup::Find(fs::path(m.cfg().data_dir) / "backups", call.Param("name"));
  if (!found.found) throw Fail("KS3-5004", "no such backup");
  const backup::Info& info = found.info;
  if (confirm != info.name) {
    throw Fail("KS3-5002", absl::StrFormat("send {\"confirm\": \"%s\"}", info.name));
  }
  if (info.damaged) throw Fail("KS3-5002", "this backup is incomplete; choose another");
  try {
    backup::Verify(info.path);
  } catch (const KindError& e) {  // the verification's refusal is the answer
    c.Record(call, who.username, "backup.restore_failed", info.name,
             {{"reason", e.what()}, {"app", m.supervisor().Status().state}});
    throw Fail("KS3-5002", e.what());
  } catch (const WrappedError& e) {
    c.Record(call, who.username, "backup.restore_failed", info.name,
             {{"reason", e.what()}, {"app", m.supervisor().Status().state}});
    throw Fail("KS3-5002", e.what());
  }
  BusyHold hold(m.busy(), kBusyRestore);
  if (!hold) throw Fail("KS3-5009");
  c.Record(call, who.username, "backup.restore_started", info.name);
  // A browser that goes away does not stop a restore half way.
  const RestoreOutcome out = RestoreSequence(m, Context(), info);
  const std::string app = m.supervisor().Status().state;
  if (out.error) {
    const std::string reason = TextOf(out.error);
    nlohmann::json detail = {{"aside", out.aside}, {"app", app}, {"reason", reason}};
    if (out.left_stopped) detail["left_stopped"] = true;
    c.Record(call, who.username, "backup.restore_failed", info.name, detail);
    m.log().Error("restore failed", {slog::String("backup", info.name), slog::String("err", reason),
                                     slog::Bool("left_stopped", out.left_stopped)});
    Error failed = Fail("KS3-5001", reason);
    if (out.left_stopped) {
      failed.WithExtra("app", app)
          .WithExtra(
              "left_stopped",
              "the former files could not be put back, so the app was left stopped: the log names "
              "the restore copy that holds them");
    }
    throw failed;
  }
  c.Record(call, who.username, "backup.restore", info.name, {{"aside", out.aside}, {"app", app}});
  api::WriteJson(call, 200,
                 {{"ok", true}, {"aside", out.aside}, {"app", m.supervisor().Status().ToJson()}});
}

}  // namespace ks::manager
