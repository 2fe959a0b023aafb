// Addresses as the map reads them: host and port, the loopback test, the environment's web
// proxy, sorted unique lists, and this computer's usable addresses.
#include <absl/strings/numbers.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "netmap/map.h"
#include "netmap/url.h"

namespace ks::netmap {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

bool Ipv4InIpv6(const in6_addr& a) { return IN6_IS_ADDR_V4MAPPED(&a) != 0; }

// The text of a usable address, or nullopt for loopback, link-local, multicast link-local,
// unspecified.
std::optional<std::string> Usable(const sockaddr* sa, bool* v4) {
  char text[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET) {
    const in_addr a = reinterpret_cast<const sockaddr_in*>(sa)->sin_addr;
    const uint32_t host = ntohl(a.s_addr);
    if (host == 0 || (host >> 24) == 127 || (host >> 16) == 0xA9FE ||
        (host >> 8) == 0xE00000) {  // 0.0.0.0, 127/8, 169.254/16, 224.0.0/24
      return std::nullopt;
    }
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    *v4 = true;
    return text;
  }
  if (sa->sa_family != AF_INET6) return std::nullopt;
  const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr;
  if (IN6_IS_ADDR_UNSPECIFIED(&a) || IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_LINKLOCAL(&a) ||
      IN6_IS_ADDR_MC_LINKLOCAL(&a)) {
    return std::nullopt;
  }
  ::inet_ntop(AF_INET6, &a, text, sizeof text);
  *v4 = Ipv4InIpv6(a);
  return text;
}

}  // namespace

std::optional<ParsedUrl> ParseUrl(std::string_view text) {
  auto parsed = boost::urls::parse_uri_reference({text.data(), text.size()});
  if (!parsed) return std::nullopt;
  boost::urls::url url(*parsed);
  ParsedUrl out;
  out.scheme = url.scheme();
  out.host = url.host_address();
  out.port = url.port();
  out.host_and_port = url.encoded_host_and_port();
  url.remove_userinfo();
  out.without_user = url.buffer();
  return out;
}

std::string RawProxyEnv() {
  std::string value = Env("HTTPS_PROXY");
  return value.empty() ? Env("https_proxy") : value;
}

HostPort SplitHostPort(std::string_view address) {
  HostPort out;
  const size_t colon = address.rfind(':');
  std::string_view host = address;
  if (colon != std::string_view::npos) {
    host = address.substr(0, colon);
    // A bare IPv6 address without brackets does not split: it is all host.
    if (host.find(':') != std::string_view::npos &&
        !(host.starts_with('[') && host.ends_with(']'))) {
      host = address;
    } else {
      int port = 0;
      std::string_view port_text = address.substr(colon + 1);
      if (absl::SimpleAtoi(absl::string_view(port_text.data(), port_text.size()), &port) &&
          port >= 0 && port <= 65535)
        out.port = port;
      if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    }
  }
  out.host = host.empty() || host == "0.0.0.0" || host == "::" ? std::string(kEveryAddress)
                                                               : std::string(host);
  return out;
}

bool Loopback(std::string_view host) {
  if (host == "localhost") return true;
  const std::string text(host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return Ipv4InIpv6(v6) && v6.s6_addr[12] == 127;
}

std::string ProxyEnv() {
  const std::string raw = RawProxyEnv();
  if (raw.empty()) return "";
  std::optional<ParsedUrl> url = ParseUrl(raw);
  return url ? url->without_user : std::string(kUnreadableProxy);
}

std::vector<std::string> UniqueSorted(std::vector<std::string> list) {
  std::erase(list, std::string());
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

std::vector<std::string> LocalAddresses() {
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0) return {};
  std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list(raw, &::freeifaddrs);
  std::vector<std::string> v4, v6;
  for (const ifaddrs* it = raw; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_netmask == nullptr) continue;
    if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
    bool is_v4 = false;
    std::optional<std::string> text = Usable(it->ifa_addr, &is_v4);
    if (text) (is_v4 ? v4 : v6).push_back(*text);
  }
  return UniqueSorted(v4.empty() ? std::move(v6) : std::move(v4));
}

}  // namespace ks::netmap
