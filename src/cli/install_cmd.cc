/*
 * Installs the server edition in a fixed sequence: plan, check, copy, register the service, wait,
 * print the summary. One Plan carries the paths and addresses through the steps, and InstallEnv
 * supplies the answers about the computer. The package and computer checks run before the first
 * step that writes, so a refusal there leaves no files behind. A step stops the run by throwing.
 */
#include "cli/install_cmd.h"

#include <absl/strings/str_format.h>

#include <system_error>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "cli/install_summary.h"
#include "cli/program_path.h"
#include "cli/release_key.h"
#include "cli/verify_cmd.h"
#include "service/systemd.h"
#include "settings/editing.h"
#include "settings/settings.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

// Below 1 GiB (1,073,741,824 bytes) the installation is refused; from there up to 10 GiB it goes
// on with a note.
constexpr uint64_t kNeededBytes = uint64_t{1} << 30;
constexpr uint64_t kComfortableBytes = uint64_t{10} << 30;

// The places and addresses one run works with, options already defaulted.
struct Plan {
  fs::path package_dir;
  fs::path prefix;
  fs::path program;  // the installed program
  std::string config;
  std::string data_dir;
  std::string app_listen;
  std::string manager_listen;
  settings::Values addresses;  // only what was given as an option
};

// Fills each place from its option or else its default, without touching the disk for the
// program's own paths: a program at /tmp/pkg/app with the prefix /opt/app gives the package folder
// /tmp/pkg and the installed program /opt/app/app.
Plan MakePlan(const InstallFlags& flags, const InstallEnv& env) {
  Plan plan;
  plan.package_dir = fs::path(env.program).parent_path();
  plan.prefix = FirstNonEmpty({flags.prefix, DefaultPrefix()});
  plan.program = plan.prefix / fs::path(env.program).filename();
  plan.config = service::DefaultEnvFile(plan.program.string());
  plan.data_dir = FirstNonEmpty({flags.data_dir, settings::ServerDataDir()});
  plan.app_listen = FirstNonEmpty({flags.app_listen, kDefaultAppListen});
  plan.manager_listen = FirstNonEmpty({flags.manager_listen, kDefaultInstallManagerListen});
  // Only an address given as an option is recorded. Defaults stay out, so that WriteAddresses does
  // not overwrite addresses already in a settings file with them.
  if (!FirstNonEmpty({flags.app_listen}).empty()) plan.addresses["KS_LISTEN"] = plan.app_listen;
  if (!FirstNonEmpty({flags.manager_listen}).empty()) {
    plan.addresses["KS_MANAGER_LISTEN"] = plan.manager_listen;
  }
  return plan;
}

void Step(std::ostream& out, std::string_view title) { out << "\n— " << title << "\n"; }

void CheckPackage(const Plan& plan, const InstallEnv& env, std::ostream& out) {
  Step(out, "Checking the package");
  try {
    RunVerify({plan.package_dir.string()}, env.release_key, plan.package_dir, out);
  } catch (const std::exception& e) {  // every failed check means the same: not as released
    // Whatever kind of error the check threw, the caller sees FailedPrecondition with the first
    // message kept and the advice added.
    throw FailedPrecondition(StrCat(e.what(),
                                    "\nThe package is not as released: download it again, or "
                                    "compare it with the published SHA256SUMS."));
  }
}

void CheckNotInstalled(const InstallEnv& env) {
  const std::optional<service::Installed> found = env.services->Find();
  if (!found) return;
  const brand::Brand& b = brand::Current();
  Errorf<FailedPrecondition>(
      "%s is already installed here (%s, program %s).\nTo upgrade, upload the new package on the "
      "Manager's Upgrade page (or run %s upgrade <package.zip>). To install again from scratch, "
      "run uninstall first",
      b.product, found->manager, found->program, b.executable);
}

void CheckPort(std::string_view key, std::string_view option, const std::string& address,
               const InstallEnv& env) {
  // The form of the address is checked before the port is probed, so a malformed address is
  // reported as an invalid argument and not as a taken port.
  if (std::optional<std::string> problem = settings::CheckAddress(key, address)) {
    throw InvalidArgument(*problem);
  }
  if (env.in_use(address)) {
    Errorf<FailedPrecondition>("port %s is taken by another program (%s): choose another with -%s",
                               PortText(address), key, option);
  }
}

void CheckSpace(const fs::path& folder, const InstallEnv& env, std::ostream& out) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  // The install or data folder may not exist yet, so the space is measured at the parent that
  // ExistingParent finds. If the absolute path cannot be formed, the folder is used as given.
  const std::optional<uint64_t> free = env.free_bytes(ExistingParent(ec ? folder : absolute));
  // Unknown free space does not stop the installation.
  if (!free) return;
  if (*free < kNeededBytes) {
    Errorf<FailedPrecondition>("only %s free for %s: at least 1 GB is needed", Gb(*free),
                               folder.string());
  }
  if (*free < kComfortableBytes) {
    out << absl::StrFormat(
        "  Note: %s free for %s. Questions and their records take a few GB a month for a hundred "
        "people.\n",
        Gb(*free), folder.string());
  }
}

