// File: cli/program_path.h
//
// Where the running program lies, for the commands that install, check or hand on this
// program's own folder.
#pragma once

#include <string>

namespace ks::cli {

// The running program's path with links resolved (unresolved when resolving fails). Throws
// IoError "finding this program's path: ..." when the system cannot give it at all.
std::string ProgramPath();

}  // namespace ks::cli
