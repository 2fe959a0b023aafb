// File: manager/upgrade_runs_internal.h
//
// What the files of the upgrade runs share: the recorder of one run's steps and output, the
// audit rows a run writes itself, and the record of the last upgrade.
//
// Thread safety: a Recorder belongs to its run's task; it changes the run record only under
// the upgrade lock.
#pragma once

#include <absl/time/time.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "manager/manager.h"
#include "manager/upgrade_run.h"

namespace ks::manager {

// Makes the Manager's run record ("running", no steps) and writes it at once; then records
// each step, the output so far and the end.
class Recorder {
 public:
  Recorder(Manager& m, std::string kind, std::string from, std::string to, std::string by);
  // Where the run prints.
  std::ostream& out() { return out_.stream(); }
  void StepTo(std::string_view id);
  // The upgrade run's own step ids, renamed as the record shows them.
  void UpgradeStep(std::string_view id);
  void Finish(std::string_view state, const std::exception* error, std::string backup);
  nlohmann::json Steps();

 private:
  Manager& m_;
  const std::string kind_;
  const std::string to_;
  SyncBuffer out_;
};

// An audit row the Manager writes itself (a run, the scheduler), with no client address; a
// failure is logged.
void AuditRun(Manager& m, std::string_view actor, std::string_view action, std::string_view target,
              nlohmann::json detail);

// The last recorded upgrade: from the newest "upgrade.done" among the 50 newest "upgrade."
// rows, unless an "upgrade.back" is newer.
struct LastUp {
  std::string from;
  std::string to;
  std::string backup;  // full path; empty when the upgrade took none
  absl::Time at;
};
std::optional<LastUp> LastUpgrade(Manager& m);

}  // namespace ks::manager
