// File: cli/install_cmd.h
//
// The `install` command: sets up the server edition from an unpacked server package. It
// checks the package and this computer (root, no earlier installation, free ports, free disk
// space) before it changes anything, copies the package folder to the install folder, has the
// service layer write the settings file, make the data folder and register and start the
// service, waits until the application and the Manager answer, and prints where to reach them
// and how to sign in the first time. Nothing is undone after a failure.
//
// Everything the command learns from the computer comes through `InstallEnv`, so tests run it
// against the fake service manager under temporary folders.
//
// Example:
//   RunInstall(invocation.options.install, env, std::cout);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/context.h"
#include "cli/dispatch.h"
#include "cli/install_support.h"
#include "cli/net_checks.h"
#include "cli/options.h"
#include "release/key.h"
#include "service/service.h"

namespace ks::cli {

inline constexpr const char* kDefaultAppListen = "127.0.0.1:8930";
inline constexpr const char* kDefaultInstallManagerListen = "0.0.0.0:8931";

struct InstallEnv {
  service::ServiceManager* services = nullptr;    // REQUIRES: set
  std::string program;                            // the running program, links resolved
  std::optional<release::PublicKey> release_key;  // none in a development build
  std::function<bool()> is_admin = service::IsAdmin;
  std::function<bool(std::string_view address)> in_use = InUse;
  std::function<std::optional<uint64_t>(const std::filesystem::path&)> free_bytes = FreeBytes;
  std::function<std::vector<std::string>()> addresses = SystemAddresses;
  std::function<std::string()> host_name = SystemHostName;
  absl::Duration wait_limit = absl::Minutes(3);
  WaitClock wait;
};

// Runs the installation; throws the first failure with its whole message.
void RunInstall(const InstallFlags& flags, const InstallEnv& env, std::ostream& out);

// The command as the dispatcher runs it, on systemd and the built-in release key.
void InstallCommand(const Invocation& inv, Console& console, const Context& ctx);

}  // namespace ks::cli
