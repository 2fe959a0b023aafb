#include "api/listener.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::api {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

std::chrono::steady_clock::duration Chrono(absl::Duration d) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      absl::ToChronoNanoseconds(d));
}

class Session;

}  // namespace

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
  Impl(Handler h, ListenerLimits l)
      : handler(std::move(h)), limits(l), acceptor(asio::make_strand(ioc)) {}

  void Accept();
  void Added() {
    std::lock_guard lock(mu);
    ++live;
  }
  void Removed() {
    std::lock_guard lock(mu);
    if (--live == 0) gone.notify_all();
  }

  Handler handler;
  ListenerLimits limits;
  asio::io_context ioc;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{
      ioc.get_executor()};
  tcp::acceptor acceptor;
  asio::steady_timer retry{acceptor.get_executor()};
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  std::stop_source stop;  // ends the contexts of running requests at shutdown

  std::mutex mu;
  std::condition_variable gone;
  int64_t live = 0;                              // guarded by mu
  std::vector<std::weak_ptr<Session>> sessions;  // guarded by mu
};

namespace {

// How long a closing connection keeps reading what the client still sends.
constexpr auto kLinger = std::chrono::seconds(1);

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<HttpServer::Impl> server)
      : stream_(std::move(socket)), server_(std::move(server)) {
    beast::error_code ec;
    auto remote = stream_.socket().remote_endpoint(ec);
    if (!ec) {
      asio::ip::address address = remote.address();
      if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
      }
      peer_host_ = address.to_string();
    }
    server_->Added();
  }
  ~Session() { server_->Removed(); }

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
  }

  // Closes the connection now, ending every read and write under way.
  void ForceClose() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      self->closing_ = true;
      self->Close();
    });
  }

  // Closes the connection now when it waits for a request; otherwise after the reply.
  void CloseIfWaiting() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      self->closing_ = true;
      if (self->waiting_) self->Close();
    });
  }

 private:
  void WaitIdle() {
    waiting_ = true;
    if (closing_ || server_->stopping) return Close();
    if (buffer_.size() > 0) return ReadHeader();
    stream_.expires_after(Chrono(server_->limits.idle));
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, size_t n) {
                              self->buffer_.commit(n);
                              if (ec) return self->Close();
                              self->ReadHeader();
                            });
  }

  void ReadHeader() {
    waiting_ = true;
    if (closing_) return Close();
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(server_->limits.header_bytes));
    parser_->body_limit(server_->limits.body_bytes);
    request_deadline_ = std::chrono::steady_clock::now() + Chrono(server_->limits.request);
    stream_.expires_after(Chrono(server_->limits.header));
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec == http::error::header_limit) {
      return Refuse(http::status::request_header_fields_too_large, "the request head is too large");
    }
    // A declared length over the limit is refused as soon as the head is read.
    if (ec == http::error::body_limit) return Handle(true);
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::eof ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset) {
      return Close();
    }
    if (ec) return Refuse(http::status::bad_request, "the request could not be read");
    waiting_ = false;
    const auto& head = parser_->get();
    size_t body_limit = server_->limits.body_bytes;
    if (server_->limits.body_bytes_for) {
      body_limit = server_->limits.body_bytes_for(std::string_view(head.method_string()),
                                                  std::string_view(head.target()));
      parser_->body_limit(body_limit);
    }
    if (auto length = parser_->content_length(); length && *length > body_limit) {
      return Handle(true);
    }
    if (parser_->is_done()) return Handle(false);
    if (absl::EqualsIgnoreCase(std::string(head[http::field::expect]), "100-continue")) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(Chrono(server_->limits.write));
      return asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                               [self = shared_from_this()](beast::error_code ec, size_t) {
                                 if (ec) return self->Close();
                                 self->ReadBody();
                               });
    }
    ReadBody();
  }

  void ReadBody() {
    stream_.expires_at(request_deadline_);
    http::async_read(
        stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
          if (ec == http::error::body_limit) return self->Handle(true);
          if (ec == beast::error::timeout || ec == asio::error::eof ||
              ec == http::error::end_of_stream || ec == http::error::partial_message ||
              ec == asio::error::connection_reset) {
            return self->Close();
          }
          if (ec)
            return self->Refuse(http::status::bad_request, "the request body could not be read");
          self->Handle(false);
        });
  }

  void Handle(bool body_too_large) {
    HttpRequest request = parser_->release();
    if (body_too_large) request.body().clear();
    Call call(request, Peer{peer_host_, false});
    call.body_too_large = body_too_large;
    call.context = Context(server_->stop.get_token());
    call.response.version(request.version());
    try {
      server_->handler(call);
    } catch (const std::exception&) {
      call.response = HttpResponse(http::status::internal_server_error, request.version());
      call.response.body() = "internal error\n";
    }
    bool keep_alive = request.keep_alive() && !body_too_large && !server_->stopping && !closing_;
    call.response.keep_alive(keep_alive);
    call.response.prepare_payload();
    if (request.method() == http::verb::head) {
      auto head = std::make_shared<http::response<http::empty_body>>(call.response.base());
      head->content_length(call.response.body().size());
      return Send(head, keep_alive);
    }
    Send(std::make_shared<HttpResponse>(std::move(call.response)), keep_alive);
  }

  void Refuse(http::status status, std::string_view text) {
    auto response = std::make_shared<HttpResponse>(status, 11);
    response->set(http::field::content_type, "text/plain; charset=utf-8");
    response->set(http::field::connection, "close");
    response->body() = StrCat(text, "\n");
    response->prepare_payload();
    waiting_ = false;
    Send(response, false);
  }

  template <class Response>
  void Send(std::shared_ptr<Response> response, bool keep_alive) {
    stream_.expires_after(Chrono(server_->limits.write));
    http::async_write(
        stream_, *response,
        [self = shared_from_this(), response, keep_alive](beast::error_code ec, size_t) {
          if (ec || !keep_alive) return self->Close();
          self->WaitIdle();
        });
  }

  // Ends the sending side, then reads and drops what the client still sends for a moment
  // before closing: closing with unread input would reset the connection and could destroy
  // the reply before the client reads it.
  void LingerClose() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return Close();
    linger_until_ = std::chrono::steady_clock::now() + kLinger;
    Discard();
  }

  void Discard() {
    stream_.expires_at(linger_until_);
    stream_.async_read_some(asio::buffer(discard_),
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (ec) return self->Close();
                              self->Discard();
                            });
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  std::shared_ptr<HttpServer::Impl> server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::chrono::steady_clock::time_point request_deadline_;
  std::chrono::steady_clock::time_point linger_until_;
  std::array<char, 4096> discard_;
  std::string peer_host_;
  bool waiting_ = true;   // between requests or reading a head: safe to close at shutdown
  bool closing_ = false;  // shutdown asked: close after the current reply
};

