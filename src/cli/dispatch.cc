/*
 * Turns the words of the command line into one command call and its outcome into messages and an
 * exit code. Run parses, checks the word against the known names, looks up the function in a fixed
 * table and calls it; failures thrown by commands are caught there and printed. The remaining
 * functions find the settings file and data folder that commands work with.
 */
#include "cli/dispatch.h"

#include <absl/strings/str_join.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "cli/install_cmd.h"
#include "cli/manage_cmd.h"
#include "cli/release_key.h"
#include "cli/reset_admin_cmd.h"
#include "cli/restore_cmd.h"
#include "cli/serve.h"
#include "cli/service_cmd.h"
#include "cli/signals.h"
#include "cli/uninstall_cmd.h"
#include "cli/upgrade_cmd.h"
#include "cli/verify_cmd.h"
#include "desktop/instance.h"
#include "desktop/run.h"
#include "settings/settings.h"

#ifndef KS_VERSION
#define KS_VERSION "0.0.0-dev"
#endif

namespace ks::cli {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void VersionCommand(const Invocation&, Console& console, const Context&) {
  console.Out() << brand::Product() << " " << VersionText() << "\n" << ReleaseKeyLine() << "\n";
}

void DesktopCommand(const Invocation& inv, Console& console, const Context& stop) {
  desktop::RunDesktop({.no_browser = inv.options.no_browser,
                       .no_tray = inv.options.no_tray,
                       .version = VersionText()},
                      console.Out(), console.Err(), stop);
}

// The commands built into this program. The others of CommandNames() are recognised but
// not available yet.
const std::map<std::string, CommandFunc, std::less<>>& BuiltCommands() {
  // Allocated once and never destroyed, so the reference stays valid even while static objects are
  // torn down at exit. std::less<> lets FindCommand search with a string_view without building a
  // string.
  static const auto* table = new std::map<std::string, CommandFunc, std::less<>>{
      {"desktop", DesktopCommand},
      {"manage", ManageCommand},
      {"serve", ServeCommand},
      {"service", ServiceCommand},
      {"version", VersionCommand},
      {"install", InstallCommand},
      {"uninstall", UninstallCommand},
      {"reset-admin", ResetAdminCommand},
      {"restore", RestoreCommand},
      {"verify", VerifyCommand},
      {"verify-package", VerifyPackageCommand},
      {"upgrade", UpgradeCommand},
  };
  return *table;
}

// Commands whose failure is a start failure of an edition rather than a console command's.
bool IsStartCommand(const Invocation& inv) {
  // A bare "manage" counts as a start, while "manage" followed by a second word is a console
  // command. Run uses the answer twice: to choose the context and to choose the wording of a
  // failure.
  return inv.command == "desktop" || inv.command == "serve" ||
         (inv.command == "manage" && inv.second.empty());
}

std::string ExecutablePath() {
  // The link names the running program's file; if it cannot be read the result is empty, and
  // ServerSettingsFile then returns an empty path too.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace

std::ostream& StdConsole::Out() { return std::cout; }
std::ostream& StdConsole::Err() { return std::cerr; }

std::string VersionText() { return KS_VERSION; }

const std::vector<std::string>& CommandNames() {
  static const auto* names = new std::vector<std::string>{
      "serve",  "manage",         "reset-admin", "service",   "restore", "upgrade",
      "verify", "verify-package", "install",     "uninstall", "version"};
  return *names;
}

CommandFunc FindCommand(std::string_view word) {
  auto it = BuiltCommands().find(word);
  return it == BuiltCommands().end() ? nullptr : it->second;
}

int Run(const std::vector<std::string>& args, Console& console) {
  const brand::Brand& b = brand::Current();
  ParseOutcome parsed = ParseCommandLine(args, b.executable, b.file_stem);
  // An exit code from the parser means there is no command to run, so its message is printed and
  // that code is returned as it is.
  if (parsed.exit_code) {
    console.Err() << parsed.message;
    console.Err().flush();
    return *parsed.exit_code;
  }
  const Invocation& inv = parsed.invocation;
  const auto& names = CommandNames();
  // "desktop" is tested separately because CommandNames() leaves it out.
  bool known =
      inv.command == "desktop" || std::find(names.begin(), names.end(), inv.command) != names.end();
  if (!known) {
    console.Err() << "unknown command " << Quote(inv.command) << " (" << absl::StrJoin(names, ", ")
                  << "; nothing for the desktop edition)\n";
    console.Err().flush();
    return kExitUsage;
  }

  std::string error;
  try {
    CommandFunc command = FindCommand(inv.command);
    // A name listed in CommandNames() but absent from the table ends here, as a failure with exit
    // code 1 rather than a usage error with 2.
    if (!command) {
      throw Unavailable(ks::StrCat("the ", inv.command, " command is not available in this build"));
    }
    if (IsStartCommand(inv)) {
      // Lives only as long as the command; it is gone before a failure is reported below, also
      // when the command throws.
      InterruptContext interrupt;
      command(inv, console, interrupt.context());
    } else {
      command(inv, console, Context());
    }
    console.Out().flush();
    return 0;
  } catch (const std::exception& e) {
    // The command line's one boundary: every failure becomes its message.
    error = e.what();
  }
  // What the command printed before it failed is pushed out first, so that it comes ahead of the
  // error message.
  console.Out().flush();
  if (!IsStartCommand(inv)) {
    console.Err() << inv.command << ": " << error << "\n";
    console.Err().flush();
    return kExitFailed;
  }
  console.Err() << "\n" << b.product << " could not start: " << error << "\n";
  console.Err().flush();
  if (inv.command == "desktop") {
    console.ShowStartError(ks::StrCat(b.product, " could not start"), error);
    console.PauseBeforeExit();
  }
  return kExitFailed;
}

std::string ServerSettingsFile(std::string_view config) {
  if (!config.empty()) return std::string(config);
  const char* env = std::getenv("KS_CONFIG");
  if (env != nullptr && *env != '\0') return env;
  std::string exe = ExecutablePath();
  if (exe.empty()) return "";
  return (std::filesystem::path(exe).parent_path() / brand::Current().SettingsFile()).string();
}

// The existence of the settings file picks the default: the server's data folder if it is there,
// the desktop's if not. A KS_DATA_DIR found by the lookup replaces either one.
DataDirChoice DataDirFor(std::string_view config) {
  DataDirChoice choice;
  choice.settings_file = ServerSettingsFile(config);
  choice.data_dir =
      FileExists(choice.settings_file) ? settings::ServerDataDir() : settings::DesktopDataDir();
  if (auto dir = settings::Lookup(choice.settings_file, "KS_DATA_DIR")) choice.data_dir = *dir;
  return choice;
}

bool IsSignInLink(std::string_view text) { return desktop::IsSignInLink(text); }

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a file counts, while a link to a folder or to nothing does
  // not.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace ks::cli
