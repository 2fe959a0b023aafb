#include "support/http_server.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <thread>

namespace ks::testing {
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// One connection: read a request, answer it, repeat while the client keeps the connection.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, const HttpHandler& handler, std::atomic<int>& requests)
      : stream_(std::move(socket)), handler_(handler), requests_(requests) {}

  // The pending callback's shared_ptr is what keeps the session alive; when a callback starts no
  // further operation, the session is destroyed.
  void Read() {
    // Fields of the previous request would otherwise remain in the message.
    request_ = {};
    // One deadline spans this read and the write of its answer.
    stream_.expires_after(std::chrono::seconds(30));
    http::async_read(stream_, buffer_, request_,
                     [self = shared_from_this()](beast::error_code ec, size_t) {
                       if (!ec) self->Answer();
                     });
  }

 private:
  void Answer() {
    auto response = std::make_shared<HttpResponse>(handler_(request_));
    response->keep_alive(request_.keep_alive());
    response->prepare_payload();
    // Counted before the write, so a client that holds its answer is already included in
    // request_count().
    ++requests_;
    // async_write only refers to the message, so the callback holds `response` until the write
    // ends.
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code ec, size_t) {
                        if (ec) return;
                        if (response->keep_alive()) {
                          self->Read();
                        } else {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                        }
                      });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  HttpRequest request_;
  const HttpHandler& handler_;
  std::atomic<int>& requests_;
};

}  // namespace

struct LoopbackHttpServer::Impl {
  Impl(HttpHandler handler, unsigned short wanted_port)
      : handler(std::move(handler)),
        acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), wanted_port)),
        port(acceptor.local_endpoint().port()) {}

  void Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      std::make_shared<Session>(std::move(socket), handler, requests)->Read();
      Accept();
    });
  }

  HttpHandler handler;
  boost::asio::io_context io;
  // Declaration order matters: the acceptor needs `io`, and `port` is read from the bound
  // acceptor, which turns a requested 0 into the real number.
  tcp::acceptor acceptor;
  const unsigned short port;
  std::atomic<int> requests{0};
  std::thread thread;
};

LoopbackHttpServer::LoopbackHttpServer(HttpHandler handler, unsigned short port)
    : impl_(std::make_unique<Impl>(std::move(handler), port)) {
  // Queued before the thread starts, because run() returns at once when there is no work.
  impl_->Accept();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

unsigned short LoopbackHttpServer::port() const { return impl_->port; }

int LoopbackHttpServer::request_count() const { return impl_->requests.load(); }

}  // namespace ks::testing
