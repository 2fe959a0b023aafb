/*
 * Starts a program with posix_spawn, wired to this process by two pipes, then feeds, reads, kills
 * and reaps it. Start keeps the writing end of the input pipe, used by WriteInput and CloseInput,
 * and the reading end of the output pipe, which ReadLines can split into lines. One mutex guards
 * the input descriptor and the reaped mark, and that mark ties Kill to WaitExit. Destroying the
 * object neither kills nor waits, so WaitExit has to run first for the child to be reaped.
 */
#include "manager/process.h"

#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "base/sigpipe.h"

namespace ks::manager {
namespace {

// Owns whichever ends are not -1, so a throw halfway through Start leaks no descriptor. Take
// empties a slot to pass its end on to a new owner.
struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

void OpenPipe(Pipe& pipe, std::string_view program) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    Errorf<IoError>("starting %s: making a pipe: %s", std::string(program), std::strerror(errno));
  }
  pipe.read = fds[0];
  pipe.write = fds[1];
}

int Take(int& fd) { return std::exchange(fd, -1); }

// The child starts with every signal at its default and none blocked, whatever this process
// blocks or ignores for itself.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup(int input, int output) {
    posix_spawn_file_actions_init(&actions);
    // The pipe ends are close-on-exec, but the copies dup2 makes are not, so these three streams
    // survive into the program.
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An exec resets caught signals but leaves ignored ones ignored, so these are put back to
    // their default by name.
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2}) {
      sigaddset(&defaults, sig);
    }
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);  // a group of its own, led by the child
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// The pointers refer into `texts`, which must stay alive and unchanged until the spawn is done;
// the nullptr at the end is the end mark argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const Prepared& prepared) {
  Pipe input;
  Pipe output;
  OpenPipe(input, prepared.program);
  OpenPipe(output, prepared.program);
  std::vector<std::string> argv_texts{prepared.program};
  argv_texts.insert(argv_texts.end(), prepared.args.begin(), prepared.args.end());
  std::vector<std::string> env_texts = prepared.env;
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);
  pid_t pid = 0;
  int failed;
  {
    SpawnSetup setup(input.read, output.write);
    failed = ::posix_spawn(&pid, prepared.program.c_str(), &setup.actions, &setup.attr, argv.data(),
                           envp.data());
  }
  // posix_spawn returns its error number instead of reporting through errno.
  if (failed != 0) {
    Errorf<IoError>("starting %s: %s", prepared.program, std::strerror(failed));
  }
  // Our copies of the child's ends close here, so the output pipe ends with the child.
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, Take(input.write), Take(output.read)));
}

ChildProcess::~ChildProcess() {
  CloseInput();
  ::close(output_);
}

bool ChildProcess::WriteInput(std::string_view text) {
  std::lock_guard lock(mu_);
  if (input_ < 0) return false;
  // Writing to a pipe whose reader has gone raises SIGPIPE, which by default would end this
  // process; held off, the write fails and the result is false.
  ScopedNoSigpipe no_sigpipe;
  while (!text.empty()) {
    ssize_t n = ::write(input_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void ChildProcess::CloseInput() {
  std::lock_guard lock(mu_);
  if (input_ >= 0) ::close(std::exchange(input_, -1));
}

void ChildProcess::Kill() {
  std::lock_guard lock(mu_);
  // The group id equals the child's pid, because SpawnSetup asks for group 0; the minus sign
  // addresses the whole group.
  if (!reaped_) ::kill(-pid_, SIGKILL);
}

ExitStatus ChildProcess::WaitExit() {
  // Wait without reaping first, so that Kill can never reach a group id the system has
  // handed on to another process.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  int status = 0;
  {
    std::lock_guard lock(mu_);
    // The child has ended by now, so the lock is held just briefly. Reaping and setting the mark
    // under one lock leaves Kill no moment between the two.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  // A signal leaves the code at 0, so the message is what tells it from a clean exit.
  ExitStatus out;
  if (WIFEXITED(status)) {
    out.code = WEXITSTATUS(status);
    if (out.code != 0) out.message = absl::StrFormat("exit status %d", out.code);
  } else if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    out.message = sig == SIGKILL ? "signal: killed" : absl::StrFormat("signal: %s", strsignal(sig));
  }
  return out;
}

// `max_line` must be above 0, or the cutting loop would never end. `line` gets a view into a
// buffer that changes afterwards, so it must copy what it wants to keep.
void ReadLines(int fd, size_t max_line, const std::function<void(std::string_view)>& line) {
  std::string pending;
  char chunk[64 << 10];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<size_t>(n));
    size_t start = 0;
    for (;;) {
      size_t end = pending.find('\n', start);
      if (end == std::string::npos) {
        // Cutting before a line end has come keeps `pending` bounded when the child never writes
        // one.
        while (pending.size() - start >= max_line) {
          line(std::string_view(pending).substr(start, max_line));
          start += max_line;
        }
        break;
      }
      std::string_view text = std::string_view(pending).substr(start, end - start);
      // With `max_line` 4, "abcdefghij\n" read in one go is handed over as abcd, efgh and ij.
      while (text.size() > max_line) {
        line(text.substr(0, max_line));
        text.remove_prefix(max_line);
      }
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      line(text);
      start = end + 1;
    }
    pending.erase(0, start);
  }
  if (!pending.empty()) line(pending);
}

}  // namespace ks::manager
