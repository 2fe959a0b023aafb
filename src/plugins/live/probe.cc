/*
 * Resolves a host name and tries its addresses in turn until one accepts a TCP connection. One
 * absolute deadline covers the lookup and every attempt, so time spent on a slow address is taken
 * from those after it. An empty string means success throughout, and any other text is the
 * failure.
 */
#include "plugins/live/probe.h"

#include <absl/strings/str_cat.h>
#include <absl/time/clock.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/strings.h"

namespace ks::plugins::live {
namespace {

struct AddrInfoFree {
  void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// "" on a connection, else the failure in words.
std::string Connect(const addrinfo& address, absl::Time deadline) {
  // Non-blocking, so connect returns at once with EINPROGRESS and poll can bound the wait.
  Fd fd(socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
               address.ai_protocol));
  if (fd.get() < 0) return std::strerror(errno);
  if (connect(fd.get(), address.ai_addr, address.ai_addrlen) == 0) return "";
  if (errno != EINPROGRESS) return ks::StrCat("dial tcp: ", std::strerror(errno));
  pollfd waiting{.fd = fd.get(), .events = POLLOUT, .revents = 0};
  for (;;) {
    // Worked out afresh on each pass, so a signal that interrupts poll does not restart the full
    // wait. Less than one millisecond left truncates to 0 and counts as a timeout.
    const int64_t left = absl::ToInt64Milliseconds(deadline - absl::Now());
    if (left <= 0) return "dial tcp: i/o timeout";
    const int ready = poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ks::StrCat("dial tcp: ", std::strerror(errno));
    if (ready == 0) return "dial tcp: i/o timeout";
    break;
  }
  // Poll waking up only says that the attempt has ended; SO_ERROR tells whether it succeeded.
  int error = 0;
  socklen_t size = sizeof(error);
  getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size);
  if (error == 0) return "";
  return ks::StrCat("dial tcp: ",
                    error == ECONNREFUSED ? "connection refused" : std::strerror(error));
}

}  // namespace

std::string ProbeTcp(const std::string& host, int port, absl::Duration timeout) {
  const absl::Time deadline = absl::Now() + timeout;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int looked_up = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);
  if (looked_up != 0) {
    if (looked_up == EAI_NONAME || looked_up == EAI_FAIL || looked_up == EAI_NODATA) {
      return ks::StrCat("lookup ", host, ": no such host");
    }
    return ks::StrCat("lookup ", host, ": ", gai_strerror(looked_up));
  }
  // Returned as it stands only for an empty address list; otherwise the failure of the last
  // address tried replaces it.
  std::string last = "dial tcp: no address";
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    last = Connect(*address, deadline);
    if (last.empty()) return "";
  }
  return last;
}

}  // namespace ks::plugins::live
