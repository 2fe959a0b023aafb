// File: settings/prefix.h
//
// An IP address prefix (an address and a number of leading bits), as the trusted-proxies
// setting lists them, and `ParseProxies`, which reads that setting. Plain values, no state.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::settings {

struct Prefix {
  bool v4 = true;
  std::array<uint8_t, 16> addr{};  // IPv4 uses the first four bytes
  int bits = 0;

  int MaxBits() const { return v4 ? 32 : 128; }
  // The address alone as text ("10.0.0.1", "2001:db8::1").
  std::string AddrString() const;
  // "addr/bits".
  std::string String() const;

  friend bool operator==(const Prefix&, const Prefix&) = default;
};

// Reads an IP address (IPv4, or IPv6 with an optional zone, which is dropped); an IPv4
// address in IPv6 form (::ffff:a.b.c.d) is taken as IPv4. The prefix covers the one address.
std::optional<Prefix> ParseAddr(std::string_view text);

// Reads a CIDR range and clears its host bits (10.1.2.3/8 gives 10.0.0.0/8).
std::optional<Prefix> ParseCIDR(std::string_view text);

// Reads a comma-separated list of addresses and CIDR ranges, skipping empty entries. Throws
// ks::InvalidArgument "KS_TRUSTED_PROXIES: %q is not an IP address or CIDR range" for the
// first entry that is neither.
std::vector<Prefix> ParseProxies(std::string_view text);

}  // namespace ks::settings
