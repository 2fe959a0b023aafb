// File: cli/upgrade_cmd.h
//
// The `upgrade` command: upgrades the installed server from a signed server package, with
// the real computer side (the installed service, processes started here), printing the run's
// steps on the console and asking on standard input unless -yes is given.
//
// Example:
//   UpgradeCommand(invocation, console, ctx);  // `upgrade Kestrane3-server-...zip -dry-run`
#pragma once

#include <istream>
#include <string>

#include "base/context.h"
#include "cli/dispatch.h"
#include "cli/options.h"
#include "upgrade/system.h"

namespace ks::cli {

// `upgrade <package> [-config file] [-yes] [-dry-run] [-force]`. Throws the usage text without
// a package, "not upgraded" when the run was rolled back (it has printed why), and any other
// failure of the run as it is.
void UpgradeCommand(const Invocation& invocation, Console& console, const Context& ctx);

// As UpgradeCommand, over the given computer side, program path and answer source (tests).
void RunUpgradeCommand(const Invocation& invocation, Console& console, std::istream& in,
                       upgrade::System& sys, const std::string& program, const Context& ctx);

}  // namespace ks::cli
