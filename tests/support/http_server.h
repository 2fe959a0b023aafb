// File: support/http_server.h
//
// A small HTTP/1.1 server on 127.0.0.1 for tests: fake model providers, fake peers. Each request
// is answered by the handler, called on the server's own thread (one request at a time), so the
// handler needs no locking of its own state against other requests. The server stops and joins
// its thread on destruction.
//
// Example:
//   ks::testing::LoopbackHttpServer server([](const auto& request) {
//     ks::testing::HttpResponse response{boost::beast::http::status::ok, request.version()};
//     response.body() = R"({"ok":true})";
//     return response;
//   });
//   Get(absl::StrCat("http://127.0.0.1:", server.port(), "/v1/models"));
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <memory>

namespace ks::testing {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

class LoopbackHttpServer {
 public:
  // Listens on `port` of 127.0.0.1, or on a free one the system picks when it is 0. Throws
  // boost::system::system_error when the port is taken.
  explicit LoopbackHttpServer(HttpHandler handler, unsigned short port = 0);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  unsigned short port() const;
  // How many requests have been answered so far.
  int request_count() const;

 private:
  // The socket machinery stays in the .cc file, so that tests which only answer requests
  // do not compile Asio's networking headers.
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ks::testing
