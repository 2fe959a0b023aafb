/*
 * Carries out the manage command: it runs the Manager directly or under the system service, resets
 * its password, or hands over to the certificate command. ManageCommand picks the path from the
 * second word, and both ways of running meet in RunManager, which loads the settings, fills
 * manager::Options and calls manager::Run. A manager::ErrRestart from there leads to
 * RestartManager: outside the service a new process is spawned, under it systemd is asked to start
 * the program again once this process has ended. Other errors travel on to the caller.
 */
#include "cli/manage_cmd.h"

#include <absl/strings/str_format.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "api/server.h"
#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "cli/cert_cmd.h"
#include "cli/forwarding.h"
#include "cli/program_path.h"
#include "cli/release_key.h"
#include "logging/logging.h"
#include "manager/console.h"
#include "service/systemd.h"
#include "settings/editing.h"
#include "settings/settings.h"

#ifndef KS_RELEASE_KEY
#define KS_RELEASE_KEY ""
#endif

extern char** environ;

namespace ks::cli {
namespace {

// The exit code that makes systemd's restart-on-failure start the new program when no restart
// helper could be started.
constexpr int kExitRecovery = 3;

// This process's arguments after the program name, as it was started.
std::vector<std::string> OwnArguments() {
  // The kernel ends each argument with a zero byte, so "ks", "manage", "-config", "a.env" are read
  // as four words and the first is dropped. Empty arguments keep their place.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// A line for the journal: systemd reads the priority from the "<n>" prefix.
void JournalInfo(const std::string& text) {
  // Level 6 is informational. Outside the service nothing is written, so a terminal does not show
  // the prefix.
  if (service::IsService()) std::fprintf(stderr, "<6>%s\n", text.c_str());
}

// Starts `program` again with this process's arguments and standard streams, not waiting.
void StartAgainHere(const std::string& program) {
  std::vector<std::string> words = OwnArguments();
  words.insert(words.begin(), program);
  // posix_spawn wants a null-terminated array of writable pointers. They point into words, which
  // must not change or grow from here until the call returns.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns the error number itself, so rc is read here and not errno.
  if (rc != 0) {
    throw IoError(StrCat("restarting the Manager as ", program, ": ", std::strerror(rc),
                         " (start it again)"));
  }
}

void RestartManager(const std::string& program) {
  // Once the new process is started this one just returns, and RunManager ends normally.
  if (!service::IsService()) return StartAgainHere(program);
  try {
    service::NewSystemd()->StartAgainAfterExit(program);
  } catch (const std::exception& e) {  // systemd's own restart takes over
    JournalInfo(
        StrCat("The Manager ends so that the service manager starts it again as the new program "
               "(recovery action; no restart helper: ",
               e.what(), ")."));
    // _exit runs no destructors and flushes nothing, so buffered C output has to be written out
    // first. The exit must be a failure code, or systemd's restart-on-failure would not act.
    std::fflush(nullptr);
    ::_exit(kExitRecovery);
  }
  JournalInfo("The Manager stops; the service starts again at once as the new program.");
  // Thrown outside the try block, so the handler above cannot mistake it for a failed restart
  // helper.
  throw service::RestartRequested();
}

manager::Forwarded ForwardSyslog(const slog::Logger& logger, const settings::Settings& s) {
  const brand::Brand& b = brand::Current();
  Forwarding forwarding =
      Forward(logger, SyslogConfig(s, logging::SyslogApp(b.executable, /*manager=*/true)));
  return {forwarding.logger, std::move(forwarding.close), forwarding.error};
}

void RunManager(const Context& ctx, const std::string& config, Console& console) {
  std::string settings_file = ServerSettingsFile(config);
  std::error_code ec;
  // A relative path is fixed against the present working folder, so it names the same file if that
  // folder changes later; if this fails, the path stays as given.
  if (const std::filesystem::path absolute = std::filesystem::absolute(settings_file, ec); !ec) {
    settings_file = absolute.string();
  }
  settings::Settings s = settings::Load(settings_file, {});
  // Read once before the run, so that the options and a later restart use the same path.
  const std::string program = ProgramPath();
  ReleaseKey();  // throws for a damaged built-in key
  const brand::Brand& b = brand::Current();
  JournalInfo(absl::StrFormat("%s Manager %s starting on %s; the app on %s. Data: %s.", b.product,
                              VersionText(), s.manager_listen, s.listen, s.data_dir));
  manager::Options options{.settings = s,
                           .config_file = settings_file,
                           .program = program,
                           .version = VersionText(),
                           .out = &console.Out(),
                           .release_key = KS_RELEASE_KEY,
                           .settings_template = settings::BrandedTemplate(),
                           .open_store = manager::OpenAccountStore,
                           .forward_syslog = ForwardSyslog,
                           .handler = manager::ConsoleHandler,
                           .web = api::EmbeddedTree("manager/")};
  try {
    manager::Run(ctx, std::move(options));
  } catch (const manager::ErrRestart&) {
    JournalInfo(absl::StrFormat("%s Manager %s restarting as the program now at %s.", b.product,
                                VersionText(), program));
    RestartManager(program);
  }
}

bool PermissionFailure(const std::exception& e) {
  if (Is<PermissionDenied>(e)) return true;
  if (const auto* fs = As<std::filesystem::filesystem_error>(e)) {
    return fs->code() == std::errc::permission_denied;
  }
  // Last resort for errors that carry the system's message only as text. A filesystem_error does
  // not get this far: its code alone decides.
  return std::string_view(e.what()).find(std::strerror(EACCES)) != std::string_view::npos;
}

}  // namespace

std::string PermissionHint(std::string_view cause) {
  return StrCat(cause,
                " (run it as the account the Manager runs as: root on Linux and macOS, an "
                "Administrator on Windows)");
}

void ResetManagerPassword(const Invocation& inv, Console& console,
                          const manager::OpenStore& open_store) {
  const settings::Settings s = settings::Load(ServerSettingsFile(inv.options.config), {});
  const brand::Brand& b = brand::Current();
  manager::PasswordReset reset;
  try {
    reset = manager::ResetPassword(s, StrCat(b.executable, " manage reset-password"), open_store);
  } catch (const std::exception& e) {  // only a refused permission is answered; the rest travels on
    if (PermissionFailure(e)) throw PermissionDenied(PermissionHint(e.what()));
    // A bare throw passes on the original exception with its own type; throwing e would cut it
    // down to std::exception.
    throw;
  }
  console.Out() << absl::StrFormat(
      "Data: %s\nNew one-time password for the Manager's account \"%s\": %s\n(also in %s; it must "
      "be changed at the next sign-in; the account is unlocked and signed out everywhere)\n",
      s.data_dir, "manager", reset.password, reset.file);
}

void ManageCommand(const Invocation& inv, Console& console, const Context& ctx) {
  const brand::Brand& b = brand::Current();
  if (inv.second == "reset-password") {
    return ResetManagerPassword(inv, console, manager::OpenAccountStore);
  }
  if (inv.second == "cert") return CertCommand(inv, console, CertRestart{});
  if (!inv.second.empty()) {
    throw InvalidArgument(StrCat("usage: ", b.executable,
                                 " manage [reset-password | cert show|install|csr] [-config "
                                 "settings file]"));
  }
  // Under the service RunManager gets the context that RunService hands over, not ctx.
  if (!service::IsService()) return RunManager(ctx, inv.options.config, console);
  const int code = service::RunService(
      [&](const Context& service_ctx) { RunManager(service_ctx, inv.options.config, console); });
  if (code != 0) throw IoError("the Manager stopped by itself");
}

}  // namespace ks::cli
