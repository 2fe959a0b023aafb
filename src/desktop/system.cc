#include "desktop/system.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/sigpipe.h"

extern char** environ;

namespace ks::desktop {
namespace {

// Starts `argv` found on PATH with `stdin_fd` as its standard input (-1: this process's).
// Gives its pid; throws Unavailable when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, int stdin_fd) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  // This process holds the stop signals back for its watcher; the program started gets the
  // usual handling of every signal.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    throw Unavailable(std::string("starting ") + argv[0] + ": " + std::strerror(failed));
  }
  return pid;
}

// Reaps a program started without waiting, so that it leaves no zombie behind.
void ReapLater(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

void OpenBrowser(const std::string& target) { ReapLater(Spawn({"xdg-open", target}, -1)); }

void OpenFolder(const std::string& folder) {
  try {
    OpenBrowser(folder);
  } catch (const Unavailable&) {  // nothing to show the folder with: the menu item does nothing
  }
}

bool CopyToClipboard(std::string_view text) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  pid_t pid = 0;
  try {
    pid = Spawn({"xclip", "-selection", "clipboard"}, read_end.get());
  } catch (const Unavailable&) {  // no clipboard program: the caller goes on without
    return false;
  }
  read_end.Close();
  bool written = true;
  try {
    const ScopedNoSigpipe no_sigpipe;
    WriteAll(write_end.get(), text);
  } catch (const std::exception&) {  // the program ended early; its status tells
    written = false;
  }
  write_end.Close();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ks::desktop
