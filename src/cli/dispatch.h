// File: cli/dispatch.h
//
// The entry point of the executable: parses the command line, runs one command from the
// command table and turns its result into messages and an exit code (0 success, 1 the
// command failed, 2 a bad option, an unknown command or extra words, 3 the Manager could not
// start its restart helper). Commands whose code is not part of this build are recognised
// and fail with a message saying so.
//
// The console, the message box and the wait before a console window closes go through
// `Console`, so tests can watch them. `Run` is not reentrant with respect to the process's
// signal handlers; call it once per process.
//
// Example (main):
//   ks::cli::StdConsole console;
//   return ks::cli::Run(std::vector<std::string>(argv + 1, argv + argc), console);

#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "cli/options.h"

namespace ks::cli {

// What a command sees of the process's console and desktop.
class Console {
 public:
  virtual ~Console() = default;
  virtual std::ostream& Out() = 0;
  virtual std::ostream& Err() = 0;
  // Shows a failed desktop start to a person who may not see a console.
  virtual void ShowStartError(std::string_view title, std::string_view text) = 0;
  // Keeps a console window that closes with the process open until the user has read it.
  virtual void PauseBeforeExit() = 0;
};

// The process's own console. On Linux there is no message box to show and a terminal stays
// open after the process ends, so ShowStartError and PauseBeforeExit do nothing.
class StdConsole : public Console {
 public:
  std::ostream& Out() override;
  std::ostream& Err() override;
  void ShowStartError(std::string_view, std::string_view) override {}
  void PauseBeforeExit() override {}
};

// A command of the table; throws to fail. The long-running commands (desktop, serve, the
// plain manage) get a context that ends on an interrupt or a termination request; the
// others get a context that never ends.
using CommandFunc = std::function<void(const Invocation&, Console&, const Context&)>;

// The command words in the order the "unknown command" message lists them ("desktop" is
// the default and not listed).
const std::vector<std::string>& CommandNames();

// The function of a command built into this program, or nullptr when the command exists but
// is not available in this build, or when the word names no command.
CommandFunc FindCommand(std::string_view word);

// Parses `args` (without the program name), runs the command and returns the exit code.
int Run(const std::vector<std::string>& args, Console& console);

// The version text of this build.
std::string VersionText();

// The server's settings file: `config` when not empty, else KS_CONFIG when not empty, else
// the brand's settings file name beside the running executable (empty when the executable's
// own path cannot be found).
std::string ServerSettingsFile(std::string_view config);

// The data folder and settings file for the offline maintenance commands.
struct DataDirChoice {
  std::string data_dir;
  std::string settings_file;
};
DataDirChoice DataDirFor(std::string_view config);

// Whether `text` is exactly the path of a one-time sign-in link, as a running desktop copy
// answers a hand-over: "/api/auth/link?code=" and 64 lower-case hexadecimal digits.
bool IsSignInLink(std::string_view text);

// Whether `path` exists and is not a folder.
bool FileExists(const std::string& path);

}  // namespace ks::cli
