// File: cli/reset_admin_cmd.h
//
// The `reset-admin` command: gives the first administrator of a data folder a new one-time
// password when nobody can sign in any more. It works on the folder's database directly; the
// database's own locking keeps it apart from a running server.
//
// Example:
//   RunResetAdmin("/var/lib/kestrane-3", std::cout);
#pragma once

#include <filesystem>
#include <ostream>

#include "base/context.h"
#include "cli/dispatch.h"

namespace ks::cli {

// Resets the first administrator of `data_dir` and prints the new password. Throws NotFound
// "no <product> data in ..." when the folder holds no app.db, and refuses (creating nothing)
// when vault.key is missing while the database holds values sealed with it.
void RunResetAdmin(const std::filesystem::path& data_dir, std::ostream& out);

// The command as the dispatcher runs it: the data folder of -config, KS_CONFIG or the default.
void ResetAdminCommand(const Invocation& inv, Console& console, const Context& ctx);

}  // namespace ks::cli
