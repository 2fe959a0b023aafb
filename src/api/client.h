// File: api/client.h
//
// Who is calling: the client address behind trusted proxies, whether the request reached the
// system over HTTPS, and the loopback tests that the desktop host check, the one-time sign-in
// link and the Manager's internal routes rely on. Pure functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/call.h"
#include "settings/prefix.h"

namespace ks::api {

struct Client {
  std::string ip;       // the client address without port
  bool secure = false;  // reached over HTTPS, directly or as a trusted proxy reports
};

// The client of `call`: the peer itself, unless the peer lies in `trusted_proxies`; then the
// right-most address of X-Forwarded-For that is not a trusted proxy (the left-most when all
// are), and X-Forwarded-Proto "https" marks the request secure. `tls` is whether the listener
// serves HTTPS itself.
Client ClientOf(const Call& call, const std::vector<settings::Prefix>& trusted_proxies, bool tls);

// Whether a Host header value names this machine's loopback: "localhost" in any case, or an
// IP literal in 127.0.0.0/8, ::1 or an IPv4-mapped loopback (with or without port, IPv6 in
// brackets or not). "localhost." and every other name are false.
bool LoopbackHost(std::string_view host);

// Whether an address (no port) is a loopback IP address.
bool LoopbackAddress(std::string_view address);

// Whether the connection itself comes from a loopback address.
bool LoopbackPeer(const Call& call);

}  // namespace ks::api
