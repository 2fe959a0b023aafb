// The previous program: describing it, returning to it, and removing it.
#include <absl/strings/str_format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "api/reply.h"
#include "backup/stopped.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "errcodes/error.h"
#include "manager/manager_system.h"
#include "manager/store.h"
#include "manager/upgrade_runs_internal.h"
#include "manager/upgrader.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

// Puts the program kept as ".previous" back in place of the current one and, if the last upgrade
// took a backup, restores the data folder from it. Describe decides whether that is possible, both
// for PreviousView and for GoBack. GoBack takes the Manager's busy slot, answers 202 and leaves
// the work to a task, where BackTo drains and stops the app, waits for the data folder to be free,
// swaps the files and restores the data. Success ends in a Manager restart, failure in a recorded
// run.
constexpr absl::Duration kVersionLimit = absl::Seconds(20);
constexpr absl::Duration kFreePoll = absl::Milliseconds(100);
constexpr int kFreePolls = 300;  // 30 seconds

// What Describe found. why is not only a refusal: it is also set when going back is possible
// without a backup. backup is set only when its app.db was found.
struct Previous {
  std::string version;
  std::string file;
  bool can_go_back = false;
  std::string why;
  std::string backup;  // the backup folder's name
  std::optional<absl::Time> upgraded_at;

  nlohmann::ordered_json ToJson() const {
    nlohmann::ordered_json j = {{"version", version}, {"file", file}, {"can_go_back", can_go_back}};
    if (!why.empty()) j["why"] = why;
    if (!backup.empty()) j["backup"] = backup;
    if (upgraded_at)
      j["upgraded_at"] = absl::FormatTime(absl::RFC3339_sec, *upgraded_at, absl::UTCTimeZone());
    return j;
  }
};

// Whether the data folder holds the application's database: anything but a missing app.db
// counts as data, so that an unreadable folder is never taken for an empty one.
bool HoldsData(const std::string& data_dir) {
  struct stat st {};
  const std::string app_db = (fs::path(data_dir) / "app.db").string();
  // errno is read only after stat has failed: ENOENT means no data, while EACCES, for one, counts
  // as data.
  return ::stat(app_db.c_str(), &st) == 0 || errno != ENOENT;
}

// The version the program at `path` gives, by its size and modification time from the cache.
std::string VersionOf(Manager& m, const Context& ctx, const std::string& path) {
  std::error_code ec;
  const int64_t size = static_cast<int64_t>(fs::file_size(path, ec));
  const fs::file_time_type mtime = fs::last_write_time(path, ec);
  {
    // The lock is held only for the lookup and released before the program is run, which may take
    // up to 20 seconds.
    Upgrades::Lock lock = m.upgrades().Take();
    const Upgrades::VersionCache& cache = m.upgrades().version_cache(lock);
    // An empty version is no hit, so a program that failed to answer is asked again next time.
    if (cache.size == size && cache.mtime == mtime && !cache.version.empty()) return cache.version;
  }
  std::string version;
  try {
    ManagerSystem sys(m);
    std::string out(TrimSpace(sys.Version(ctx.WithTimeout(kVersionLimit), path)));
    const std::string first = out.substr(0, out.find('\n'));
    const std::string lead = StrCat(brand::Current().product, " ");
    // Takes the word after the product name on the first line: for a product named App, "App 1.4.2
    // linux" gives 1.4.2. Output that starts otherwise leaves the version empty, and Describe then
    // refuses.
    if (first.starts_with(lead)) {
      const std::string rest = first.substr(lead.size());
      version = rest.substr(0, rest.find(' '));
    }
  } catch (const std::exception&) {  // a program that does not answer has no version
  }
  Upgrades::Lock lock = m.upgrades().Take();
  // Size and time were read before the program ran, so if the file was replaced meanwhile the
  // entry does not match the new file and the next call asks again.
  m.upgrades().version_cache(lock) = {size, mtime, version};
  return version;
}