tcp::endpoint Resolve(asio::io_context& ioc, std::string_view address) {
  size_t colon = address.rfind(':');
  if (colon == std::string_view::npos)
    Errorf<InvalidArgument>("address %s has no port", std::string(address));
  std::string host(address.substr(0, colon));
  std::string port(address.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty()) host = "0.0.0.0";
  tcp::resolver resolver(ioc);
  auto results = resolver.resolve(host, port, tcp::resolver::numeric_service);
  if (results.empty()) Errorf<InvalidArgument>("address %s does not resolve", std::string(address));
  return *results.begin();
}

}  // namespace

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(ioc), [self = shared_from_this()](beast::error_code ec,
                                                                            tcp::socket socket) {
    if (self->stopping || !self->acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors or memory: wait a moment rather than spin on the failing accept.
      self->retry.expires_after(std::chrono::milliseconds(50));
      self->retry.async_wait([self](beast::error_code) { self->Accept(); });
      return;
    }
    {
      auto session = std::make_shared<Session>(std::move(socket), self);
      {
        std::lock_guard lock(self->mu);
        std::erase_if(self->sessions, [](const auto& weak) { return weak.expired(); });
        self->sessions.push_back(session);
      }
      session->Start();
    }
    self->Accept();
  });
}

HttpServer::HttpServer(std::string_view address, Handler handler, ListenerLimits limits)
    : impl_(std::make_shared<Impl>(std::move(handler), limits)) {
  tcp::endpoint endpoint = Resolve(impl_->ioc, address);
  beast::error_code ec;
  impl_->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) impl_->acceptor.bind(endpoint, ec);
  if (ec == asio::error::address_in_use) throw AddressInUse(ec.message());
  if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::system_error(ec);
}

HttpServer::~HttpServer() { Shutdown(absl::Seconds(10)); }

std::string HttpServer::LocalAddress() const {
  beast::error_code ec;
  tcp::endpoint endpoint = impl_->acceptor.local_endpoint(ec);
  if (ec) return {};
  std::string host = endpoint.address().to_string();
  if (endpoint.address().is_v6()) host = StrCat("[", host, "]");
  return StrCat(host, ":", endpoint.port());
}

void HttpServer::Start() {
  int threads = impl_->limits.threads;
  if (threads <= 0)
    threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 4, 32);
  impl_->Accept();
  for (int i = 0; i < threads; ++i)
    impl_->threads.emplace_back([impl = impl_] { impl->ioc.run(); });
}

void HttpServer::Shutdown(absl::Duration limit) {
  if (impl_->stopping.exchange(true)) return;
  impl_->stop.request_stop();
  asio::post(impl_->acceptor.get_executor(), [impl = impl_] {
    beast::error_code ec;
    impl->acceptor.close(ec);
    impl->retry.cancel();
  });
  auto each_session = [this](auto&& action) {
    std::vector<std::shared_ptr<Session>> open;
    {
      std::lock_guard lock(impl_->mu);
      for (auto& weak : impl_->sessions) {
        if (auto session = weak.lock()) open.push_back(std::move(session));
      }
    }
    for (auto& session : open) action(*session);
  };
  auto wait_all_gone = [this](absl::Duration wait) {
    std::unique_lock lock(impl_->mu);
    return impl_->gone.wait_for(lock, absl::ToChronoNanoseconds(wait),
                                [this] { return impl_->live == 0; });
  };
  each_session([](Session& session) { session.CloseIfWaiting(); });
  if (!wait_all_gone(limit)) {
    // Past the limit: cut the remaining connections so their pending work lets go of them.
    each_session([](Session& session) { session.ForceClose(); });
    wait_all_gone(absl::Seconds(1));
  }
  impl_->work.reset();
  impl_->ioc.stop();
  for (auto& thread : impl_->threads) {
    if (thread.joinable()) thread.join();
  }
  impl_->threads.clear();
}

}  // namespace ks::api
