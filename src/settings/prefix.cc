/*
 * Turns address and CIDR text into `Prefix` values through one inner parser, which also decides
 * between IPv4 and IPv6. Single addresses lose their zone and have mapped IPv4 forms reduced to
 * IPv4; ranges keep the family they are written in and have their host bits cleared. The list
 * reader picks one of the two by whether an entry contains a slash. Failures travel as nullopt
 * until the list reader turns the first one into an exception.
 */
#include "settings/prefix.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::settings {

namespace {

constexpr size_t kMaxAddressChars = 64;

bool IsV4Mapped(const std::array<uint8_t, 16>& a) {
  for (int i = 0; i < 10; ++i) {
    if (a[i] != 0) return false;
  }
  return a[10] == 0xff && a[11] == 0xff;
}

// Parses an address without a zone. `unmap` takes ::ffff:a.b.c.d as IPv4.
std::optional<Prefix> ParsePlain(std::string_view text, bool unmap) {
  if (text.empty() || text.size() > kMaxAddressChars) return std::nullopt;
  std::string s(text);
  Prefix p;
  if (s.find(':') == std::string::npos) {
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) != 1) return std::nullopt;
    std::memcpy(p.addr.data(), &v4, 4);
    p.v4 = true;
    p.bits = 32;
    return p;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, s.c_str(), &v6) != 1) return std::nullopt;
  std::memcpy(p.addr.data(), &v6, 16);
  p.v4 = false;
  p.bits = 128;
  if (unmap && IsV4Mapped(p.addr)) {
    std::array<uint8_t, 16> v4{};
    std::memcpy(v4.data(), p.addr.data() + 12, 4);
    p.addr = v4;
    p.v4 = true;
    p.bits = 32;
  }
  return p;
}

void ClearHostBits(Prefix& p) {
  int bytes = p.v4 ? 4 : 16;
  for (int i = 0; i < bytes; ++i) {
    int keep = p.bits - i * 8;
    if (keep >= 8) continue;
    p.addr[i] = keep <= 0 ? 0 : static_cast<uint8_t>(p.addr[i] & (0xff << (8 - keep)));
  }
}

}  // namespace

std::string Prefix::AddrString() const {
  char buf[INET6_ADDRSTRLEN] = {};
  if (v4) {
    inet_ntop(AF_INET, addr.data(), buf, sizeof buf);
  } else {
    inet_ntop(AF_INET6, addr.data(), buf, sizeof buf);
  }
  return buf;
}

std::string Prefix::String() const { return ks::StrCat(AddrString(), "/", bits); }

std::optional<Prefix> ParseAddr(std::string_view text) {
  size_t zone = text.find('%');
  if (zone != std::string_view::npos) {
    // A zone belongs only to an IPv6 address and must not be empty.
    if (zone + 1 == text.size() || text.substr(0, zone).find(':') == std::string_view::npos) {
      return std::nullopt;
    }
    text = text.substr(0, zone);
  }
  return ParsePlain(text, /*unmap=*/true);
}

std::optional<Prefix> ParseCIDR(std::string_view text) {
  size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view bits_text = text.substr(slash + 1);
  // The digit test is needed because SimpleAtoi alone would also take a sign. A leading zero, as
  // in /08, is refused too.
  if (bits_text.empty() || bits_text.size() > 3 ||
      !std::all_of(bits_text.begin(), bits_text.end(), absl::ascii_isdigit) ||
      (bits_text.size() > 1 && bits_text[0] == '0')) {
    return std::nullopt;
  }
  auto p = ParsePlain(text.substr(0, slash), /*unmap=*/false);
  if (!p) return std::nullopt;
  int bits = 0;
  if (!absl::SimpleAtoi(ToAbsl(bits_text), &bits) || bits > p->MaxBits()) return std::nullopt;
  p->bits = bits;
  ClearHostBits(*p);
  return p;
}

std::vector<Prefix> ParseProxies(std::string_view text) {
  std::vector<Prefix> out;
  for (absl::string_view piece : absl::StrSplit(ToAbsl(text), ',')) {
    std::string_view entry = TrimAsciiSpace(ToStd(piece));
    if (entry.empty()) continue;
    auto p = entry.find('/') == std::string_view::npos ? ParseAddr(entry) : ParseCIDR(entry);
    if (!p) {
      throw InvalidArgument(
          ks::StrCat("KS_TRUSTED_PROXIES: ", Quote(entry), " is not an IP address or CIDR range"));
    }
    out.push_back(*p);
  }
  return out;
}

}  // namespace ks::settings
