#include "live/connectors/process_driver.h"

#include <absl/strings/str_cat.h>
#include <absl/time/clock.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/driver_host.h"
#include "live/connectors/driver_wire.h"
#include "live/connectors/errors.h"

extern char** environ;

namespace ks::live::connectors {
namespace {

using wire::Packer;
using wire::Unpacker;

// How often a wait for the child's reply looks at the caller's context.
constexpr int kPollMs = 20;
// How long a child that was told to finish may take before it is killed.
constexpr absl::Duration kExitGrace = absl::Seconds(1);

int64_t RemainingMs(const Context& ctx) {
  if (ctx.deadline() == absl::InfiniteFuture()) return -1;
  return std::max<int64_t>(0, absl::ToInt64Milliseconds(ctx.Remaining()));
}

std::string DescribeExit(int status) {
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    return ks::StrCat("the driver process was ended by SIG",
                      name != nullptr ? name : ks::StrCat(WTERMSIG(status)));
  }
  if (WIFEXITED(status))
    return ks::StrCat("the driver process exited with status ", WEXITSTATUS(status));
  return "the driver process ended";
}

class ProcessConnection;

class ProcessRows : public DriverRows {
 public:
  ProcessRows(ProcessConnection& conn, Context ctx, std::vector<DriverColumn> columns)
      : conn_(conn), ctx_(std::move(ctx)), columns_(std::move(columns)) {}
  const std::vector<DriverColumn>& Columns() override { return columns_; }
  bool Next() override;
  DriverValue Get(size_t i) override { return row_.at(i); }
  bool NextResultSet() override;

 private:
  ProcessConnection& conn_;
  const Context ctx_;
  std::vector<DriverColumn> columns_;
  std::vector<DriverValue> row_;
};

class ProcessConnection : public DriverConnection {
 public:
  ProcessConnection(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~ProcessConnection() override {
    ::close(fd_);  // a healthy child sees the end of its input and exits
    if (pid_ > 0) Reap(kExitGrace);
  }

  void Exec(const Context& ctx, std::string_view sql,
            const std::vector<std::string>& args) override {
    Call(ctx, Statement(wire::kExec, ctx, sql, args));
  }
  std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                    const std::vector<std::string>& args) override {
    const std::string reply = Call(ctx, Statement(wire::kQuery, ctx, sql, args));
    return std::make_unique<ProcessRows>(*this, ctx, ReadColumns(reply));
  }
  bool Broken() const override { return lost_; }

  // The child's reply to `request`, its failure thrown with its kind.
  std::string Call(const Context& ctx, const std::string& request) {
    if (lost_) throw DriverFailedError(ks::StrCat(kDriverFailedText, ": ", lost_why_));
    if (!wire::SendFrame(fd_, request)) Lose();
    WaitForReply(ctx);
    std::optional<std::string> reply = wire::ReadFrame(fd_);
    if (!reply || reply->empty()) Lose();
    if ((*reply)[0] == wire::kFailed) ThrowFailure(*reply);
    return std::move(*reply);
  }

  static std::vector<DriverColumn> ReadColumns(const std::string& reply) {
    Unpacker in(reply);
    std::vector<DriverColumn> columns(static_cast<size_t>(in.Int()));
    for (DriverColumn& c : columns) {
      c.name = in.Str();
      c.db_type = in.Str();
      c.precision = static_cast<int>(in.Int());
      c.scale = static_cast<int>(in.Int());
    }
    return columns;
  }

 private:
  static std::string Statement(char kind, const Context& ctx, std::string_view sql,
                               const std::vector<std::string>& args) {
    Packer out(kind);
    out.Int(RemainingMs(ctx)).Str(sql).Int(static_cast<int64_t>(args.size()));
    for (const std::string& arg : args) out.Str(arg);
    return out.frame();
  }

  // Waits until the reply can be read; when the context ends first, the child is killed (the
  // call may be stuck inside the library) and the context's end thrown.
  void WaitForReply(const Context& ctx) {
    pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
    while (true) {
      if (ctx.Done()) {
        if (pid_ > 0) ::kill(pid_, SIGKILL);  // never 0: that would be our own group
        Reap(absl::InfiniteDuration());
        lost_ = true;
        lost_why_ = "the driver process was stopped when its call ran out of time";
        ctx.Check();
      }
      const int ready = ::poll(&p, 1, kPollMs);
      if (ready > 0) return;
      if (ready < 0 && errno != EINTR) Lose();
    }
  }

  [[noreturn]] void Lose() {
    lost_ = true;
    // The socket closed: the child has ended or is ending.
    Reap(kExitGrace);
    throw DriverFailedError(ks::StrCat(kDriverFailedText, ": ", lost_why_));
  }

  // Collects the child, killing it when it has not ended within `grace`.
  void Reap(absl::Duration grace) {
    if (pid_ <= 0) return;
    const absl::Time until = absl::Now() + grace;
    int status = 0;
    while (true) {
      const pid_t got = ::waitpid(pid_, &status, grace == absl::InfiniteDuration() ? 0 : WNOHANG);
      if (got == pid_) break;
      if (got < 0 && errno != EINTR) {
        status = 0;
        break;
      }
      if (got == 0 && absl::Now() >= until) {
        ::kill(pid_, SIGKILL);
        grace = absl::InfiniteDuration();
      } else if (got == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    pid_ = 0;
    if (lost_why_.empty()) lost_why_ = DescribeExit(status);
  }

  [[noreturn]] static void ThrowFailure(const std::string& reply) {
    Unpacker in(reply);
    const auto kind = static_cast<wire::FailureKind>(in.Int());
    std::string text = in.Str();
    switch (kind) {
      case wire::FailureKind::kTimeout:
        throw Timeout(text);
      case wire::FailureKind::kCanceled:
        throw Canceled(text);
      case wire::FailureKind::kUnavailable:
        throw Unavailable(text);
      case wire::FailureKind::kOther:
        break;
    }
    throw FailedPrecondition(text);
  }

  pid_t pid_;
  const int fd_;
  bool lost_ = false;
  std::string lost_why_;
};

bool ProcessRows::Next() {
  const std::string reply = conn_.Call(ctx_, Packer(wire::kNext).frame());
  if (reply[0] == wire::kEnd) return false;
  Unpacker in(reply);
  row_.resize(static_cast<size_t>(in.Int()));
  for (DriverValue& v : row_) v = in.Value();
  return true;
}

bool ProcessRows::NextResultSet() {
  const std::string reply = conn_.Call(ctx_, Packer(wire::kNextSet).frame());
  if (reply[0] == wire::kEnd) return false;
  columns_ = ProcessConnection::ReadColumns(reply);
  return true;
}

pid_t Spawn(const std::vector<std::string>& argv, int child_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_fd, kDriverHostFd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    throw IoError(ks::StrCat("cannot start the driver program ", argv[0], ": ", std::strerror(rc)));
  }
  return pid;
}

}  // namespace

std::unique_ptr<DriverConnection> ProcessDriver::Connect(const Context& ctx) {
  if (argv_.empty()) throw InvalidArgument("no driver program is set");
  ctx.Check();
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    throw IoError(ks::StrCat("cannot make the driver's socket: ", std::strerror(errno)));
  }
  pid_t pid = 0;
  try {
    pid = Spawn(argv_, fds[1]);
  } catch (const IoError&) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw;
  }
  ::close(fds[1]);
  auto conn = std::make_unique<ProcessConnection>(pid, fds[0]);
  conn->Call(ctx, Packer(wire::kConnect).Int(RemainingMs(ctx)).frame());
  return conn;
}

}  // namespace ks::live::connectors
