// File: api/listener.h
//
// `HttpServer` serves one Handler over HTTP/1.1 on a TCP address with Boost.Beast. Every read
// from a client is bounded: a request head must arrive within 10 seconds of the first byte
// (or of the connection), a whole request within 600 seconds, a reply must be written within
// 600 seconds, and a kept-alive connection may sit idle for 120 seconds. Heads are capped at
// 64 KiB (larger ones get 431) and bodies at 4 MiB (larger ones reach the handler without
// their body, marked `body_too_large`, and the connection closes after the reply). Slow
// clients cost a socket and a timer each, never a thread.
//
// Handlers run on a pool of threads, each connection on its own strand. Start once; Shutdown
// stops accepting, closes connections that are between requests, lets the running requests
// finish and closes whatever is left when its limit passes. Thread-safe.
//
// Example:
//   api::HttpServer http("127.0.0.1:8930", handler);
//   http.Start();
//   ...
//   http.Shutdown(absl::Seconds(10));
#pragma once

#include <absl/time/time.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "api/call.h"

namespace ks::api {

struct ListenerLimits {
  absl::Duration header = absl::Seconds(10);
  absl::Duration request = absl::Seconds(600);
  absl::Duration write = absl::Seconds(600);
  absl::Duration idle = absl::Seconds(120);
  size_t header_bytes = 64 << 10;
  size_t body_bytes = 4 << 20;
  // The body limit of one request by method and target, where it differs from body_bytes
  // (the upload routes take files up to the upload limit); absent: body_bytes for all.
  std::function<size_t(std::string_view method, std::string_view target)> body_bytes_for = {};
  int threads = 0;  // 0: one per core, at least 4 and at most 32
};

// Thrown when the address is held by another program.
class AddressInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HttpServer {
 public:
  // Binds and listens on `address` ("host:port"; an empty host means every address, port 0
  // any free port). Throws AddressInUse, or std::system_error / InvalidArgument naming the
  // cause.
  HttpServer(std::string_view address, Handler handler, ListenerLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The bound address as "host:port".
  std::string LocalAddress() const;
  // Starts accepting on the pool's threads.
  void Start();
  // Stops serving within `limit` (see the header comment). Idempotent.
  void Shutdown(absl::Duration limit);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace ks::api
