#include "cli/net_checks.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "llm/http_client.h"
#include "syslogfwd/config.h"

namespace ks::cli {
namespace {

constexpr int kConnectMillis = 500;
constexpr absl::Duration kHealthRequestLimit = absl::Seconds(3);
constexpr absl::Duration kHealthRound = absl::Seconds(1);
constexpr size_t kHealthBodyBytes = 4096;

std::optional<uint16_t> PortOf(std::string_view address) {
  std::string host, port;
  if (!syslogfwd::SplitHostPort(address, &host, &port)) return std::nullopt;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The whole text must be a number: "89x" stops before the end and is refused, as is 65536. Port
  // 0 passes.
  if (ec != std::errc() || end != port.data() + port.size() || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// The IPv4 address `text` names, also in IPv6's mapped form, in host byte order.
std::optional<uint32_t> Ipv4Of(const std::string& text) {
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return ntohl(v4.s_addr);
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_V4MAPPED(&v6)) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v6.s6_addr[12], sizeof bits);
    return ntohl(bits);
  }
  return std::nullopt;
}

bool IsIpv6Loopback(const std::string& text) {
  in6_addr v6{};
  return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool IsLoopbackV4(uint32_t ip) { return (ip >> 24) == 127; }
bool IsLinkLocalV4(uint32_t ip) { return (ip >> 16) == ((169u << 8) | 254u); }

}  // namespace

bool IsLoopback(std::string_view address) {
  std::string host;
  if (!syslogfwd::SplitHostPort(address, &host, nullptr) || host.empty()) return false;
  if (host == "localhost") return true;
  if (const std::optional<uint32_t> v4 = Ipv4Of(host)) return IsLoopbackV4(*v4);
  return IsIpv6Loopback(host);
}

std::string PortText(std::string_view address) {
  // Without a colon rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
  return std::string(address.substr(address.rfind(':') + 1));
}

bool InUse(std::string_view address) {
  const std::optional<uint16_t> port = PortOf(address);
  if (!port) return false;
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(*port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return true;
  // A non-blocking connect normally reports EINPROGRESS; another error, such as an immediate
  // refusal, settles the answer at once.
  if (errno != EINPROGRESS) return false;
  pollfd waiting{.fd = fd.get(), .events = POLLOUT, .revents = 0};
  if (::poll(&waiting, 1, kConnectMillis) != 1) return false;
  // The socket becomes writable when the attempt ends, in success or failure; SO_ERROR tells
  // which.
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

std::string Reachable(std::string_view address, std::string_view host) {
  std::string own_host, port;
  if (!syslogfwd::SplitHostPort(address, &own_host, &port)) return std::string(address);
  if (own_host.empty() || own_host == "0.0.0.0" || own_host == "::") own_host = host;
  // Brackets keep the host's colons apart from the port's: "::1" and 8931 give "[::1]:8931".
  if (own_host.find(':') != std::string::npos) own_host = StrCat("[", own_host, "]");
  return StrCat(own_host, ":", port);
}

std::string ThisHost(const std::vector<std::string>& addresses, std::string_view host_name) {
  for (const std::string& text : addresses) {
    const std::optional<uint32_t> v4 = Ipv4Of(text);
    if (v4 && !IsLoopbackV4(*v4) && !IsLinkLocalV4(*v4)) {
      // Written from the number, so a mapped address comes out as plain IPv4.
      in_addr plain{.s_addr = htonl(*v4)};
      char buffer[INET_ADDRSTRLEN] = {};
      if (::inet_ntop(AF_INET, &plain, buffer, sizeof buffer) != nullptr) return buffer;
    }
  }
  if (!host_name.empty()) return std::string(host_name);
  return "localhost";
}

std::vector<std::string> SystemAddresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(list, ::freeifaddrs);
  std::vector<std::string> out;
  for (const ifaddrs* at = list; at != nullptr; at = at->ifa_next) {
    // getifaddrs may list an interface without an address.
    if (at->ifa_addr == nullptr) continue;
    char buffer[INET6_ADDRSTRLEN] = {};
    const int family = at->ifa_addr->sa_family;
    const void* bits = nullptr;
    if (family == AF_INET) {
      bits = &reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr;
    } else if (family == AF_INET6) {
      bits = &reinterpret_cast<const sockaddr_in6*>(at->ifa_addr)->sin6_addr;
    } else {
      continue;
    }
    if (::inet_ntop(family, bits, buffer, sizeof buffer) != nullptr) out.emplace_back(buffer);
  }
  return out;
}

std::string SystemHostName() {
  // One byte is held back, so the name stays zero-terminated even when it is cut short.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

void WaitHealthy(std::string_view scheme, std::string_view app_address,
                 std::string_view manager_address, absl::Duration limit, const WaitClock& wait) {
  const std::optional<uint16_t> port = PortOf(app_address);
  const llm::HttpClient client({.connect_timeout = kHealthRequestLimit,
                                .total_timeout = kHealthRequestLimit,
                                .verify_peer = [](const std::vector<std::string>&) {},
                                .direct = true});
  const std::string url =
      port ? StrCat(scheme, "://127.0.0.1:", *port, "/api/health") : std::string();
  const absl::Time start = wait.clock->Now();
  // The limit is tested only before each look, so the wait can run past it by about one look and
  // one sleep. An application address without a usable port sends no request and ends in the
  // Timeout.
  while (wait.clock->Now() - start < limit) {
    if (!url.empty()) {
      const llm::HttpReply reply =
          client.Send(Context(), {.method = "GET", .url = url}, kHealthBodyBytes);
      if (reply.status == 200 && InUse(manager_address)) return;
    }
    wait.sleep(kHealthRound);
  }
  throw Timeout(StrCat("it did not answer within ", DurationText(limit)));
}

std::string DurationText(absl::Duration d) {
  // Fractions are cut off: 3725.9 s counts as 3725, giving 1 hour, 62 % 60 = 2 minutes and 5
  // seconds, "1h2m5s".
  const int64_t total = absl::ToInt64Seconds(d);
  const int64_t hours = total / 3600;
  const int64_t minutes = total / 60 % 60;
  const int64_t seconds = total % 60;
  if (hours > 0) return StrCat(hours, "h", minutes, "m", seconds, "s");
  if (minutes > 0) return StrCat(minutes, "m", seconds, "s");
  return StrCat(seconds, "s");
}

}  // namespace ks::cli
