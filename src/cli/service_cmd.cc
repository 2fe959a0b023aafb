/*
 * Carries out the second word of `service` on a service manager. ServiceCommand supplies systemd
 * and the running program's path; RunServiceCommand picks the action and does the work on whatever
 * manager it is given. Install and Status also explain the result to the operator, using the
 * settings file and the installed entry rather than the options alone.
 */
#include "cli/service_cmd.h"

#include <absl/strings/str_format.h>

#include <filesystem>

#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "cli/program_path.h"
#include "service/systemd.h"
#include "settings/editing.h"
#include "settings/settings.h"

namespace ks::cli {
namespace {

// Used for the printed message when KS_MANAGER_LISTEN is not found; changing it here does not
// change where the Manager listens.
constexpr const char* kDefaultManagerListen = "127.0.0.1:8931";

// Prints the manager's own report first. The hint follows only for an installed service whose
// command is "serve", which starts the server directly instead of its Manager.
void Status(Console& console, service::ServiceManager& services) {
  console.Out() << services.Status() << "\n";
  const std::optional<service::Installed> found = services.Find();
  if (found && found->command == "serve") {
    const brand::Brand& b = brand::Current();
    console.Out() << "It runs " << b.product
                  << " without its Manager (installed by an earlier version): run `" << b.executable
                  << " service install` again to switch it to the Manager; the settings file and "
                     "the data are kept.\n";
  }
}

void Install(const Invocation& inv, Console& console, service::ServiceManager& services,
             const std::string& program) {
  // A -config option wins; without one the settings file is the default derived from the program's
  // path.
  service::InstallOptions options{
      .program = program,
      .config = inv.options.config.empty() ? service::DefaultEnvFile(program) : inv.options.config,
      .data_dir = settings::ServerDataDir(),
      .settings_template = settings::BrandedTemplate()};
  // Runs before the settings file is read, so the messages below describe the file as the install
  // left it.
  services.Install(options);
  // The data folder is the one the settings file names, when it named one already.
  if (std::optional<std::string> named = settings::FileValue(options.config, "KS_DATA_DIR")) {
    // Alters only what is printed, since the install has already run. With KS_DATA_DIR=/srv/ks the
    // Manager's password path below becomes /srv/ks/manager/manager-initial-password.txt.
    options.data_dir = *named;
  }
  const brand::Brand& b = brand::Current();
  const std::string listen =
      settings::Lookup(options.config, "KS_MANAGER_LISTEN").value_or(kDefaultManagerListen);
  const std::filesystem::path data = options.data_dir;
  console.Out() << absl::StrFormat(
      "Installed and started \"%s\": its Manager, which runs %s.\n  program:  %s\n  settings: "
      "%s\n  data:     %s\n",
      b.service.display_name, b.product, program, options.config, options.data_dir);
  console.Out() << absl::StrFormat(
      "The Manager (start, stop, health, logs) listens on %s (KS_MANAGER_LISTEN); its first "
      "password, for the account \"manager\", is in %s once it has started.\n",
      listen, (data / "manager" / "manager-initial-password.txt").string());
  console.Out() << absl::StrFormat(
      "The first administrator's password is in %s once it has started.\n",
      (data / "initial-admin-password.txt").string());
}

}  // namespace

void RunServiceCommand(const Invocation& inv, Console& console, service::ServiceManager& services,
                       const std::string& program) {
  if (inv.second == "status") return Status(console, services);
  if (inv.second == "install") return Install(inv, console, services, program);
  if (inv.second == "uninstall") {
    services.Uninstall();
    console.Out() << "Service removed. The data folder and settings file were left in place.\n";
    return;
  }
  // Accepted here but left out of the usage text, because the Manager calls it and an operator
  // does not.
  if (inv.second == "restart-helper") return services.RestartHelper(stdout);
  // A missing second word ends here too, as an empty string matches none of the actions.
  throw InvalidArgument(StrCat("usage: ", brand::Current().executable,
                               " service install|uninstall|status [-config file]"));
}

void ServiceCommand(const Invocation& inv, Console& console, const Context&) {
  const std::string program = ProgramPath();
  const std::unique_ptr<service::ServiceManager> services = service::NewSystemd();
  RunServiceCommand(inv, console, *services, program);
}

}  // namespace ks::cli
