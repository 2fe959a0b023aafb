// File: cli/manage_cmd.h
//
// The `manage` command: runs the Manager, the console that starts and supervises the
// application (under the system service when systemd started this process), or with a second
// word resets the Manager's own password.
//
// Example:
//   ManageCommand(invocation, console, ctx);  // `manage`, `manage reset-password`
#pragma once

#include <string>

#include "base/context.h"
#include "cli/dispatch.h"
#include "cli/options.h"
#include "manager/manager.h"

namespace ks::cli {

void ManageCommand(const Invocation& invocation, Console& console, const Context& ctx);

// `manage reset-password` on the given account store (tests pass their own).
void ResetManagerPassword(const Invocation& invocation, Console& console,
                          const manager::OpenStore& open_store);

// The text of a reset that failed for want of permission, naming the account to run it as.
std::string PermissionHint(std::string_view cause);

}  // namespace ks::cli
