// File: syslogfwd/config.h
//
// The syslog forwarding configuration and the message form: RFC 5424
// messages whose text is one JSON line, framed with octet counting (RFC 6587)
// over TLS and TCP, or sent one per datagram over UDP. Forwarding is off
// while `Addr` is empty.
//
// Config is a plain value; every function here is safe from any thread.
#pragma once

#include <absl/time/time.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "logging/slog/slog.h"

namespace ks::syslogfwd {

// RFC 5424 severities in use.
enum class Severity : int { kError = 3, kWarning = 4, kNotice = 5, kInfo = 6, kDebug = 7 };

inline constexpr size_t kMaxTlsTcpMessage = 65536;
inline constexpr size_t kMaxUdpMessage = 8192;

struct Config {
  std::string addr{};       // collector host:port; empty: forwarding off
  std::string transport{};  // "tls" (when empty), "tcp" or "udp"
  std::string ca_file{};    // PEM roots to trust (TLS); empty: the system's roots
  std::string cert_file{};  // PEM client certificate (TLS), with key_file
  std::string key_file{};
  std::string
      facility{};       // "local0" (when empty) ... "local7", "user", "daemon", "auth", "authpriv"
  std::string level{};  // least level forwarded: "info" (when empty), "warn", "error"
  std::string app{};    // APP-NAME; "-" when empty
  std::string hostname{};  // HOSTNAME; the machine's host name when empty

  bool operator==(const Config&) const = default;

  bool On() const { return !addr.empty(); }
  // "warn" gives warn, "error" gives error, anything else info.
  slog::Level SlogLevel() const;
  // The effective transport: Transport, or "tls" when empty.
  std::string EffectiveTransport() const;
  // The largest message in bytes, header included: 8192 for UDP, else 65536.
  size_t max() const;

  // Validates the configuration; an empty Addr passes at once. Reads the CA
  // file and the client certificate and key. Throws ks::InvalidArgument with
  // the message naming the setting at fault.
  void Check() const;

  // One message without framing: the header "<PRI>1 TIMESTAMP HOSTNAME
  // APP-NAME PROCID MSGID - " and `msg` without its trailing line ends. A text
  // that does not fit `largest` is shortened and marked with "…[cut]":
  // inside its longest JSON strings when it is JSON, so the JSON stays valid,
  // otherwise at its end; never inside a character.
  std::string Format(absl::Time at, Severity sev, std::string_view msgid, std::string_view msg,
                     size_t largest) const;

  // The bytes as written to the connection: octet counting for TLS and TCP,
  // the message as it is for UDP.
  std::string frame(std::string_view msg) const;
};

// The text of a message as it fits `room` bytes: without its trailing line
// ends and, when still longer than `room`, shortened and marked with
// "…[cut]" as Format does (the marker alone when `room` is under 8 bytes).
std::string FitText(std::string_view msg, size_t room);

// Splits "host:port" at its last colon ("[v6]:port" for IPv6 hosts).
// Returns false when `addr` is not of that form.
bool SplitHostPort(std::string_view addr, std::string* host, std::string* port);

// The facility's RFC 5424 code; local0 (16) for an empty or unknown name.
int FacilityCode(std::string_view name);

// Keeps only the printable ASCII bytes 33..126 of `in`, at most `limit` of
// them; "-" when none remains.
std::string Field(std::string_view in, size_t limit);

// The RFC 5424 TIMESTAMP of `t` in `zone`: microseconds, "Z" or "+hh:mm".
std::string Timestamp(absl::Time t, absl::TimeZone zone = absl::LocalTimeZone());

}  // namespace ks::syslogfwd
