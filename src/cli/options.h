// File: cli/options.h
//
// The one option set of the executable and the parsing of a command line into a command
// word, an optional second word, further words and options. Options are written with one
// or two dashes and may stand before, between or after the words; a text option takes its
// value as the next word or after "="; a switch given alone is true and may be given as
// "=true" or "=false". Parsing is a pure function of its input.
//
// Example:
//   ks::cli::ParseOutcome p = ks::cli::ParseCommandLine({"serve", "-config", "a.env"}, "Kestrane");
//   if (p.exit_code) { std::cerr << p.message; return *p.exit_code; }
//   // p.invocation.command == "serve", p.invocation.options.config == "a.env"

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::cli {

// The certificate options of `manage cert`; `verb` is the word after "cert".
struct CertFlags {
  std::string verb;
  std::string cert;
  std::string key;
  std::string chain;
  std::string pfx;
  std::string password_file;
  std::string names;
  std::string key_type;
  std::string out;
  bool no_restart = false;
};

// The options of `install` and `uninstall`.
struct InstallFlags {
  std::string prefix;
  std::string app_listen;
  std::string manager_listen;
  std::string data_dir;
  bool remove_data = false;
  bool yes = false;
};

struct Options {
  bool no_browser = false;
  bool no_tray = false;
  std::string config;
  bool yes = false;
  bool dry_run = false;
  bool force = false;
  CertFlags cert;
  InstallFlags install;
};

// One parsed command line.
struct Invocation {
  std::string command;            // "desktop" when no word was given
  std::string second;             // for service, restore, upgrade and manage
  std::vector<std::string> rest;  // verify and verify-package only
  Options options;
};

// The result of parsing: either an invocation, or an exit code with the text for standard
// error (an option problem with the option list: 2; "-h" or "-help": the option list, 0;
// extra words: "unexpected %q", 2).
struct ParseOutcome {
  Invocation invocation;
  std::optional<int> exit_code;
  std::string message;
};

// Parses the arguments (without the program name). `executable` names the option set in the
// option list; `file_stem` names the default settings file in the help of -config.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args, std::string_view executable,
                              std::string_view file_stem);

// The option list shown for -h and after an option problem.
std::string OptionList(std::string_view executable, std::string_view file_stem);

}  // namespace ks::cli
