/*
 * Works out the calling address and whether HTTPS was used, believing forwarded headers only when
 * the peer lies in a trusted range. Addresses pass through ParseIp first, so an IPv4 client looks
 * the same whether it arrived over an IPv4 or an IPv6 socket. The loopback tests use the same
 * parsing.
 */
#include "api/client.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_split.h>

#include <optional>

#include "base/strings.h"

namespace ks::api {
namespace {

// An address with IPv4-mapped IPv6 addresses turned into their IPv4 form.
std::optional<settings::Prefix> ParseIp(std::string_view text) {
  std::optional<settings::Prefix> ip = settings::ParseAddr(text);
  // Text that does not parse stays empty, and plain IPv4 needs no change.
  if (!ip || ip->v4) return ip;
  static constexpr uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::equal(std::begin(kMapped), std::end(kMapped), ip->addr.begin())) {
    settings::Prefix v4;
    v4.v4 = true;
    std::copy(ip->addr.begin() + 12, ip->addr.end(), v4.addr.begin());
    v4.bits = 32;
    return v4;
  }
  return ip;
}

bool Contains(const settings::Prefix& range, const settings::Prefix& ip) {
  if (range.v4 != ip.v4) return false;
  int bits = range.bits;
  for (int byte = 0; bits > 0; ++byte, bits -= 8) {
    uint8_t mask = bits >= 8 ? 0xff : static_cast<uint8_t>(0xff << (8 - bits));
    if ((range.addr[byte] & mask) != (ip.addr[byte] & mask)) return false;
  }
  return true;
}

bool Trusted(const settings::Prefix& ip, const std::vector<settings::Prefix>& proxies) {
  for (const settings::Prefix& range : proxies) {
    if (Contains(range, ip)) return true;
  }
  return false;
}

bool IsLoopback(const settings::Prefix& ip) {
  if (ip.v4) return ip.addr[0] == 127;
  for (int i = 0; i < 15; ++i) {
    if (ip.addr[i] != 0) return false;
  }
  return ip.addr[15] == 1;
}

}  // namespace

Client ClientOf(const Call& call, const std::vector<settings::Prefix>& trusted_proxies, bool tls) {
  Client client{call.peer().host, tls || call.peer().tls};
  std::optional<settings::Prefix> peer = ParseIp(call.peer().host);
  if (!peer) return client;
  client.ip = peer->AddrString();
  if (!Trusted(*peer, trusted_proxies)) return client;
  if (call.HasHeader("X-Forwarded-For")) {
    const std::string forwarded = call.Header("X-Forwarded-For");
    std::vector<absl::string_view> items = absl::StrSplit(ToAbsl(forwarded), ',');
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      std::optional<settings::Prefix> hop = ParseIp(ToStd(absl::StripAsciiWhitespace(*it)));
      // An unreadable entry ends the walk and keeps the last address that did parse.
      if (!hop) break;
      client.ip = hop->AddrString();
      if (!Trusted(*hop, trusted_proxies)) break;
    }
  }
  if (absl::EqualsIgnoreCase(call.Header("X-Forwarded-Proto"), "https")) client.secure = true;
  return client;
}

bool LoopbackHost(std::string_view host) {
  std::string_view name = host;
  if (name.starts_with('[')) {
    size_t close = name.find(']');
    if (close == std::string_view::npos) return false;
    name = name.substr(1, close - 1);
  } else if (std::count(name.begin(), name.end(), ':') == 1) {
    name = name.substr(0, name.find(':'));  // host:port
  }
  if (absl::EqualsIgnoreCase(ToAbsl(name), "localhost")) return true;
  return LoopbackAddress(name);
}

bool LoopbackAddress(std::string_view address) {
  std::optional<settings::Prefix> ip = ParseIp(address);
  return ip && IsLoopback(*ip);
}

bool LoopbackPeer(const Call& call) { return LoopbackAddress(call.peer().host); }

}  // namespace ks::api
