/*
 * Picks the desktop's loopback port and waits for the server on it. WantedPort reads the setting,
 * FreePort tests a port by binding it and falls back to one the system picks, and WaitUntilServing
 * connects repeatedly until the server accepts. The test socket is closed again when TryBind
 * returns, so that the server can bind the port itself.
 */
#include "desktop/port.h"

#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"

namespace ks::desktop {
namespace {

constexpr int kLowestPort = 1025;
constexpr int kHighestPort = 65535;
constexpr int kConnectMillis = 500;
constexpr absl::Duration kRetryEvery = absl::Milliseconds(100);

sockaddr_in Loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

// The port bound on 127.0.0.1 (the system's pick for 0), or -1 with errno set.
int TryBind(int port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return -1;
  sockaddr_in addr = Loopback(port);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd.get(), 1) != 0) {
    return -1;
  }
  // Asked back because for port 0 the system chooses, and the number is known only after the bind.
  socklen_t length = sizeof addr;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &length) != 0) return -1;
  return ntohs(addr.sin_port);
}

bool Connects(int port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return false;
  sockaddr_in addr = Loopback(port);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
  if (errno != EINPROGRESS) return false;
  // The non-blocking connect goes on in the background. The socket turns writable when it succeeds
  // and also when it fails; SO_ERROR below tells which.
  pollfd wait{fd.get(), POLLOUT, 0};
  if (::poll(&wait, 1, kConnectMillis) != 1) return false;
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

int WantedPort(std::optional<std::string_view> setting) {
  int port = 0;
  // "70000" parses but is above 65535, and "80" is below 1025, so both give 8930.
  if (!setting || !absl::SimpleAtoi(ToAbsl(*setting), &port) || port < kLowestPort ||
      port > kHighestPort) {
    return kDefaultPort;
  }
  // SimpleAtoi takes a sign and blanks; a port is digits only.
  for (char c : *setting) {
    if (c < '0' || c > '9') return kDefaultPort;
  }
  return port;
}

int FreePort(int wanted) {
  if (TryBind(wanted) == wanted) return wanted;
  const int picked = TryBind(0);
  if (picked <= 0) {
    Errorf<Unavailable>("no free port on 127.0.0.1: %s", std::strerror(errno));
  }
  return picked;
}

void WaitUntilServing(int port, absl::Duration limit) {
  const absl::Time until = absl::Now() + limit;
  while (true) {
    if (Connects(port)) return;
    // Checked after the attempt, so even a limit of zero tries once.
    if (absl::Now() >= until) break;
    std::this_thread::sleep_for(absl::ToChronoMilliseconds(kRetryEvery));
  }
  Errorf<Unavailable>("the server did not start listening on port %d", port);
}

}  // namespace ks::desktop
