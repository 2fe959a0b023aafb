// The Manager's upgrade runs: the recorder of a run's steps, the scheduled upgrade, and the
// record of the last upgrade that a return to the previous program needs.
#include <absl/strings/str_format.h>

#include <filesystem>

#include "base/strings.h"
#include "manager/manager_system.h"
#include "manager/store.h"
#include "manager/upgrade_runs_internal.h"
#include "manager/upgrader.h"
#include "release/key.h"
#include "upgrade/upgrade.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

// Carries out one staged upgrade from check to restart and keeps its record and audit rows.
// RunUpgrade drives the order: prepare the package, tell and drain the application, install, then
// record the outcome and restart the Manager. A Recorder writes each step to the shared run record
// under the upgrade lock, along with the output printed so far. LastUpgrade later reads the audit
// rows back to find what a return to the previous program needs.
constexpr int64_t kHistoryRows = 50;

nlohmann::json StepsJson(const std::vector<Step>& steps) {
  nlohmann::json out = nlohmann::json::array();
  for (const Step& s : steps) out.push_back({{"id", s.id}, {"at", JsonTime(s.at)}});
  return out;
}

}  // namespace

// to_ is copied in the initializer list, before the body moves `to` into the record. The
// constructor replaces the record of the run before it, so the other methods can dereference the
// optional run without a check.
Recorder::Recorder(Manager& m, std::string kind, std::string from, std::string to, std::string by)
    : m_(m), kind_(std::move(kind)), to_(to) {
  Upgrades::Lock lock = m_.upgrades().Take();
  UpgradeRun run;
  run.kind = kind_;
  run.from = std::move(from);
  run.to = std::move(to);
  run.by = std::move(by);
  run.started_at = absl::Now();
  m_.upgrades().run(lock) = std::move(run);
  m_.upgrades().SaveRunLocked(lock);
}

void Recorder::StepTo(std::string_view id) {
  {
    Upgrades::Lock lock = m_.upgrades().Take();
    UpgradeRun& run = *m_.upgrades().run(lock);
    run.steps.push_back({std::string(id), absl::Now()});
    // The buffer's own lock is taken here inside the upgrade lock. Code that holds the buffer's
    // lock must therefore not wait for the upgrade lock.
    run.output = out_.Text();
    m_.upgrades().SaveRunLocked(lock);
  }
  m_.log().Info("upgrade step", {slog::String("kind", kind_), slog::String("step", std::string(id)),
                                 slog::String("to", to_)});
}

void Recorder::UpgradeStep(std::string_view id) {
  // RunUpgrade records its own "checking" before the package is prepared, so the later step of
  // that name is shown as "verifying". After "rolling_back" the same ids concern the old program:
  // "checking" becomes "verifying_previous" and "starting" becomes "starting_previous".
  std::string step(id == "checking" ? "verifying" : id);
  if (step == "starting" || step == "verifying") {
    // This lock ends with the block, because StepTo takes the upgrade lock itself.
    Upgrades::Lock lock = m_.upgrades().Take();
    for (const Step& s : m_.upgrades().run(lock)->steps) {
      if (s.id == "rolling_back") {
        step += "_previous";
        break;
      }
    }
  }
  StepTo(step);
}

void Recorder::Finish(std::string_view state, const std::exception* error, std::string backup) {
  Upgrades::Lock lock = m_.upgrades().Take();
  UpgradeRun& run = *m_.upgrades().run(lock);
  run.state = state;
  run.finished_at = absl::Now();
  run.backup = std::move(backup);
  if (error != nullptr) run.error = error->what();
  // The end state is also the closing step, with the same time as finished_at, so a failed run
  // ends with a step "failed".
  run.steps.push_back({std::string(state), *run.finished_at});
  run.output = out_.Text();
  m_.upgrades().SaveRunLocked(lock);
}

nlohmann::json Recorder::Steps() {
  Upgrades::Lock lock = m_.upgrades().Take();
  return StepsJson(m_.upgrades().run(lock)->steps);
}

void AuditRun(Manager& m, std::string_view actor, std::string_view action, std::string_view target,
              nlohmann::json detail) {
  // The cast gives null when the accounts are not kept in a Store; the run then goes on without an
  // audit trail.
  auto* store = dynamic_cast<Store*>(m.accounts());
  if (store == nullptr) return;
  try {
    store->Audit(actor.empty() ? "?" : actor, action, target, detail, "");
  } catch (const std::exception& e) {  // the run stands; the trail lacks its row
    m.log().Error("audit write failed",
                  {slog::String("action", std::string(action)), slog::String("err", e.what())});
  }
}

