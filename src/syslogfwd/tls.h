// File: syslogfwd/tls.h
//
// Connections to the collector: TCP, UDP, and TLS over TCP with the
// collector's certificate and host name checked against the configured CA
// file or the system's roots. Every wait is bounded by a deadline and polls
// a cancel test, so a stopping forwarder never waits on the network for long.
// Internal to the syslog forwarding area.
#pragma once

#include <absl/time/time.h>
#include <openssl/ssl.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/sigpipe.h"

namespace ks::syslogfwd {

struct Config;

// A connection or write failure, with the platform's or TLS library's reason.
class NetError : public IoError {
 public:
  using IoError::IoError;
};

using SslCtxPtr = std::shared_ptr<SSL_CTX>;
// True when the operation should give up now.
using CancelFn = std::function<bool()>;

// The TLS settings for `cfg`: least version TLS 1.2, the CA file's
// certificates as the only roots (else the system's), the client certificate
// and key when set. Null unless the transport is "tls". Throws
// ks::InvalidArgument ("KS_SYSLOG_CA: ...", "KS_SYSLOG_CERT and
// KS_SYSLOG_KEY: ...") when they cannot be built.
SslCtxPtr TlsConfig(const Config& cfg);

// One open connection to the collector. Not thread-safe: the sending task
// (or a test) is its only user.
class Conn {
 public:
  virtual ~Conn() = default;
  // Writes all of `data`; throws NetError on failure, on `deadline` or when
  // `cancel` says so.
  virtual void Write(std::string_view data, absl::Time deadline, const CancelFn& cancel) = 0;
  // Reads one byte within `timeout`: true when a byte came, false on the
  // time-out; throws NetError on any other failure (such as a refusal).
  virtual bool ReadByte(absl::Duration timeout) = 0;
  // The remote address as "ip:port" ("[ip6]:port").
  virtual std::string Remote() const = 0;
  // For TLS: the negotiated version ("TLS 1.3") and the subject of the
  // collector's certificate (RFC 2253); empty otherwise.
  virtual std::string TlsVersion() const { return {}; }
  virtual std::string Peer() const { return {}; }
};

// Connects to the collector of `cfg` with its transport, within
// min(deadline, now + 10 s); TCP keep-alive every 30 seconds. Throws NetError.
// REQUIRES: cfg passed Check; `tls` comes from TlsConfig(cfg).
std::unique_ptr<Conn> Dial(const Config& cfg, const SslCtxPtr& tls, absl::Time deadline,
                           const CancelFn& cancel);

// SIGPIPE is blocked around socket writes with ks::ScopedNoSigpipe (base/sigpipe.h).
using ks::ScopedNoSigpipe;

}  // namespace ks::syslogfwd
