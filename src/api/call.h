// File: api/call.h
//
// One HTTP exchange as the API's middleware, guards and handlers see it: the parsed request,
// the response being built, and the values that the middleware and the sign-in check attach
// (request id, client address, signed-in user, session token, matched path parts).
//
// A Call belongs to the task that serves its connection; nothing in it is shared.
#pragma once

// Only the message types: reading and writing them (the rest of Beast and Asio) stays in
// the listener.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "store/users.h"

namespace ks::imports {
class GateSlot;
}

namespace ks::api {

class ChunkSink;
class SpoolFile;

namespace http = boost::beast::http;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

// Where a request came from, as the transport knows it.
struct Peer {
  std::string host;  // the remote address without port ("127.0.0.1", "::1")
  bool tls = false;  // the connection itself is TLS
};

// What the admission of a request settled before its body was read (see ListenerLimits::admit):
// the request keeps its id and start, and its handler works under the slot already taken.
struct Admission {
  std::string request_id;
  std::chrono::steady_clock::time_point start;
  // The person's upload slot; given back when the last holder lets go, which the transport
  // makes no earlier than the end of writing the reply.
  std::shared_ptr<imports::GateSlot> upload_slot;
  bool admitted = false;  // every check passed
  // Set for a body kept on disk (api/spooled_body.h): the transport reads the body into it.
  std::shared_ptr<SpoolFile> spool;
  // Anything else the admission took for the request, given back with the admission (the
  // Manager's busy slot during an upload).
  std::shared_ptr<void> hold;
};

class Call {
 public:
  // Splits the request target into path and query. An unparsable target leaves `bad_target`.
  Call(HttpRequest& request, Peer peer);

  const HttpRequest& request() const { return request_; }
  // Hands the request body over, leaving it empty: for a route that consumes a large upload
  // once, so that it is not held twice while the route works on it.
  std::string TakeBody() { return std::exchange(request_.body(), std::string()); }
  const Peer& peer() const { return peer_; }
  // The method as text ("GET").
  std::string_view method() const { return method_; }
  // The decoded path ("/api/answers/7"); empty when the target did not parse.
  const std::string& path() const { return path_; }
  bool bad_target() const { return bad_target_; }

  // The first value of a request header (case-insensitive name); empty when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  // The first value of a URL query key; empty when absent.
  std::string Query(std::string_view key) const;
  // The value of the first cookie of that name; empty when absent.
  std::string Cookie(std::string_view name) const;
  // A named part of the matched route pattern; empty when absent.
  std::string Param(std::string_view name) const;

  HttpResponse response;
  // The transport read only the head: the body was larger than it accepts.
  bool body_too_large = false;
  // Set by the admission before the body is read, for the requests that have one.
  std::optional<Admission> admission;

  // Set by the middleware.
  std::string request_id;
  std::string client_ip;
  bool secure = false;
  // Set by the sign-in check.
  std::optional<store::User> user;
  std::string token;
  Context context;
  // Set by the router.
  std::map<std::string, std::string, std::less<>> params;
  // Set for a streamed reply (api/stream_reply.h): the transport sends the response's head,
  // then what this writes, in chunks; when it throws, the connection is cut after what was
  // sent, without the final chunk.
  std::function<void(ChunkSink&)> body_producer;

  int status() const { return static_cast<int>(response.result_int()); }

 private:
  HttpRequest& request_;
  Peer peer_;
  std::string method_;
  std::string path_;
  std::vector<std::pair<std::string, std::string>> query_;
  bool bad_target_ = false;
};

using Handler = std::function<void(Call&)>;
// Decides over a request's head whether its body is read: true when admitted (the call's
// admission is then handed to the handler's call), false when the call's response is the
// reply.
using Admit = std::function<bool(Call&)>;

}  // namespace ks::api
