// File: cli/program_path.h
//
// The running program's own path, as the commands that install, supervise or replace it need
// it. Thread-safe.
#pragma once

#include <string>

namespace ks::cli {

// This program's path with links resolved (the unresolved path when resolving fails). Throws
// IoError when the system cannot give the path at all.
std::string ProgramPath();

}  // namespace ks::cli