// Gives nothing when there is no ".previous" file. Otherwise the checks run from the program to
// the record to the data, and the first that fails supplies why. The recorded upgrade must have
// started from this very version, or its backup would belong to another program.
std::optional<Previous> Describe(Manager& m, const Context& ctx) {
  Previous p;
  p.file = m.options().program + ".previous";
  std::error_code ec;
  if (!fs::exists(p.file, ec)) return std::nullopt;
  p.version = VersionOf(m, ctx, p.file);
  const std::optional<LastUp> last = LastUpgrade(m);
  if (last) p.upgraded_at = last->at;
  if (p.version.empty()) {
    p.why = "its version cannot be read";
  } else if (!last) {
    p.why = "the Manager has no record of the upgrade from it";
  } else if (last->from != p.version) {
    p.why = absl::StrFormat("the last upgrade was from %s, not from %s", last->from, p.version);
  } else if (!last->backup.empty()) {
    const std::string name = fs::path(last->backup).filename().string();
    // Looks for app.db and not just the folder, since an emptied backup folder could not be
    // restored.
    if (!fs::exists(fs::path(last->backup) / "app.db", ec)) {
      p.why = StrCat("the backup taken before the upgrade is no longer there (", name, ")");
    } else {
      p.can_go_back = true;
      p.backup = name;
    }
  } else if (HoldsData(m.cfg().data_dir)) {
    // Without a backup only a data folder still without data can be handed back unchanged.
    p.why =
        "the upgrade took no backup (there was no data yet), and the data folder holds data "
        "now: the older program would be given data the newer one wrote";
  } else {
    p.can_go_back = true;
    p.why = "the upgrade took no backup (there was no data yet)";
  }
  return p;
}

// Does not throw, so that a caller can go on to report its own error.
void StartAgain(Manager& m) {
  try {
    m.supervisor().Start();
  } catch (const std::exception& e) {  // the failure that led here is the one reported
    m.log().Warn("could not start the app again", {slog::String("err", e.what())});
  }
}

// The return itself; on every failure the program files are as they were and the
// application is started again.
void BackTo(Manager& m, const Context& ctx, Recorder& rec, const Previous& prev,
            const std::optional<LastUp>& last) {
  rec.StepTo("telling");
  rec.StepTo("draining");
  Drain(m, ctx, "upgrade", prev.version);
  rec.StepTo("stopping");
  try {
    StopApp(m);
  } catch (const std::exception&) {  // rethrown once the application runs again
    StartAgain(m);
    throw;
  }
  ManagerSystem sys(m);
  int polls = 0;
  // The folder is tested before each wait, so one that is already free costs no delay; 300 waits
  // of 100 ms make the 30 seconds. The test after the loop is needed because the loop also ends
  // when the polls run out.
  while (sys.InUse(m.cfg()) && polls++ < kFreePolls) {
    std::this_thread::sleep_for(absl::ToChronoMilliseconds(kFreePoll));
  }
  if (sys.InUse(m.cfg())) {
    // Restoring under a live writer would corrupt the data: the newer program keeps it.
    StartAgain(m);
    Errorf<Unavailable>(
        "the data folder %s is still in use 30 seconds after %s stopped; nothing "
        "was changed",
        m.cfg().data_dir, brand::Current().product);
  }
  const bool restore = last && !last->backup.empty();
  // Describe made this check while the app could still be running and creating its database. Now
  // that it is stopped, the answer can no longer change under the swap.
  if (!restore && HoldsData(m.cfg().data_dir)) {
    StartAgain(m);
    throw FailedPrecondition(
        "the upgrade took no backup, and the data folder holds data now; nothing was changed");
  }
  rec.StepTo("swapping_back");
  const std::string program = m.options().program;
  const std::string discard = program + ".discard";
  std::error_code ignored;
  fs::remove(discard, ignored);
  std::error_code ec;
  // Renaming within one folder moves no data, and the running Manager keeps its open image under
  // the new name.
  fs::rename(program, discard, ec);
  if (ec) {
    StartAgain(m);
    Errorf<IoError>("moving the current program aside: %s", ec.message());
  }
  // Runs on every way out from here. Once a failure path has renamed the file back to program,
  // there is nothing left at this path to remove; after success it holds the newer program, which
  // is dropped.
  struct RemoveDiscard {
    const std::string& path;
    ~RemoveDiscard() {
      std::error_code ignored;  // the running Manager's image; the next start removes it
      fs::remove(path, ignored);
    }
  } remove_discard{discard};
  // This uses up the ".previous" file: after a successful return Describe finds none, so there is
  // no second step back.
  fs::rename(prev.file, program, ec);
  if (ec) {
    fs::rename(discard, program, ignored);
    StartAgain(m);
    Errorf<IoError>("putting the previous program back: %s", ec.message());
  }
  if (!restore) return;
  rec.StepTo("restoring");
  std::string aside;
  try {
    aside = backup::RestoreStopped(m.cfg().data_dir, last->backup);
  } catch (const std::exception& e) {  // passed on as the failure of this step
    // The order matters: the older program must return to its ".previous" name first, because
    // renaming discard onto program would overwrite it.
    fs::rename(program, prev.file, ignored);
    fs::rename(discard, program, ignored);
    StartAgain(m);
    Errorf<IoError>("restoring %s: %s", fs::path(last->backup).filename().string(), e.what());
  }
  rec.out() << absl::StrFormat("Restored %s; what the data folder held is in %s.\n", last->backup,
                               aside);
}

}  // namespace

