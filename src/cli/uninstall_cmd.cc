/*
 * Removes the installed service and, when asked, its data folder and settings file. The rights
 * check, the folder check and the operator's confirmation all come before the first removal, so a
 * refusal at any of them leaves the installation as it was. The service goes before the data, so
 * that the server is not left running on a folder being deleted.
 */
#include "cli/uninstall_cmd.h"

#include <absl/strings/str_format.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "cli/data_removal.h"
#include "service/systemd.h"
#include "settings/settings.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfirmWord = "remove";

// Starts from the default server folder and lets KS_DATA_DIR, looked up through the service's
// settings file, replace it. A service without a settings file keeps the default.
std::string DataFolderOf(const service::Installed& found) {
  std::string dir = settings::ServerDataDir();
  if (!found.config.empty()) {
    if (std::optional<std::string> named = settings::Lookup(found.config, "KS_DATA_DIR")) {
      dir = *named;
    }
  }
  return dir;
}

void Confirm(const std::string& data_dir, const std::string& config, std::istream& in,
             std::ostream& out) {
  out << absl::StrFormat(
      "This removes the service and ALL its data: %s and %s (the people, sources, questions and "
      "backups go with them).\nType %s to go on: ",
      data_dir, config.empty() ? "no settings file" : config, Quote(kConfirmWord));
  out.flush();
  // Stays empty when input has ended, which counts as a refusal. Surrounding spaces are trimmed
  // but case matters: " remove " passes, "Remove" does not.
  std::string answer;
  std::getline(in, answer);
  if (TrimSpace(answer) != kConfirmWord) throw FailedPrecondition("nothing removed");
}

void RemoveData(const std::string& data_dir, const std::string& config, std::ostream& out) {
  RemoveDataFolder(data_dir);
  if (!config.empty()) {
    std::error_code ignored;  // a settings file already gone is what was asked for
    fs::remove(config, ignored);
    fs::remove(config + ".bak", ignored);
  }
  out << "Data folder and settings file removed.\n";
}

}  // namespace

void RunUninstall(const InstallFlags& flags, const UninstallEnv& env, std::ostream& out) {
  if (!env.is_admin()) throw PermissionDenied("run it as root (sudo)");
  const std::optional<service::Installed> found = env.services->Find();
  if (!found) {
    // Returns normally, so removing a service that is not there is no failure. Even with
    // -remove-data nothing is deleted, since the folder is worked out from the installed entry.
    out << brand::Current().product << " is not installed as a service here.\n";
    return;
  }
  // Worked out before Uninstall, while the settings file that may name the folder still exists.
  const std::string data_dir = DataFolderOf(*found);
  if (flags.remove_data) {
    // Refused before anything is removed, the service included.
    CheckRemovableDataFolder(data_dir);
    if (!flags.yes) Confirm(data_dir, found->config, *env.in, out);
  }
  env.services->Uninstall();
  out << "Service removed.\n";
  if (flags.remove_data) {
    RemoveData(data_dir, found->config, out);
  } else {
    out << absl::StrFormat(
        "The data folder (%s) and the settings file (%s) are kept: installing again uses them.\n",
        data_dir, found->config);
  }
  if (!found->program.empty()) {
    // Names the folder that holds the program: /opt/ks/server gives /opt/ks.
    out << "Delete the program folder yourself once this window is closed: "
        << fs::path(found->program).parent_path().string() << "\n";
  }
}

void UninstallCommand(const Invocation& inv, Console& console, const Context&) {
  const std::unique_ptr<service::ServiceManager> services = service::NewSystemd();
  // The fields not named here keep their defaults, the real administrator check and standard
  // input.
  RunUninstall(inv.options.install, {.services = services.get()}, console.Out());
}

}  // namespace ks::cli
