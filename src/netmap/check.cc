// The check run (eight at a time, twenty seconds in all), the TCP check and the failure
// sentences.
#include "netmap/check.h"

#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <semaphore>
#include <thread>

#include "base/ascii.h"
#include "base/strings.h"
#include "netmap/check_internal.h"

namespace ks::netmap {
namespace {

constexpr absl::Duration kRunLimit = absl::Seconds(20);
constexpr absl::Duration kConnectLimit = absl::Seconds(5);
constexpr int kAtOnce = 8;
constexpr int kPollSliceMs = 100;

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The remote address of a connected socket as ip:port ([ip]:port for IPv6).
std::string RemoteOf(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "";
  char text[INET6_ADDRSTRLEN] = {};
  if (peer.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&peer);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    return StrCat(text, ":", ntohs(a->sin_port));
  }
  const auto* a = reinterpret_cast<const sockaddr_in6*>(&peer);
  ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
  return StrCat("[", text, "]:", ntohs(a->sin6_port));
}

// One connection attempt to `address` until `deadline` or the context's end.
std::optional<NetFailure> ConnectOnce(const Context& ctx, const addrinfo& address,
                                      absl::Time deadline, std::string* remote) {
  Fd s{::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                address.ai_protocol)};
  if (s.fd < 0) return FailureFromErrno(errno);
  if (::connect(s.fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
    return FailureFromErrno(errno);
  }
  pollfd waiting{.fd = s.fd, .events = POLLOUT, .revents = 0};
  for (;;) {
    if (ctx.Canceled()) return NetFailure{NetFailure::Kind::kOther, "the check was cancelled"};
    const absl::Time now = absl::Now();
    if (now >= deadline) return TimedOut();
    const int slice = static_cast<int>(
        std::min<int64_t>(kPollSliceMs, absl::ToInt64Milliseconds(deadline - now) + 1));
    const int ready = ::poll(&waiting, 1, slice);
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) return FailureFromErrno(errno);
  }
  int error = 0;
  socklen_t size = sizeof error;
  ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &size);
  if (error != 0) return FailureFromErrno(error);
  *remote = RemoteOf(s.fd);
  return std::nullopt;
}

// A TCP connection to host and port, closed at once.
std::optional<NetFailure> Connect(const Context& ctx, const Flow& flow, std::string* remote) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(flow.port);
  const int rc = ::getaddrinfo(flow.host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    return NetFailure{NetFailure::Kind::kResolve,
                      rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc)};
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  const absl::Time deadline = std::min(absl::Now() + kConnectLimit, ctx.deadline());
  std::optional<NetFailure> failure;
  for (const addrinfo* it = found; it != nullptr; it = it->ai_next) {
    failure = ConnectOnce(ctx, *it, deadline, remote);
    if (!failure || failure->kind == NetFailure::Kind::kTimeout) break;
  }
  return failure;
}

}  // namespace

NetFailure TimedOut() { return {NetFailure::Kind::kTimeout, "i/o timeout"}; }

NetFailure FailureFromErrno(int error) {
  using Kind = NetFailure::Kind;
  switch (error) {
    case ECONNREFUSED:
      return {Kind::kRefused, "connection refused"};
    case ETIMEDOUT:
      return TimedOut();
    case EHOSTUNREACH:
      return {Kind::kUnreachable, "no route to host"};
    case ENETUNREACH:
      return {Kind::kUnreachable, "network is unreachable"};
    default:
      return {Kind::kNetwork, std::strerror(error)};
  }
}

nlohmann::ordered_json ToJson(const Result& r) {
  nlohmann::ordered_json out;
  out["id"] = r.id;
  out["ok"] = r.ok;
  out["ms"] = r.ms;
  if (!r.address.empty()) out["address"] = r.address;
  out["detail"] = r.detail;
  if (r.intercepted) out["intercepted"] = true;
  return out;
}

nlohmann::ordered_json ToJson(const std::vector<Result>& results) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Result& r : results) out.push_back(ToJson(r));
  return out;
}

std::string NetError(const NetFailure& failure, const Flow& flow) {
  using Kind = NetFailure::Kind;
  const std::string text = AsciiLower(failure.text);
  if (failure.kind == Kind::kResolve) {
    return StrCat("the name ", flow.host, " does not resolve: check DNS (", failure.text, ")");
  }
  if (failure.kind == Kind::kRefused || absl::StrContains(text, "connection refused")) {
    return absl::StrFormat(
        "refused: %s answers, but nothing listens on port %d (or a firewall rejects it)", flow.host,
        flow.port);
  }
  if (failure.kind == Kind::kTimeout || absl::StrContains(text, "timeout") ||
      absl::StrContains(text, "timed out") || absl::StrContains(text, "deadline exceeded")) {
    return absl::StrFormat("no answer within 5 s: a firewall is probably dropping port %d to %s",
                           flow.port, flow.host);
  }
  if (failure.kind == Kind::kUnreachable || absl::StrContains(text, "no route to host") ||
      absl::StrContains(text, "network is unreachable")) {
    return StrCat("no route to ", flow.host, ": check routing or the VPN");
  }
  return failure.text;
}

Result CheckOne(const Context& ctx, const Flow& flow, const CheckOptions& options) {
  const absl::Time start = absl::Now();
  Result result;
  if (flow.url.starts_with("https://")) {
    result = CheckHttps(ctx, flow, options);
  } else {
    std::optional<NetFailure> failure = Connect(ctx, flow, &result.address);
    result.ok = !failure;
    result.detail = failure ? NetError(*failure, flow) : "connected";
  }
  result.id = flow.id;
  result.ms = std::max<int64_t>(1, absl::ToInt64Milliseconds(absl::Now() - start));
  return result;
}

std::vector<Result> Check(const Context& ctx, const std::vector<Flow>& flows,
                          const CheckOptions& options) {
  const Context run = ctx.WithTimeout(kRunLimit);
  std::vector<const Flow*> checkable;
  for (const Flow& flow : flows) {
    if (flow.checkable) checkable.push_back(&flow);
  }
  std::vector<Result> results(checkable.size());
  std::counting_semaphore<kAtOnce> places(kAtOnce);
  {
    std::vector<std::jthread> tasks;
    tasks.reserve(checkable.size());
    for (size_t index = 0; index < checkable.size(); ++index) {
      tasks.emplace_back([&, index] {
        const Flow& flow = *checkable[index];
        const absl::Time waited = absl::Now();
        if (!places.try_acquire_until(absl::ToChronoTime(run.deadline()))) {
          Result& late = results[index];
          late.id = flow.id;
          late.ms = std::max<int64_t>(1, absl::ToInt64Milliseconds(absl::Now() - waited));
          late.detail = NetError(TimedOut(), flow);
          return;
        }
        results[index] = CheckOne(run, flow, options);
        places.release();
      });
    }
  }  // the tasks join here
  return results;
}

}  // namespace ks::netmap
