/*
 * Turns an `upgrade` command line into the options of upgrade::Run. UpgradeCommand creates the
 * systemd and operating system objects and passes them to RunUpgradeCommand, which fills the
 * options and runs the upgrade. The options hold plain pointers to the system, the output and the
 * input, so these must live until the run returns.
 */
#include "cli/upgrade_cmd.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "cli/program_path.h"
#include "cli/release_key.h"
#include "service/systemd.h"
#include "upgrade/upgrade.h"

namespace ks::cli {
namespace {

// The -config option beats KS_CONFIG. With neither, the result is an empty string, and the null
// from getenv is never turned into a std::string.
std::string SettingsFileOption(const Invocation& inv) {
  if (!inv.options.config.empty()) return inv.options.config;
  const char* env = std::getenv("KS_CONFIG");
  return env != nullptr ? env : "";
}

// The package path is the second word of the command. Both entry points check it: UpgradeCommand
// so that a missing package gives the usage text before the key is read, RunUpgradeCommand because
// it can be called directly.
void CheckUsage(const Invocation& inv) {
  if (inv.second.empty()) {
    throw InvalidArgument(StrCat("usage: ", brand::Current().executable,
                                 " upgrade <server package .zip> [-config settings file] [-yes] "
                                 "[-dry-run] [-force]"));
  }
}

}  // namespace

void RunUpgradeCommand(const Invocation& inv, Console& console, std::istream& in,
                       upgrade::System& sys, const std::string& program, const Context& ctx) {
  CheckUsage(inv);
  const upgrade::Options options{.zip = inv.second,
                                 .program = program,
                                 .version = VersionText(),
                                 .config = SettingsFileOption(inv),
                                 .yes = inv.options.yes,
                                 .dry_run = inv.options.dry_run,
                                 .force = inv.options.force,
                                 .release_key = ReleaseKey(),
                                 .sys = &sys,
                                 .out = &console.Out(),
                                 .in = &in};
  try {
    upgrade::Run(ctx, options);
  } catch (const std::exception& e) {  // only a rolled-back run is answered here
    // The bare throw passes the original exception on with its type intact, so only a rollback is
    // replaced by the short message below.
    if (!Is<upgrade::RolledBack>(e)) throw;
    // The run has printed what happened and why.
    throw FailedPrecondition("not upgraded");
  }
}

void UpgradeCommand(const Invocation& inv, Console& console, const Context& ctx) {
  CheckUsage(inv);
  ReleaseKey();  // a damaged key ends the command before anything is looked at
  const std::string program = ProgramPath();
  std::unique_ptr<service::ServiceManager> services = service::NewSystemd();
  // Built on *services, so it is declared after it and therefore destroyed first.
  std::unique_ptr<upgrade::System> sys = upgrade::NewOsSystem(*services);
  RunUpgradeCommand(inv, console, std::cin, *sys, program, ctx);
}

}  // namespace ks::cli
