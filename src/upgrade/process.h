// File: upgrade/process.h
//
// Starting the programs an upgrade checks: the new program asked its `version`, and a program
// started once in server mode with its output in a file. Never through a shell; each child
// runs in its program's own folder.
//
// Thread safety: each call works on its own child; a started program's Running is stopped by
// its owner while its own waiting task finishes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/files.h"
#include "upgrade/system.h"

namespace ks::upgrade {

// Everything `argv` printed on standard output and standard error; the end of the context
// kills it. Throws IoError "<program> version: <why>: <output trimmed>" when it cannot start,
// ends with a non-zero status or is killed.
std::string RunCollecting(const Context& ctx, const std::vector<std::string>& argv);

// Starts `argv` with standard output and error going to `output` (owned from here on) and no
// standard input. Throws IoError when it cannot start.
std::unique_ptr<Running> StartWithOutput(const std::vector<std::string>& argv, UniqueFd output);

}  // namespace ks::upgrade