// Gives JSON null when there is no previous program.
nlohmann::ordered_json PreviousView(Manager& m, const Context& ctx) {
  std::optional<Previous> p = Describe(m, ctx);
  return p ? p->ToJson() : nlohmann::ordered_json();
}

void GoBack(Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  std::optional<Previous> prev;
  try {
    const nlohmann::json body = DecodeBody(call, {"confirm"});
    if (!body.is_object() || body.value("confirm", false) != true) {
      throw Fail("KS3-5002",
                 "send {\"confirm\": true}: data changed since the upgrade is moved aside");
    }
    // Judged afresh for each request; what the page showed earlier may no longer hold.
    prev = Describe(m, call.context);
    if (!prev) throw Fail("KS3-5004", "there is no previous version");
    if (!prev->can_go_back) throw Fail("KS3-5002", StrCat("cannot go back: ", prev->why));
    try {
      // Tests the folder and not the file, because renaming needs write access to the folder.
      WritableDir(fs::path(m.options().program).parent_path().string());
    } catch (const IoError& e) {
      throw Fail("KS3-5002", NotWritable(m.options().program, e.what()));
    }
    // Taken last, so that no refusal above has to give the slot back; from here on the task's
    // FreeSlot releases it.
    if (!m.busy().Begin("back")) throw Fail("KS3-5009");
  } catch (const std::exception& e) {  // the coded refusal, or KS3-5001 for the rest
    return c.WriteError(call, e);
  }
  const std::optional<LastUp> last = LastUpgrade(m);
  auto rec =
      std::make_shared<Recorder>(m, "back", m.options().version, prev->version, who.username);
  const std::string target = fs::path(prev->file).filename().string();
  c.Record(call, who.username, "upgrade.back_started", target,
           {{"from", m.options().version}, {"to", prev->version}});
  // The task outlives the request, so it takes its own copies of prev, last and the user name and
  // captures nothing of call. Only the Manager is held by reference.
  m.upgrades().StartTask([&m, rec, prev = *prev, last, target, by = who.username](std::stop_token) {
    struct FreeSlot {
      Manager& m;
      ~FreeSlot() { m.busy().End(); }
    } free_slot{m};
    nlohmann::json detail = {{"from", m.options().version}, {"to", prev.version}};
    try {
      // A fresh Context, not the request's, so that the end of the request does not cancel a
      // return half done.
      BackTo(m, Context(), *rec, prev, last);
    } catch (const std::exception& e) {  // the run's end, recorded and audited
      rec->Finish("failed", &e, "");
      detail["reason"] = e.what();
      AuditRun(m, by, "upgrade.back_failed", target, detail);
      return;
    }
    const std::string backup = last ? last->backup : "";
    // The result is recorded and audited before the restart is asked for, so that it does not
    // depend on this process living on.
    rec->Finish("done", nullptr, backup);
    detail["backup"] = backup;
    detail["steps"] = rec->Steps();
    AuditRun(m, by, "upgrade.back", target, detail);
    rec->StepTo("restarting");
    m.Restart();
  });
  // 202 means only that the return has begun; its outcome appears in the recorded run and the
  // audit trail.
  api::WriteJson(call, 202, {{"ok", true}});
}

void RemovePrevious(Console& c, api::Call& call, const Account& who) {
  Manager& m = c.manager();
  // Uses the same slot as GoBack, so the file cannot be deleted while a return is renaming it.
  BusyHold hold(m.busy(), "remove");
  if (!hold) return c.WriteError(call, Fail("KS3-5009"));
  const std::string file = m.options().program + ".previous";
  std::error_code ec;
  // remove gives false both for a missing file and for a failure; only ec tells them apart.
  if (!fs::remove(file, ec)) {
    if (!ec) return c.WriteError(call, Fail("KS3-5004", "there is no previous version"));
    return c.WriteError(call, IoError(StrCat("removing ", file, ": ", ec.message())));
  }
  c.Record(call, who.username, "upgrade.previous_removed", fs::path(file).filename().string());
  api::WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::manager
