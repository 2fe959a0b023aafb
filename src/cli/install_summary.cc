/*
 * Works out under which addresses the installed server answers and prints them with the first
 * sign-in details. ReachFor reads the settings file, and its result serves both the wait for the
 * start and PrintSummary. The passwords come from files in the data folder, so the summary is
 * meant for the time after the service has started.
 */
#include "cli/install_summary.h"

#include <absl/strings/str_format.h>

#include <filesystem>
#include <optional>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "brand/brand.h"
#include "cli/install_cmd.h"
#include "cli/install_support.h"
#include "cli/net_checks.h"
#include "settings/settings.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

// The size limit handed to ReadFile for a password file, of which just the first line is used.
constexpr size_t kPasswordFileLimit = 4096;

// The first line of a first-password file, trimmed; nullopt when it cannot be read.
std::optional<std::string> FirstPassword(const fs::path& file) {
  try {
    return std::string(TrimSpace(FirstLineOf(ReadFile(file, kPasswordFileLimit))));
  } catch (const KindError&) {  // not written yet, or unreadable: its path is shown instead
    return std::nullopt;
  }
}

}  // namespace

Reach ReachFor(const std::string& settings_file, const std::string& manager_listen) {
  Reach reach;
  reach.app_listen = settings::Lookup(settings_file, "KS_LISTEN").value_or(kDefaultAppListen);
  reach.manager_listen =
      settings::Lookup(settings_file, "KS_MANAGER_LISTEN").value_or(manager_listen);
  // Only the presence of a certificate setting matters here, and the one scheme is used for both
  // the app and the Manager.
  reach.scheme = settings::Lookup(settings_file, "KS_TLS_CERT") ? "https" : "http";
  return reach;
}

void PrintSummary(const SummaryFacts& facts, std::ostream& out) {
  const Reach& r = facts.reach;
  // Kept because the Manager's address is printed twice, once for its start page and once with
  // /network added.
  const std::string manager = Reachable(r.manager_listen, facts.host);
  out << absl::StrFormat("\n%s is installed.\n\n", brand::Current().product);
  out << absl::StrFormat("  The app          %s://%s\n", r.scheme,
                         Reachable(r.app_listen, facts.host));
  if (IsLoopback(r.app_listen)) {
    out << "                   (this computer only: to let people reach it, set its address and a "
           "certificate on the Manager's Settings and Certificates pages)\n";
  }
  out << absl::StrFormat(
      "  The Manager      %s://%s   (start, stop, upgrades, backups, certificates, settings, "
      "logs)\n",
      r.scheme, manager);
  out << absl::StrFormat(
      "  Firewall         %s://%s/network   (the ports and addresses to open, with a check and a "
      "CSV)\n",
      r.scheme, manager);

  const fs::path data = facts.data_dir;
  const fs::path manager_file = data / "manager" / "manager-initial-password.txt";
  // The password itself is shown when the file can be read, otherwise the path where to look for
  // it. The app's sign-in below works the same way, and each falls back on its own.
  if (const std::optional<std::string> password = FirstPassword(manager_file)) {
    out << absl::StrFormat("\n  Manager sign-in:   %s / %s\n", "manager", *password);
  } else {
    out << absl::StrFormat("\n  Manager sign-in:   %s, password in %s\n", "manager",
                           manager_file.string());
  }
  const fs::path admin_file = data / "initial-admin-password.txt";
  if (const std::optional<std::string> password = FirstPassword(admin_file)) {
    out << absl::StrFormat("  App sign-in:       admin / %s\n", *password);
  } else {
    out << absl::StrFormat("  App sign-in:       admin, password in %s\n", admin_file.string());
  }
  out << "  Both are one-time passwords: you choose your own at the first sign-in.\n";
  // The program's path is quoted so that one containing spaces still reads as a single word in the
  // command.
  out << absl::StrFormat(
      "\nUninstall: sudo %s uninstall   (as root; the data is kept unless you add -remove-data)\n",
      Quote(facts.program));
}

}  // namespace ks::cli
