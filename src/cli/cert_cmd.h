// File: cli/cert_cmd.h
//
// `manage cert show | install | csr`: finds and loads the server's settings, runs the Manager's
// certificate operations (manager/cert_cli.h), prints their results and, after an install,
// restarts the Manager's service and waits until the Manager has applied the certificate or gone
// back to the previous one.
//
// Example:
//   CertCommand(invocation, console, CertRestart{});
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <memory>

#include "base/clock.h"
#include "cli/dispatch.h"
#include "cli/options.h"
#include "manager/cert_store.h"
#include "service/service.h"
#include "settings/settings.h"

namespace ks::cli {

// How long the command waits for the Manager's verdict after restarting it.
inline constexpr absl::Duration kCertVerdictWait = absl::Minutes(4);

// What the restart after an install uses; tests put fakes in.
struct CertRestart {
  std::function<std::unique_ptr<service::ServiceManager>()> services;  // absent: systemd
  std::function<bool()> is_admin;                                      // absent: euid 0
  const Clock* clock = nullptr;                                        // absent: the system's
  std::function<void(absl::Duration)> sleep;                           // absent: a real sleep
};

void CertCommand(const Invocation& invocation, Console& console, const CertRestart& restart);

// After an install that started `run`: the restart of the Manager's service and the wait for
// its verdict, or the line saying why nothing was restarted.
void RestartForCert(const settings::Settings& s, const manager::CertRun& run, bool no_restart,
                    Console& console, const CertRestart& restart);

}  // namespace ks::cli
