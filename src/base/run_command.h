// File: base/run_command.h
//
// Runs a program with its arguments, never through a shell, and collects what it printed on
// standard output and standard error together. The program is looked up on PATH when its name
// has no slash. Thread-safe: each call runs its own child.
//
// Example:
//   CommandResult r = RunCommand({"systemctl", "daemon-reload"});
//   if (r.exit_code != 0) ...
#pragma once

#include <string>
#include <vector>

namespace ks {

struct CommandResult {
  int exit_code = 0;   // the child's exit status; 128 + n when signal n ended it
  std::string output;  // standard output and standard error, interleaved as written
};

// Throws IoError when the program cannot be started at all (not found, not executable).
// `extra_env` entries ("NAME=value") are added to this process's environment for the child.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extra_env = {});

}  // namespace ks