void CheckComputer(const Plan& plan, const InstallEnv& env, std::ostream& out) {
  Step(out, "Checking this computer");
  // Tested before the other checks, so that someone without root rights gets this message first.
  if (!env.is_admin()) throw PermissionDenied("run it as root (sudo)");
  CheckNotInstalled(env);
  CheckPort("KS_LISTEN", "app-listen", plan.app_listen, env);
  CheckPort("KS_MANAGER_LISTEN", "manager-listen", plan.manager_listen, env);
  CheckSpace(plan.prefix, env, out);
  CheckSpace(plan.data_dir, env, out);
  out << absl::StrFormat("  Administrator rights, ports %s and %s free, disk space: fine.\n",
                         PortText(plan.app_listen), PortText(plan.manager_listen));
}

void CopyProgram(const Plan& plan, std::ostream& out) {
  Step(out, StrCat("Copying the program to ", plan.prefix.string()));
  // Happens when the package was unpacked in the install folder itself; copying a tree onto itself
  // is skipped.
  if (Same(plan.package_dir, plan.prefix)) {
    out << "  Already there.\n";
    return;
  }
  try {
    CopyTree(plan.package_dir, plan.prefix);
  } catch (...) {  // rethrown, naming the install folder
    Wrap(StrCat("copying to ", plan.prefix.string()));
  }
}

// Writes the addresses given as options into the settings file, keeping its comments and
// order, and leaves no copy of the file before.
void WriteAddresses(const std::string& settings_file, const settings::Values& addresses) {
  // With no address options the settings file is not rewritten at all, and no backup is looked
  // for.
  if (addresses.empty()) return;
  try {
    settings::WriteFile(settings_file, settings::BrandedTemplate(), addresses);
  } catch (...) {  // rethrown, naming the file
    Wrap(StrCat("writing the addresses into ", settings_file));
  }
  std::error_code ec;
  const fs::path written = fs::weakly_canonical(settings_file, ec);
  // The backup is looked for beside the file that links lead to: if the settings path is a link to
  // /etc/app/main.env, the name is /etc/app/main.env.bak. A failed removal is ignored, since the
  // addresses are already written.
  fs::remove(StrCat((ec ? fs::path(settings_file) : written).string(), ".bak"), ec);
}

// Takes the plan by reference because it may change data_dir, which RunInstall uses afterwards for
// the log hint and the summary.
void InstallService(Plan& plan, const InstallEnv& env, std::ostream& out) {
  Step(out, "Installing the service");
  // Copied so that the callback owns its addresses and does not depend on the plan, which is
  // modified below.
  const settings::Values addresses = plan.addresses;
  env.services->Install(
      {.program = plan.program.string(),
       .config = plan.config,
       .data_dir = plan.data_dir,
       .settings_template = settings::BrandedTemplate(),
       .edit_settings = [addresses](const std::string& file, const service::InstallOptions&) {
         WriteAddresses(file, addresses);
       }});
  // An existing settings file's data folder wins over the one asked for.
  if (std::optional<std::string> named = settings::FileValue(plan.config, "KS_DATA_DIR")) {
    plan.data_dir = *named;
  }
  out << absl::StrFormat("  Service %s; settings %s; data %s.\n",
                         Quote(brand::Current().service.display_name), plan.config, plan.data_dir);
}

}  // namespace

void RunInstall(const InstallFlags& flags, const InstallEnv& env, std::ostream& out) {
  Plan plan = MakePlan(flags, env);
  CheckPackage(plan, env, out);
  CheckComputer(plan, env, out);
  CopyProgram(plan, out);
  InstallService(plan, env, out);

  Step(out, "Waiting for it to start");
  // Must follow InstallService: addresses given as options reach this point through the settings
  // file, and the Manager's planned address is only the fallback.
  const Reach reach = ReachFor(plan.config, plan.manager_listen);
  try {
    WaitHealthy(reach.scheme, reach.app_listen, reach.manager_listen, env.wait_limit, env.wait);
  } catch (const Timeout& e) {  // rethrown with where to look
    throw Timeout(absl::StrFormat("%s\nSee %s service status, and the logs in %s", e.what(),
                                  brand::Current().executable,
                                  (fs::path(plan.data_dir) / "logs").string()));
  }
  out << "  The app and the Manager answer.\n";
  PrintSummary({.reach = reach,
                .host = ThisHost(env.addresses(), env.host_name()),
                .data_dir = plan.data_dir,
                .program = plan.program.string()},
               out);
}

void InstallCommand(const Invocation& inv, Console& console, const Context&) {
  const std::unique_ptr<service::ServiceManager> services = service::NewSystemd();
  // The environment holds a plain pointer to the service manager, so services has to outlive env.
  InstallEnv env{.services = services.get(), .program = ProgramPath(), .release_key = ReleaseKey()};
  RunInstall(inv.options.install, env, console.Out());
}

}  // namespace ks::cli
