// File: cli/verify_cmd.h
//
// The `verify` and `verify-package` commands: `verify` checks a server package folder (by
// default the running program's own) against its signature and file list; `verify-package`
// checks an unpacked desktop package before a desktop installer puts it in place. Both read
// only. The installer runs `verify` on its own package folder.
//
// Example:
//   RunVerify({}, ReleaseKey(), program_dir, std::cout);
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/context.h"
#include "cli/dispatch.h"
#include "release/key.h"

namespace ks::cli {

// `verify` on `args` (at most one folder; `program_dir` when none) with `key` (nullopt in a
// development build, which prints why nothing can be verified and succeeds).
void RunVerify(const std::vector<std::string>& args, const std::optional<release::PublicKey>& key,
               const std::filesystem::path& program_dir, std::ostream& out);

// `verify-package` on `args` (exactly one folder) for this program's version and system;
// without a key it fails, since nothing could be proved.
void RunVerifyPackage(const std::vector<std::string>& args,
                      const std::optional<release::PublicKey>& key, std::ostream& out);

// The commands as the dispatcher runs them, with the built-in release key.
void VerifyCommand(const Invocation& inv, Console& console, const Context& ctx);
void VerifyPackageCommand(const Invocation& inv, Console& console, const Context& ctx);

}  // namespace ks::cli
