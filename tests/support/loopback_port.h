// File: support/loopback_port.h
//
// A TCP port that was free a moment ago on 127.0.0.1, for test servers started as child
// processes (another process may still take it first: callers retry with a new one), and one
// for a server that lets go of its port while it restarts.
//
// Example:
//   int port = ks::testing::FreeLoopbackPort();   // throws std::runtime_error when none
//   int kept = ks::testing::RestartableLoopbackPort();
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace ks::testing {

inline int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A port that was free a moment ago on 127.0.0.1, below the range the system hands out to
// outgoing connections: a port a test's server lets go of while it restarts (the app across an
// upgrade or a return) is then not taken meanwhile as the local end of some client's
// connection. Tried at random, so that tests running at once rarely pick the same one.
inline int RestartableLoopbackPort() {
  constexpr int kFirst = 20000;
  constexpr int kCount = 12000;  // below 32768, where Linux's outgoing ports begin
  static std::atomic<unsigned> sequence{0};
  const unsigned seed =
      static_cast<unsigned>(::getpid()) * 7919u +
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int port = kFirst + static_cast<int>((seed + 104729u * sequence++) % kCount);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (free) return port;
  }
  // Every try was taken: let the system choose one.
  return FreeLoopbackPort();
}

}  // namespace ks::testing
