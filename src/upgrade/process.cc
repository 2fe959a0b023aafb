// Child processes of an upgrade run. A started program is reaped by one waiting task; it looks
// at the child's end without reaping it first, so that a kill can never reach another process
// that has taken over the number.
#include "upgrade/process.h"

#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

extern char** environ;

namespace ks::upgrade {
namespace {

constexpr auto kStopWait = std::chrono::seconds(150);
constexpr int kPollMillis = 100;

// Spawns `argv` in its program's folder with `out` as standard output and error and `in` as
// standard input. Returns the pid; throws IoError when it cannot start.
pid_t Spawn(const std::vector<std::string>& argv, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string folder = std::filesystem::path(argv.front()).parent_path().string();
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string program = std::filesystem::absolute(argv.front()).string();
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) Errorf<IoError>("starting %s: %s", argv.front(), std::strerror(failed));
  return pid;
}

UniqueFd OpenNull() {
  UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) Errorf<IoError>("open /dev/null: %s", std::strerror(errno));
  return fd;
}

// "exit status 3", "signal: killed": how a child ended, in the words of its status.
std::string EndText(int status) {
  if (WIFEXITED(status)) return StrCat("exit status ", WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    return WTERMSIG(status) == SIGKILL ? "signal: killed"
                                       : StrCat("signal: ", strsignal(WTERMSIG(status)));
  }
  return "ended";
}

class ChildRunning : public Running {
 public:
  ChildRunning(pid_t pid, UniqueFd output) : pid_(pid) {
    waiter_ = std::thread([this, out = std::move(output)]() mutable { Wait(std::move(out)); });
  }

  ~ChildRunning() override {
    {
      std::lock_guard lock(mu_);
      if (!reaped_) ::kill(pid_, SIGKILL);
    }
    waiter_.join();
  }

  bool Exited() const override {
    std::lock_guard lock(mu_);
    return exited_;
  }

  void Stop() override {
    std::unique_lock lock(mu_);
    if (exited_) return;
    if (!reaped_) ::kill(pid_, SIGKILL);
    if (!ended_.wait_for(lock, kStopWait, [this] { return exited_; })) {
      if (!reaped_) ::kill(pid_, SIGKILL);
      ended_.wait(lock, [this] { return exited_; });
      throw Timeout("it did not stop within 150 s and was ended");
    }
    if (!wait_error_.empty()) throw IoError(wait_error_);
  }

 private:
  void Wait(UniqueFd output) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    std::string error;
    {
      std::lock_guard lock(mu_);
      int status = 0;
      if (::waitpid(pid_, &status, 0) < 0) error = StrCat("wait: ", std::strerror(errno));
      reaped_ = true;
    }
    output.Close();
    std::lock_guard lock(mu_);
    wait_error_ = error;
    exited_ = true;
    ended_.notify_all();
  }

  const pid_t pid_;
  mutable std::mutex mu_;
  std::condition_variable ended_;
  bool reaped_ = false;     // guarded by mu_: the pid is no longer ours to signal
  bool exited_ = false;     // guarded by mu_: reaped and the output file closed
  std::string wait_error_;  // guarded by mu_
  std::thread waiter_;
};

}  // namespace

std::string RunCollecting(const Context& ctx, const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) Errorf<IoError>("pipe: %s", std::strerror(errno));
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  const UniqueFd null = OpenNull();
  std::string output;
  pid_t pid = -1;
  try {
    pid = Spawn(argv, null.get(), write_end.get());
  } catch (const IoError& e) {
    Errorf<IoError>("%s version: %s: ", argv.front(), e.what());
  }
  write_end.Close();
  bool killed = false;
  char buffer[4096];
  for (;;) {
    if (!killed && ctx.Done()) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    pollfd watch{read_end.get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, kPollMillis);
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0 && killed) break;  // a child of its own may still hold the pipe open
    if (ready <= 0) continue;
    const ssize_t got = ::read(read_end.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !killed) return output;
  Errorf<IoError>("%s version: %s: %s", argv.front(), EndText(status), TrimSpace(output));
}

std::unique_ptr<Running> StartWithOutput(const std::vector<std::string>& argv, UniqueFd output) {
  const UniqueFd null = OpenNull();
  const pid_t pid = Spawn(argv, null.get(), output.get());
  return std::make_unique<ChildRunning>(pid, std::move(output));
}

}  // namespace ks::upgrade
