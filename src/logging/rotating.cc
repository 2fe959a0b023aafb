#include "logging/rotating.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/sigpipe.h"
#include "base/strings.h"

namespace ks::logging {
namespace {

constexpr mode_t kFileMode = 0640;

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

std::error_code WriteAll(int fd, std::string_view data, int64_t* written) {
  *written = 0;
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    *written += n;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Opens `path` on a descriptor above standard error. In a process started
// with standard input, output or error closed, a plain open would take one
// of those numbers, and whatever writes there (the console copy, a stray
// print) would land in the log file.
int OpenLogFile(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, kFileMode);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return moved;
}

// A scratch name in the same folder that no glob of the log's own name
// matches: hidden, and not starting with the log's name.
std::string ScratchPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return ks::StrCat(dir, ".", base, ".next");
}

// Reports on standard error without ever waiting on it or dying of it: a
// full or broken standard error loses the report, never the log line.
void ReportOnStderr(std::string_view msg) {
  pollfd p{STDERR_FILENO, POLLOUT, 0};
  if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return;
  ScopedNoSigpipe no_sigpipe;
  (void)::write(STDERR_FILENO, msg.data(), msg.size());
}

}  // namespace

std::shared_ptr<RotatingFile> RotatingFile::Open(std::string path) {
  const int fd = OpenLogFile(path, O_WRONLY | O_APPEND | O_CREAT);
  if (fd < 0) throw std::system_error(LastError(), "open " + path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const std::error_code err = LastError();
    ::close(fd);
    throw std::system_error(err, "stat " + path);
  }
  return std::shared_ptr<RotatingFile>(
      new RotatingFile(std::move(path), fd, static_cast<int64_t>(st.st_size)));
}

RotatingFile::~RotatingFile() {
  if (f_ >= 0) ::close(f_);
}

std::error_code RotatingFile::Write(std::string_view line) {
  std::lock_guard<std::mutex> lock(mu_);
  if (f_ < 0) return std::error_code(EBADF, std::generic_category());
  if (static_cast<int64_t>(line.size()) + size_ > kMaxLogFileBytes) {
    if (const std::error_code err = Rotate()) {
      ReportOnStderr(ks::StrCat("log rotation failed: ", err.message(), "\n"));
    }
  }
  int64_t written = 0;
  const std::error_code err = WriteAll(f_, line, &written);
  size_ += written;
  return err;
}

// The fresh file is created under a scratch name before anything moves, so
// a failure to create it leaves every file in place and the current file
// open: no line is lost, and the next line tries again.
std::error_code RotatingFile::Rotate() {
  const std::string scratch = ScratchPath(path_);
  const int fresh = OpenLogFile(scratch, O_WRONLY | O_APPEND | O_CREAT | O_TRUNC);
  if (fresh < 0) return LastError();
  for (int n = kKeptLogFiles - 1; n >= 1; --n) {
    ::rename(ks::StrCat(path_, ".", n).c_str(), ks::StrCat(path_, ".", n + 1).c_str());
  }
  if (::rename(path_.c_str(), ks::StrCat(path_, ".1").c_str()) != 0 && errno != ENOENT) {
    const std::error_code err = LastError();
    ::close(fresh);
    ::unlink(scratch.c_str());
    return err;
  }
  if (::rename(scratch.c_str(), path_.c_str()) != 0) {
    const std::error_code err = LastError();
    ::close(fresh);
    ::unlink(scratch.c_str());
    return err;  // lines keep going to the old file, now ".1"
  }
  ::close(f_);  // every line it holds is written already
  f_ = fresh;
  size_ = 0;
  return {};
}

std::error_code RotatingFile::Close() {
  std::lock_guard<std::mutex> lock(mu_);
  if (f_ < 0) return std::error_code(EINVAL, std::generic_category());
  const int fd = f_;
  f_ = -1;
  if (::close(fd) != 0) return LastError();
  return {};
}

}  // namespace ks::logging