std::optional<LastUp> LastUpgrade(Manager& m) {
  auto* store = dynamic_cast<Store*>(m.accounts());
  if (store == nullptr) return std::nullopt;
  std::vector<AuditEntry> rows;
  try {
    rows = store->AuditRows("", "upgrade.", kHistoryRows);
  } catch (const std::exception&) {  // an unreadable trail means no record
    return std::nullopt;
  }
  // The first "back" or "done" row decides, which relies on the newest row coming first. With a
  // "back" newer than the last "done" there is nothing to return to; rows such as "upgrade.failed"
  // are passed over but still use up places among the 50.
  for (const AuditEntry& e : rows) {
    if (e.action == "upgrade.back") return std::nullopt;
    if (e.action != "upgrade.done") continue;
    auto text = [&e](const char* key) {
      return e.detail.is_object() && e.detail.contains(key) && e.detail[key].is_string()
                 ? e.detail[key].get<std::string>()
                 : std::string();
    };
    return LastUp{text("from"), text("to"), text("backup"), e.at};
  }
  return std::nullopt;
}

void RunUpgrade(Manager& m, const Context& ctx, const Staged& staged) {
  // The scheduler claimed the busy slot before this task began, and this guard gives it back on
  // each way out, exceptions included. Being declared first it is destroyed last, after the
  // recorder and the prepared upgrade.
  struct FreeSlot {
    Manager& m;
    ~FreeSlot() { m.busy().End(); }
  } free_slot{m};
  Recorder rec(m, "upgrade", m.options().version, staged.to, staged.scheduled_by);
  auto audit = [&](std::string_view action, nlohmann::json detail) {
    detail["from"] = m.options().version;
    detail["to"] = staged.to;
    AuditRun(m, staged.scheduled_by, action, staged.name, std::move(detail));
  };
  // Takes the upgrade lock itself, so call it without holding that lock. It runs on each outcome
  // before the busy slot is freed; otherwise the still scheduled package would come due again.
  auto drop_staged = [&m] {
    Upgrades::Lock lock = m.upgrades().Take();
    m.upgrades().DropStagedLocked(lock);
  };
  rec.StepTo("checking");
  ManagerSystem sys(m);
  // An optional lets the upgrade be built inside the try and used after it. It is declared after
  // rec and sys, which it points to, so it goes before them.
  std::optional<upgrade::Prepared> prepared;
  try {
    prepared.emplace(
        upgrade::Prepare(ctx, {.zip = (fs::path(m.upgrades().staging_dir()) / staged.file).string(),
                               .program = m.options().program,
                               .version = m.options().version,
                               .config = m.options().config_file,
                               .yes = true,
                               .release_key = release::ParsePublicKey(m.options().release_key),
                               .sys = &sys,
                               .out = &rec.out(),
                               .manager = true,
                               .on_step = [&rec](std::string_view id) { rec.UpgradeStep(id); }}));
  } catch (const std::exception& e) {  // the check failed: the application was never touched
    rec.Finish("failed", &e, "");
    audit("upgrade.failed", {{"reason", e.what()}});
    drop_staged();
    TellApp(m, Context(), std::nullopt);
    return;
  }
  // Both steps are recorded ahead of the call because Drain posts the notice and drains in one go.
  rec.StepTo("telling");
  rec.StepTo("draining");
  Drain(m, ctx, "upgrade", staged.to);
  try {
    prepared->Install();
  } catch (const std::exception& e) {  // recorded as the run's outcome, which ends here
    drop_staged();
    const std::string backup = prepared->Backup();
    // RolledBack is told apart from other failures since it gets its own state and audit action,
    // and no start is asked for here.
    if (As<upgrade::RolledBack>(e) != nullptr) {
      rec.Finish("rolled_back", &e, backup);
      audit("upgrade.rolled_back", {{"backup", backup}, {"reason", e.what()}});
    } else {
      rec.Finish("failed", &e, backup);
      audit("upgrade.failed", {{"backup", backup}, {"reason", e.what()}});
      TellApp(m, Context(), std::nullopt);
      // Only "stopped" leads to a start; an application that is running, or in the crash loop, is
      // left as it is.
      if (m.supervisor().Status().state == kStopped) m.supervisor().Start();
    }
    return;
  }
  drop_staged();
  const std::string backup = prepared->Backup();
  rec.Finish("done", nullptr, backup);
  // Finish has to come first so that the audited steps end with "done". The "restarting" step
  // below reaches the run record but not this row, and the record's state stays "done".
  audit("upgrade.done", {{"backup", backup}, {"steps", rec.Steps()}});
  rec.StepTo("restarting");
  m.log().Info("upgraded; the Manager restarts as the new program",
               {slog::String("to", staged.to)});
  m.Restart();
}

}  // namespace ks::manager
