// File: syslogfwd/collector.h (tests)
//
// A syslog collector on the loopback address for tests: TCP or TLS with
// octet-counted frames, or UDP datagrams. Messages are kept in arrival order.
// Also makes a self-signed certificate for 127.0.0.1 with OpenSSL.
#pragma once

#include <absl/time/time.h>
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ks::syslogfwd::testing {

// Writes a fresh self-signed certificate for 127.0.0.1 and "localhost" (or
// the subject alternative names `san`, OpenSSL's "IP:..,DNS:.." form) and its
// key as PEM files `cert` and `key`; `common_name` becomes its subject.
void MakeSelfSigned(const std::filesystem::path& cert, const std::filesystem::path& key,
                    const std::string& common_name = "127.0.0.1",
                    const std::string& san = "IP:127.0.0.1,DNS:localhost");

class Collector {
 public:
  enum class Mode { kTcp, kTls, kUdp };

  // For kTls, `cert` and `key` are the server's PEM files; `max_tls` caps the
  // protocol version the collector accepts (0: the library's newest).
  explicit Collector(Mode mode, const std::filesystem::path& cert = {},
                     const std::filesystem::path& key = {}, int max_tls = 0);
  ~Collector();

  int port() const { return port_; }
  std::string addr() const { return "127.0.0.1:" + std::to_string(port_); }

  // Waits until at least `n` messages arrived or `timeout` passed; returns
  // what arrived.
  std::vector<std::string> Wait(size_t n, absl::Duration timeout = absl::Seconds(5));
  // The framing prefixes seen (TCP and TLS), e.g. "65536".
  std::vector<std::string> prefixes();
  // The server names (SNI) clients asked for in TLS handshakes that
  // completed; "" for a handshake without one.
  std::vector<std::string> server_names();

 private:
  void Serve();
  void ServeStream(int fd);
  void Add(std::string msg, std::string prefix);

  Mode mode_;
  int listen_fd_ = -1;
  int port_ = 0;
  SSL_CTX* ctx_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> messages_;      // guarded by mu_
  std::vector<std::string> prefixes_;      // guarded by mu_
  std::vector<std::string> server_names_;  // guarded by mu_
  std::thread thread_;
};

// A loopback TCP port that refuses connections (bound, then closed).
int ClosedPort();

}  // namespace ks::syslogfwd::testing
