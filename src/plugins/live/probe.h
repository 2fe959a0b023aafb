// File: plugins/live/probe.h
//
// A plain TCP probe: whether anything accepts a connection at a host and port within a time
// limit. Failures are described in the words the connection test turns into advice
// ("connection refused", "no such host", "i/o timeout").
#pragma once

#include <absl/time/time.h>

#include <string>

namespace ks::plugins::live {

// "" when a connection was accepted (and closed at once); otherwise what went wrong.
std::string ProbeTcp(const std::string& host, int port, absl::Duration timeout);

}  // namespace ks::plugins::live
