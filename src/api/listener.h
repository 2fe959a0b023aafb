// File: api/listener.h
//
// `HttpServer` serves one Handler over HTTP/1.1 on a TCP address with Boost.Beast, in plain
// HTTP or, given a certificate and key, in HTTPS (TLS 1.2 or later) with a permanent redirect
// for a client that speaks plain HTTP to the HTTPS port. Every read
// from a client is bounded: a request head must arrive within 10 seconds of the first byte
// (or of the connection), a whole request within 600 seconds, a reply must be written within
// 600 seconds, and a kept-alive connection may sit idle for 120 seconds. Heads are capped at
// 64 KiB (larger ones get 431) and bodies at 4 MiB (larger ones reach the handler without
// their body, marked `body_too_large`, and the connection closes after the reply). Slow
// clients cost a socket and a timer each, never a thread.
//
// A request whose route takes a larger body than the standard (an upload), or one that
// `admit_first` names, is first admitted over its head alone, on a worker: a refused request
// gets its reply without its body being read and the connection closes; an admitted one is
// read (a "100 Continue" is sent only now) and handled under what the admission holds, which
// is let go once the reply is written or the connection ends. An admission that waits gives
// up when the client closes its side or the server stops.
//
// Each client address may hold a few connections at once and the server a bounded number in
// all; a connection past either is answered 503 and closed before a byte of it is read. A
// body must keep arriving at a minimum rate once a short grace has passed: a sender that
// falls behind is cut off, so that a slowly sent body cannot hold its memory for long.
//
// Connections are served by a small pool of I/O threads, each connection on its own strand.
// Handlers that may block (on the database, a file, another server) run on a bounded pool of
// worker threads, so that a slow handler never holds up the reading and writing of other
// connections; `runs_inline` names the requests cheap enough to answer on the I/O thread.
// Start once; Shutdown stops accepting, closes connections that are between requests, lets
// the running requests finish, closes whatever is left when its limit passes and joins both
// pools. Thread-safe.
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
#include <optional>
#include <string>
#include <string_view>

#include "api/call.h"
#include "base/errors.h"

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
  int threads = 0;  // I/O threads; 0: one per core, at least 4 and at most 32
  int workers = 0;  // handler threads; 0: 4 per core, at least 16 and at most 128
  // Requests answered on the I/O thread because their handler never blocks; absent: none.
  std::function<bool(std::string_view method, std::string_view target)> runs_inline = {};
  // Runs over the head of a request whose body limit is above body_bytes, before its body is
  // read (see the header comment); absent: such bodies are read at once.
  Admit admit = {};
  // Requests within body_bytes whose sender is admitted too before their body is read (the
  // routes that need a session: nobody unknown has a body read there); absent: none.
  std::function<bool(std::string_view method, std::string_view target)> admit_first = {};
  // Connections open at once from one client address, and in all; 0: no limit.
  int connections_per_address = 64;
  int connections = 1024;
  // Addresses that many clients may share (a reverse proxy's): held to the total alone;
  // absent: none.
  std::function<bool(std::string_view host)> shared_address = {};
  // The slowest a body may arrive once `body_grace` has passed since its first byte was
  // awaited; 0: no minimum (the request limit alone bounds it).
  size_t body_bytes_per_second = 16 << 10;
  absl::Duration body_grace = absl::Seconds(10);
};

// The certificate (PEM, the leaf then its intermediates) and key (PEM) files of an HTTPS
// listener.
struct TlsFiles {
  std::string cert;
  std::string key;
};

// Loads `files` as an HTTPS listener's Start does, and drops them. Throws InvalidArgument
// naming the file and the cause when they do not load or do not form a pair.
void CheckTlsFiles(const TlsFiles& files);

// Thrown when the address is held by another program.
class AddressInUse : public Unavailable {
 public:
  using Unavailable::Unavailable;
};

class HttpServer {
 public:
  // Binds and listens on `address` ("host:port"; an empty host means every address, port 0
  // any free port). Throws AddressInUse, or std::system_error / InvalidArgument naming the
  // cause.
  HttpServer(std::string_view address, Handler handler, ListenerLimits limits = {});
  // The same, serving HTTPS with the pair in `tls`.
  HttpServer(std::string_view address, Handler handler, ListenerLimits limits, TlsFiles tls);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The bound address as "host:port".
  std::string LocalAddress() const;
  // Starts accepting on the pool's threads. An HTTPS listener loads its certificate and key
  // first and throws InvalidArgument naming the file and the cause when they do not load or
  // do not form a pair; nothing is served then.
  void Start();
  // Stops serving within `limit` (see the header comment). Idempotent.
  void Shutdown(absl::Duration limit);

  struct Impl;

 private:
  HttpServer(std::string_view address, Handler handler, ListenerLimits limits,
             std::optional<TlsFiles> tls);

  std::shared_ptr<Impl> impl_;
};

}  // namespace ks::api
