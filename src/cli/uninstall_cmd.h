// File: cli/uninstall_cmd.h
//
// The `uninstall` command: stops and removes the server's service and, with -remove-data, the
// data folder and the settings file, after the operator typed "remove" (or gave -yes). The
// program folder is left for the operator to delete. Without -remove-data the data and the
// settings file stay, and a later install takes them over.
//
// Example:
//   RunUninstall(invocation.options.install, {.services = services.get()}, std::cout);
#pragma once

#include <functional>
#include <iostream>
#include <istream>
#include <ostream>

#include "base/context.h"
#include "cli/dispatch.h"
#include "cli/options.h"
#include "service/service.h"

namespace ks::cli {

struct UninstallEnv {
  service::ServiceManager* services = nullptr;  // REQUIRES: set
  std::function<bool()> is_admin = service::IsAdmin;
  std::istream* in = &std::cin;  // where the answer to the question is read
};

// Runs the removal; throws the first failure ("nothing removed" when not confirmed).
void RunUninstall(const InstallFlags& flags, const UninstallEnv& env, std::ostream& out);

// The command as the dispatcher runs it, on systemd and standard input.
void UninstallCommand(const Invocation& inv, Console& console, const Context& ctx);

}  // namespace ks::cli
