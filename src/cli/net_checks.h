// File: cli/net_checks.h
//
// The installer's looks at the network: whether an address is this computer only, whether a
// port is taken, how people would type an address, this computer's address for links, and
// the wait until the application and the Manager answer after the service started.
//
// Thread-safe: no state of their own.
//
// Example:
//   if (InUse("0.0.0.0:8931")) ...;
//   out << Reachable("0.0.0.0:8931", ThisHost(SystemAddresses(), SystemHostName()));
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace ks::cli {

// Whether the host of a host:port address is "localhost" or a loopback IP (127.0.0.0/8, ::1);
// false for an empty host, a host name or an address that does not split.
bool IsLoopback(std::string_view address);

// The port part of a host:port address (the text after its last ":"; all of it when none).
std::string PortText(std::string_view address);

// Whether a TCP connection to 127.0.0.1 at the address's port opens within 500 ms (closed at
// once). The address's own host is not used; an address without a port gives false.
bool InUse(std::string_view address);

// The address as people would type it: its host, or `host` when the host is empty, "0.0.0.0"
// or "::", with ":" and the port; a host holding ":" goes in square brackets.
std::string Reachable(std::string_view address, std::string_view host);

// This computer's address for links: the first of `addresses` (as the system lists them) that
// is IPv4 (also in IPv6 form), not loopback and not link-local; else `host_name`; else
// "localhost".
std::string ThisHost(const std::vector<std::string>& addresses, std::string_view host_name);

// The system's interface addresses in its own order, and the computer's host name ("" when
// the system gives none).
std::vector<std::string> SystemAddresses();
std::string SystemHostName();

// How WaitHealthy spends time; tests drive both.
struct WaitClock {
  const Clock* clock = &SystemClock();
  std::function<void(absl::Duration)> sleep = [](absl::Duration d) { absl::SleepFor(d); };
};

// Waits until GET <scheme>://127.0.0.1:<app port>/api/health answers 200 and the Manager's
// port is taken, looking once a second. The certificate is not checked: only the status is
// read. Throws Timeout "it did not answer within 3m0s" once `limit` has passed.
void WaitHealthy(std::string_view scheme, std::string_view app_address,
                 std::string_view manager_address, absl::Duration limit,
                 const WaitClock& wait = {});

// A duration in hours, minutes and seconds without leading zero units ("3m0s", "1h0m5s", "45s").
std::string DurationText(absl::Duration d);

}  // namespace ks::cli
