// File: desktop/port.h
//
// The desktop's loopback port: the wanted one (8930, or KS_DESKTOP_PORT when it is a port above
// 1024), another free one when that is taken, and the wait until the server accepts
// connections. Only 127.0.0.1 is ever bound.
//
// Thread-safe: no state.
#pragma once

#include <absl/time/time.h>

#include <optional>
#include <string_view>

namespace ks::desktop {

inline constexpr int kDefaultPort = 8930;

// The port KS_DESKTOP_PORT asks for: its decimal value from 1025 to 65535, else 8930 (unset,
// not a number, or out of range).
int WantedPort(std::optional<std::string_view> setting);

// `wanted` when it can be bound on 127.0.0.1, else a free loopback port the system picks.
// Throws Unavailable "no free port on 127.0.0.1: <cause>" when neither can be bound.
int FreePort(int wanted);

// Connects to 127.0.0.1:`port` until it answers or `limit` has passed. Throws Unavailable
// "the server did not start listening on port <port>".
void WaitUntilServing(int port, absl::Duration limit);

}  // namespace ks::desktop
