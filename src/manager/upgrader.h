// File: manager/upgrader.h
//
// The Manager's upgrader: the upgrade page's routes (the view, deleting the waiting package,
// scheduling and cancelling), the scheduler that starts a scheduled upgrade at its moment and
// keeps the running application told of it, the notice and drain calls to the application,
// and the upgrade runs and the return to the previous program (manager/upgrade_runs.cc).
//
// Thread safety: the routes run on the web server's tasks, the scheduler on one task of its
// own, each run or return on the upgrade state's long task; the upgrade lock guards the state
// and is never held while the application is called or a program runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "manager/console_internal.h"
#include "manager/upgrades.h"

namespace ks::manager {

// Sends the running application the notice of `staged` when it is scheduled, else clears
// it. A failure is logged only.
void TellApp(Manager& m, const Context& ctx, const std::optional<Staged>& staged);
// Tells the running application what comes (`kind`, `version`) and lets it drain its
// questions for up to 30 seconds. Never fails; the caller stops the application after it.
void Drain(Manager& m, const Context& ctx, std::string_view kind, std::string_view version);

// Runs until `stop`: starts a scheduled upgrade at its moment (or drops a schedule missed by
// more than 15 minutes) and tells the application of a coming upgrade every 30 seconds.
void RunScheduler(Manager& m, std::stop_token stop);

// Creates and removes a ".manager-check-" file in `folder`; throws the failure.
void WritableDir(const std::string& folder);
// The refusal for a program folder the Manager cannot write in.
std::string NotWritable(std::string_view program, std::string_view error);

// The routes of the upgrade page.
void UpgradeStatus(Console& c, api::Call& call, const Account& who);
void DeletePackage(Console& c, api::Call& call, const Account& who);
void Schedule(Console& c, api::Call& call, const Account& who);
void CancelSchedule(Console& c, api::Call& call, const Account& who);
void GoBack(Console& c, api::Call& call, const Account& who);
void RemovePrevious(Console& c, api::Call& call, const Account& who);

// The scheduled upgrade of `staged`, with the busy slot already holding "upgrade".
void RunUpgrade(Manager& m, const Context& ctx, const Staged& staged);

// The previous program as the upgrade page shows it; null when there is none.
nlohmann::ordered_json PreviousView(Manager& m, const Context& ctx);

}  // namespace ks::manager
