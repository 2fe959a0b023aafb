// File: syslogfwd/test_message.h
//
// The one-off test message of the Manager's syslog page: connects to the
// collector of a configuration (independently of any running forwarder),
// sends one notice with the message id "test" and reports what it saw.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/context.h"
#include "syslogfwd/config.h"

namespace ks::syslogfwd {

struct Result {
  std::string transport;    // effective transport
  std::string addr;         // as configured
  std::string remote;       // ip:port of the connection
  std::string tls_version;  // "TLS 1.3"; empty unless TLS
  std::string peer;         // the collector certificate's subject (RFC 2253)
  int64_t ms = 0;           // milliseconds from connecting to the end
  std::string note;         // "udp" after a UDP test

  // {"transport","addr","remote","tls_version","peer","ms","note"}, empty
  // optional texts left out.
  nlohmann::ordered_json ToJson() const;
};

struct TestOutcome {
  Result result;      // filled as far as the test got
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Sends {"msg": message, "test": true} to the collector of `cfg`. `ctx`
// bounds the whole test (the connect time-out of 10 seconds applies too).
// Failures: "no collector: set KS_SYSLOG_ADDR", a configuration error, a
// connection or handshake error, a write error, or for UDP a read error other
// than a time-out (such as a refusal reported by the collector's host).
TestOutcome Test(const Context& ctx, std::string_view message, const Config& cfg);

}  // namespace ks::syslogfwd
