/*
 * Sends two GET requests over one connection to a loopback server and checks the handler's replies
 * and the server's request count.
 */
#include "support/http_server.h"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace ks::testing {
namespace {

namespace http = boost::beast::http;

TEST(LoopbackHttpServer, AnswersRequests) {
  LoopbackHttpServer server([](const HttpRequest& request) {
    HttpResponse response{http::status::ok, request.version()};
    response.set(http::field::content_type, "application/json");
    response.body() = std::string(request.target());
    return response;
  });
  boost::asio::io_context io;
  boost::asio::ip::tcp::resolver resolver(io);
  boost::beast::tcp_stream stream(io);
  stream.connect(resolver.resolve("127.0.0.1", std::to_string(server.port())));
  // Version 11 means HTTP/1.1, where connections persist by default, so both requests can share
  // the stream.
  for (const char* target : {"/v1/models", "/v1/chat"}) {
    HttpRequest request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1");
    http::write(stream, request);
    // A new buffer per round loses nothing, since the next request is sent after this reply has
    // been read.
    boost::beast::flat_buffer buffer;
    HttpResponse response;
    http::read(stream, buffer, response);
    EXPECT_EQ(response.result(), http::status::ok);
    // The handler echoes the target, which ties each reply to its own request.
    EXPECT_EQ(response.body(), target);
  }
  EXPECT_EQ(server.request_count(), 2);
}

}  // namespace
}  // namespace ks::testing
