// File: cli/service_cmd.h
//
// The `service` command: installs, removes and reports the server's system service, and
// carries the restart helper through which the Manager replaces its own program.
//
// Example:
//   ServiceCommand(invocation, console, ctx);  // `service status`
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/context.h"
#include "cli/dispatch.h"
#include "cli/options.h"
#include "service/service.h"

namespace ks::cli {

// `service install|uninstall|status|restart-helper`; usage text for anything else.
void ServiceCommand(const Invocation& invocation, Console& console, const Context& ctx);

// As ServiceCommand, on the given service manager and program path (tests pass a fake).
void RunServiceCommand(const Invocation& invocation, Console& console,
                       service::ServiceManager& services, const std::string& program);

}  // namespace ks::cli
