// File: netmap/tls_servers.h (tests)
//
// Loopback servers for the reachability checks: an HTTPS server that answers every request
// with one status after an optional hold (and counts the connections it serves at once), and
// a web proxy that speaks HTTP CONNECT. Each runs its own threads and stops on destruction.
#pragma once

#include <absl/time/time.h>
#include <openssl/ssl.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ks::netmap::testing {

// A loopback listener whose connections are each served on a thread of their own; stops
// accepting and joins them on destruction.
class LoopbackServer {
 public:
  LoopbackServer();
  virtual ~LoopbackServer() = default;
  int port() const { return port_; }

 protected:
  // Starts accepting. REQUIRES: called once, by the derived constructor.
  void StartAccepting();
  // Stops accepting and joins the connection threads. REQUIRES: called by the derived
  // destructor, before the members `Serve` uses go.
  void StopServing();
  bool stopping() const { return stop_; }
  virtual void Serve(int fd) = 0;

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::vector<std::thread> workers_;  // guarded by mu_
  std::thread accept_;
};

class HttpsServer : public LoopbackServer {
 public:
  // Serves with the PEM certificate and key given; every request gets `status`.
  HttpsServer(const std::filesystem::path& cert, const std::filesystem::path& key, int status,
              absl::Duration hold = absl::ZeroDuration());
  ~HttpsServer() override;

  // The most connections served at the same time so far.
  int most_at_once() const { return most_; }
  int served() const { return served_; }

 private:
  void Serve(int fd) override;

  SSL_CTX* ctx_ = nullptr;
  int status_;
  absl::Duration hold_;
  std::atomic<int> now_{0}, most_{0}, served_{0};
};

class ConnectProxy : public LoopbackServer {
 public:
  ConnectProxy() { StartAccepting(); }
  ~ConnectProxy() override { StopServing(); }

  // The request heads received, in order.
  std::vector<std::string> heads();

 private:
  void Serve(int client) override;

  std::mutex heads_mu_;
  std::vector<std::string> heads_;  // guarded by heads_mu_
};

// A loopback TCP listener that accepts connections and never answers.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace ks::netmap::testing
