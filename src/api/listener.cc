#include "api/listener.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/url/parse.hpp>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <vector>

#include "api/spooled_body.h"
#include "api/stream_reply.h"
#include "base/errors.h"
#include "base/strings.h"

namespace ks::api {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

std::chrono::steady_clock::duration Chrono(absl::Duration d) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      absl::ToChronoNanoseconds(d));
}

class Connection;

}  // namespace

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
  Impl(Handler h, ListenerLimits l, std::optional<TlsFiles> files)
      : handler(std::move(h)),
        limits(std::move(l)),
        tls_files(std::move(files)),
        acceptor(asio::make_strand(ioc)) {}

  void Accept();
  // Registers a connection so that Shutdown can reach it.
  void Track(const std::shared_ptr<Connection>& connection);
  void Added() {
    std::lock_guard lock(mu);
    ++live;
  }
  void Removed() {
    std::lock_guard lock(mu);
    if (--live == 0) gone.notify_all();
  }
  // Takes a place for one more connection from `host`; false when that address or the
  // server already holds as many as the limits allow.
  bool Enter(const std::string& host) {
    std::lock_guard lock(mu);
    int& from_host = per_address[host];
    const bool per_host_limited = limits.connections_per_address > 0 &&
                                  !(limits.shared_address && limits.shared_address(host));
    if ((limits.connections > 0 && placed >= limits.connections) ||
        (per_host_limited && from_host >= limits.connections_per_address)) {
      if (from_host == 0) per_address.erase(host);
      return false;
    }
    ++from_host;
    ++placed;
    return true;
  }
  void Leave(const std::string& host) {
    std::lock_guard lock(mu);
    --placed;
    if (auto it = per_address.find(host); it != per_address.end() && --it->second <= 0) {
      per_address.erase(it);
    }
  }
  bool RunsInline(const HttpRequest& request) const {
    return limits.runs_inline && limits.runs_inline(std::string_view(request.method_string()),
                                                    std::string_view(request.target()));
  }

  Handler handler;
  const ListenerLimits limits;
  const std::optional<TlsFiles> tls_files;
  std::unique_ptr<ssl::context> tls;  // set by Start on an HTTPS listener
  asio::io_context ioc;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{
      ioc.get_executor()};
  tcp::acceptor acceptor;
  asio::steady_timer retry{acceptor.get_executor()};
  std::vector<std::thread> threads;
  std::optional<asio::thread_pool> workers;  // set by Start
  std::atomic<bool> stopping{false};
  std::stop_source stop;  // ends the contexts of running requests at shutdown

  std::mutex mu;
  std::condition_variable gone;
  int64_t live = 0;                                 // guarded by mu
  std::vector<std::weak_ptr<Connection>> sessions;  // guarded by mu
  std::map<std::string, int> per_address;           // open connections by host; guarded by mu
  int placed = 0;                                   // open connections in all; guarded by mu
};

namespace {

// How long a closing connection keeps reading what the client still sends.
constexpr auto kLinger = std::chrono::seconds(1);
// How long a plain-HTTP client on the HTTPS port has to send the request it is redirected for.
constexpr auto kRedirectDeadline = std::chrono::seconds(5);
constexpr size_t kRedirectBodyBytes = 64 << 10;

// A connection's place under the connection limits, given back when the connection ends (it
// passes from one stage of a connection to the next).
class Place {
 public:
  Place(std::shared_ptr<HttpServer::Impl> server, std::string host)
      : server_(std::move(server)), host_(std::move(host)) {}
  Place(Place&& other) noexcept = default;
  Place& operator=(Place&&) = delete;
  ~Place() {
    if (server_) server_->Leave(host_);
  }

 private:
  std::shared_ptr<HttpServer::Impl> server_;  // null once moved from
  std::string host_;
};

// What Shutdown does to a connection, whatever its stage.
class Connection {
 public:
  Connection(std::shared_ptr<HttpServer::Impl> server, Place place)
      : server_(std::move(server)), place_(std::move(place)) {
    server_->Added();
  }
  virtual ~Connection() { server_->Removed(); }
  // Closes the connection now, ending every read and write under way.
  virtual void ForceClose() = 0;
  // Closes the connection now when it waits for a request; otherwise after the reply.
  virtual void CloseIfWaiting() = 0;

 protected:
  std::shared_ptr<HttpServer::Impl> server_;
  Place place_;
};

// The remote address without port, an IPv4-mapped IPv6 address in its IPv4 form.
std::string PeerHost(const tcp::socket& socket) {
  beast::error_code ec;
  auto remote = socket.remote_endpoint(ec);
  if (ec) return {};
  asio::ip::address address = remote.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address.to_string();
}

// One request and the Call over it; lives until its reply is written.
struct Exchange {
  Exchange(HttpRequest r, Peer peer) : request(std::move(r)), call(request, std::move(peer)) {}
  HttpRequest request;
  Call call;
};

// An HTTP/1.1 connection over `Stream`: beast::tcp_stream, or a TLS stream over one whose
// handshake Start performs.
template <class Stream>
class Session : public Connection, public std::enable_shared_from_this<Session<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  Session(Stream stream, beast::flat_buffer buffer, std::shared_ptr<HttpServer::Impl> server,
          Place place)
      : Connection(std::move(server), std::move(place)),
        stream_(std::move(stream)),
        buffer_(std::move(buffer)),
        peer_host_(PeerHost(Lowest().socket())) {}

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
      if constexpr (kTls) {
        self->Handshake();
      } else {
        self->ReadHeader();
      }
    });
  }

  void ForceClose() override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
      self->closing_ = true;
      self->Close();
    });
  }

  void CloseIfWaiting() override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
      self->closing_ = true;
      if (self->waiting_) self->Close();
    });
  }

 private:
  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  void Handshake() {
    Lowest().expires_after(Chrono(server_->limits.header));
    stream_.async_handshake(ssl::stream_base::server, buffer_.data(),
                            [self = this->shared_from_this()](beast::error_code ec, size_t used) {
                              self->buffer_.consume(used);
                              if (ec) return self->Close();
                              self->ReadHeader();
                            });
  }

  void WaitIdle() {
    waiting_ = true;
    if (closing_ || server_->stopping) return Close();
    if (buffer_.size() > 0) return ReadHeader();
    Lowest().expires_after(Chrono(server_->limits.idle));
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                              self->buffer_.commit(n);
                              if (ec) return self->Close();
                              self->ReadHeader();
                            });
  }

  void ReadHeader() {
    waiting_ = true;
    if (closing_) return Close();
    parser_.emplace();
    file_parser_.reset();
    parser_->header_limit(static_cast<uint32_t>(server_->limits.header_bytes));
    // With limits per route, the route's own limit is set once the head is read (a declared
    // length would otherwise be held to the standard limit while the head is parsed).
    if (server_->limits.body_bytes_for) {
      parser_->body_limit(boost::none);
    } else {
      parser_->body_limit(server_->limits.body_bytes);
    }
    request_deadline_ = std::chrono::steady_clock::now() + Chrono(server_->limits.request);
    Lowest().expires_after(Chrono(server_->limits.header));
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
  }

  static bool ClientGone(beast::error_code ec) {
    return ec == http::error::end_of_stream || ec == beast::error::timeout ||
           ec == asio::error::eof || ec == asio::error::operation_aborted ||
           ec == asio::error::connection_reset || ec == ssl::error::stream_truncated;
  }

  void OnHeader(beast::error_code ec) {
    if (ec == http::error::header_limit) {
      return Refuse(http::status::request_header_fields_too_large, "the request head is too large");
    }
    // A declared length over the limit is refused as soon as the head is read.
    if (ec == http::error::body_limit) return Handle(true);
    if (ClientGone(ec)) return Close();
    if (ec) return Refuse(http::status::bad_request, "the request could not be read");
    waiting_ = false;
    const auto& head = parser_->get();
    size_t body_limit = server_->limits.body_bytes;
    if (server_->limits.body_bytes_for) {
      body_limit = server_->limits.body_bytes_for(std::string_view(head.method_string()),
                                                  std::string_view(head.target()));
      parser_->body_limit(body_limit);
    }
    body_limit_ = body_limit;
    if (auto length = parser_->content_length(); length && *length > body_limit) {
      return Handle(true);
    }
    if (parser_->is_done()) return Handle(false);
    if (server_->limits.admit &&
        (body_limit > server_->limits.body_bytes ||
         (server_->limits.admit_first &&
          server_->limits.admit_first(std::string_view(head.method_string()),
                                      std::string_view(head.target()))))) {
      return Admit();
    }
    ContinueThenRead();
  }

  // Runs the admission over a copy of the head on a worker; the body stays unread meanwhile.
  void Admit() {
    auto exchange =
        std::make_shared<Exchange>(HttpRequest(parser_->get().base()), Peer{peer_host_, kTls});
    admission_stop_.emplace();
    exchange->call.context = Context(admission_stop_->get_token());
    exchange->call.response.version(exchange->request.version());
    WatchClient();
    asio::post(*server_->workers,
               [self = this->shared_from_this(), exchange, stop = *admission_stop_]() mutable {
                 bool admitted = false;
                 {
                   std::stop_callback stopping(self->server_->stop.get_token(),
                                               [&stop] { stop.request_stop(); });
                   admitted = RunAdmission(*self->server_, exchange->call);
                 }
                 asio::post(self->stream_.get_executor(),
                            [self, exchange, admitted] { self->Admitted(*exchange, admitted); });
               });
  }

  static bool RunAdmission(HttpServer::Impl& server, Call& call) {
    try {
      return server.limits.admit(call);
    } catch (const std::exception&) {
      // The I/O thread must not throw: a failed admission answers a plain 500.
      call.response = HttpResponse(http::status::internal_server_error, call.request().version());
      call.response.body() = "internal error\n";
    }
    return false;
  }

  // While an admission waits, looks every moment whether the client has closed its side or
  // the connection is gone, and if so ends the admission's wait.
  void WatchClient() {
    watch_.expires_after(kWatchEvery);
    watch_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (ec || !self->admission_stop_) return;
      if (self->ClientClosed()) {
        self->admission_stop_->request_stop();
        return;
      }
      self->WatchClient();
    });
  }

  // Whether the connection is closed, or the client has closed its side of it.
  bool ClientClosed() {
    if (!Lowest().socket().is_open()) return true;
    pollfd polled{.fd = Lowest().socket().native_handle(), .events = POLLRDHUP, .revents = 0};
    return ::poll(&polled, 1, 0) > 0 && (polled.revents & (POLLRDHUP | POLLHUP | POLLERR));
  }

  void Admitted(Exchange& exchange, bool admitted) {
    admission_stop_.reset();
    watch_.cancel();
    if (!Lowest().socket().is_open()) return;
    if (!admitted) {
      close_after_reply_ = true;
      return Respond(exchange);
    }
    admission_ = std::move(exchange.call.admission);
    // The wait for admission does not count against the time the body has to arrive in.
    request_deadline_ = std::chrono::steady_clock::now() + Chrono(server_->limits.request);
    ContinueThenRead();
  }

  void ContinueThenRead() {
    const auto& head = parser_->get();
    if (absl::EqualsIgnoreCase(std::string(head[http::field::expect]), "100-continue")) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      Lowest().expires_after(Chrono(server_->limits.write));
      return asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                               [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                 if (ec) return self->Close();
                                 self->ReadBody();
                               });
    }
    ReadBody();
  }

  void ReadBody() {
    body_started_ = std::chrono::steady_clock::now();
    body_bytes_read_ = 0;
    if (admission_ && admission_->spool) return ReadBodyToFile();
    // Each read takes at most the buffer's free room, which after the head is a few
    // kilobytes: a large upload would arrive in tens of thousands of small reads, each a
    // hand-off between threads. The room goes back once the body is in.
    if (buffer_.capacity() - buffer_.size() < kBodyReadRoom) {
      buffer_.reserve(buffer_.size() + kBodyReadRoom);
    }
    ReadBodyPart();
  }

  // Reads what has come of the body, each read bounded by BodyDeadline.
  void ReadBodyPart() {
    Lowest().expires_at(BodyDeadline());
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                            self->body_bytes_read_ += n;
                            if (!ec && !self->parser_->is_done()) return self->ReadBodyPart();
                            self->BodyRead(ec);
                          });
  }

  void BodyRead(beast::error_code ec) {
    buffer_.shrink_to_fit();
    if (ec == http::error::body_limit) return Handle(true);
    if (ClientGone(ec) || ec == http::error::partial_message) return Close();
    if (ec) return Refuse(http::status::bad_request, "the request body could not be read");
    Handle(false);
  }

  // A body the admission gave a file (api/spooled_body.h) goes there rather than into memory.
  void ReadBodyToFile() {
    beast::error_code ec;
    file_parser_.emplace(std::move(*parser_));
    // The route's own limit where it is lower: a body past it is refused as it arrives.
    file_parser_->body_limit(std::min<uint64_t>(kMaxSpooledBytes + 1, body_limit_));
    file_parser_->get().body().open(admission_->spool->path().c_str(), beast::file_mode::write, ec);
    if (ec) return Refuse(http::status::internal_server_error, "the body could not be kept");
    // As for a body in memory: reads of the few kilobytes left after the head would make a
    // large file arrive in tens of thousands of hand-offs.
    if (buffer_.capacity() - buffer_.size() < kBodyReadRoom) {
      buffer_.reserve(buffer_.size() + kBodyReadRoom);
    }
    ReadFilePart();
  }

  void ReadFilePart() {
    Lowest().expires_at(BodyDeadline());
    http::async_read_some(stream_, buffer_, *file_parser_,
                          [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                            self->body_bytes_read_ += n;
                            if (!ec && !self->file_parser_->is_done()) return self->ReadFilePart();
                            self->BodyRead(ec);
                          });
  }

  // When the body read so far must have grown by: the request's own deadline, and before it
  // the pace of the minimum rate counted from the end of the grace.
  std::chrono::steady_clock::time_point BodyDeadline() const {
    const size_t rate = server_->limits.body_bytes_per_second;
    if (rate == 0) return request_deadline_;
    auto paced = body_started_ + Chrono(server_->limits.body_grace) +
                 std::chrono::milliseconds(body_bytes_read_ / rate * 1000 +
                                           body_bytes_read_ % rate * 1000 / rate);
    return std::min(paced, request_deadline_);
  }

  // Runs the handler: on this I/O thread when the request never blocks, else on a worker,
  // after which the reply is written back on this connection's strand.
  void Handle(bool body_too_large) {
    waiting_ = false;
    HttpRequest request;
    if (file_parser_) {
      // Only the head: the body is in the admission's file, closed here.
      request = HttpRequest(std::move(file_parser_->release().base()));
      file_parser_.reset();
    } else {
      request = parser_->release();
    }
    if (body_too_large) request.body().clear();
    close_after_reply_ = body_too_large;
    bool run_inline = server_->RunsInline(request);
    auto exchange = std::make_shared<Exchange>(std::move(request), Peer{peer_host_, kTls});
    exchange->call.body_too_large = body_too_large;
    exchange->call.admission = admission_;
    exchange->call.context = Context(server_->stop.get_token());
    exchange->call.response.version(exchange->request.version());
    if (run_inline) {
      Run(*server_, exchange->call);
      return Respond(*exchange);
    }
    asio::post(*server_->workers, [self = this->shared_from_this(), exchange] {
      Run(*self->server_, exchange->call);
      asio::post(self->stream_.get_executor(), [self, exchange] { self->Respond(*exchange); });
    });
  }

  static void Run(HttpServer::Impl& server, Call& call) {
    try {
      server.handler(call);
    } catch (const std::exception&) {
      // The I/O thread must not throw: a handler that escaped the router answers a plain 500.
      call.response = HttpResponse(http::status::internal_server_error, call.request().version());
      call.response.body() = "internal error\n";
    }
  }

  void Respond(Exchange& exchange) {
    HttpResponse& response = exchange.call.response;
    bool keep_alive =
        exchange.request.keep_alive() && !close_after_reply_ && !server_->stopping && !closing_;
    response.keep_alive(keep_alive);
    if (exchange.call.body_producer && exchange.request.method() != http::verb::head) {
      return StreamOut(std::move(response), std::move(exchange.call.body_producer), keep_alive);
    }
    response.prepare_payload();
    if (exchange.request.method() == http::verb::head) {
      auto head = std::make_shared<http::response<http::empty_body>>(response.base());
      head->content_length(response.body().size());
      return Send(head, keep_alive);
    }
    Send(std::make_shared<HttpResponse>(std::move(response)), keep_alive);
  }

  // A streamed reply (api/stream_reply.h): the head, then the producer's chunks written from a
  // worker, then the final chunk; a producer that fails cuts the connection instead.
  void StreamOut(HttpResponse response, std::function<void(ChunkSink&)> producer, bool keep_alive) {
    auto head = std::make_shared<http::response<http::empty_body>>(std::move(response.base()));
    head->chunked(true);
    auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*head);
    Lowest().expires_after(Chrono(server_->limits.write));
    http::async_write_header(
        stream_, *serializer,
        [self = this->shared_from_this(), head, serializer, producer = std::move(producer),
         keep_alive](beast::error_code ec, size_t) mutable {
          if (ec) return self->Close();
          asio::post(*self->server_->workers, [self, producer = std::move(producer), keep_alive] {
            self->Produce(producer, keep_alive);
          });
        });
  }

  // Writes chunks on the connection's strand for a producer on a worker, one at a time.
  class StrandSink : public ChunkSink {
   public:
    explicit StrandSink(Session& session) : session_(session) {}
    void Send(std::string_view bytes) override {
      if (bytes.empty()) return;
      // Shared with the write: a write left queued when the loop stops may still run later
      // (Shutdown drains the queue), after this call has given up on it.
      struct Pending {
        std::string bytes;
        std::promise<beast::error_code> written;
      };
      auto pending = std::make_shared<Pending>();
      pending->bytes.assign(bytes);
      std::future<beast::error_code> done = pending->written.get_future();
      asio::post(session_.stream_.get_executor(), [self = session_.shared_from_this(), pending] {
        self->Lowest().expires_after(Chrono(self->server_->limits.write));
        asio::async_write(
            self->stream_, http::make_chunk(asio::buffer(pending->bytes)),
            [pending](beast::error_code ec, size_t) { pending->written.set_value(ec); });
      });
      // A stopped I/O loop never completes the write: give up rather than wait for ever.
      while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (session_.server_->ioc.stopped()) throw IoError("the server stopped during the reply");
      }
      if (beast::error_code ec = done.get()) {
        throw IoError(StrCat("the reply could not be sent: ", ec.message()));
      }
    }

   private:
    Session& session_;
  };

  void Produce(const std::function<void(ChunkSink&)>& producer, bool keep_alive) {
    bool whole = false;
    try {
      StrandSink sink(*this);
      producer(sink);
      whole = true;
    } catch (...) {
      // A worker must not throw; the producer logged its failure, and the cut below is the
      // client's only sign of it.
    }
    asio::post(stream_.get_executor(), [self = this->shared_from_this(), whole, keep_alive] {
      if (!whole) return self->Close();
      static constexpr std::string_view kLastChunk = "0\r\n\r\n";
      self->Lowest().expires_after(Chrono(self->server_->limits.write));
      asio::async_write(self->stream_, asio::buffer(kLastChunk.data(), kLastChunk.size()),
                        [self, keep_alive](beast::error_code ec, size_t) {
                          self->admission_.reset();
                          if (ec) return self->Close();
                          if (!keep_alive) return self->LingerClose();
                          self->WaitIdle();
                        });
    });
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
    Lowest().expires_after(Chrono(server_->limits.write));
    http::async_write(
        stream_, *response,
        [self = this->shared_from_this(), response, keep_alive](beast::error_code ec, size_t) {
          // What the admission holds lasts until the reply is written.
          self->admission_.reset();
          if (ec) return self->Close();
          if (!keep_alive) return self->LingerClose();
          self->WaitIdle();
        });
  }

  // Ends the sending side, then reads and drops what the client still sends for a moment
  // before closing: closing with unread input would reset the connection and could destroy
  // the reply before the client reads it.
  void LingerClose() {
    beast::error_code ec;
    Lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return Close();
    Lowest().expires_after(kLinger);
    Discard();
  }

  void Discard() {
    Lowest().async_read_some(asio::buffer(discard_),
                             [self = this->shared_from_this()](beast::error_code ec, size_t) {
                               if (ec) return self->Close();
                               self->Discard();
                             });
  }

  void Close() {
    admission_.reset();
    beast::error_code ec;
    Lowest().socket().shutdown(tcp::socket::shutdown_both, ec);
    Lowest().close();
  }

  // How often a waiting admission looks at its connection.
  static constexpr auto kWatchEvery = std::chrono::milliseconds(100);
  // The most one read of a body takes: Beast reads at most this much at a time.
  static constexpr size_t kBodyReadRoom = 64 * 1024;

  Stream stream_;
  beast::flat_buffer buffer_;
  std::string peer_host_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::request_parser<http::file_body>> file_parser_;  // a body kept on disk
  std::chrono::steady_clock::time_point request_deadline_;
  std::chrono::steady_clock::time_point body_started_;  // when the body was first awaited
  size_t body_bytes_read_ = 0;                          // of the body being read
  std::array<char, 4096> discard_;
  bool close_after_reply_ =
      false;  // the body was not read whole: the connection ends after the reply
  std::optional<std::stop_source> admission_stop_;  // set while an admission runs
  asio::steady_timer watch_{stream_.get_executor()};
  std::optional<Admission> admission_;  // held from admission until the reply is written
  size_t body_limit_ = 0;               // the body limit of the request being read
  bool waiting_ = true;   // between requests or reading a head: safe to close at shutdown
  bool closing_ = false;  // shutdown asked: close after the current reply
};

// Whether `host` may stand in a Location header: not empty, and none of the characters that
// would move the address elsewhere or break the header.
bool UsableHost(std::string_view host) {
  return !host.empty() && host.find_first_of(" /\\@\r\n") == std::string_view::npos;
}

// The "https://" address of a request that came in plain HTTP to the HTTPS port.
std::string RedirectTarget(const http::request<http::empty_body>& request,
                           const tcp::socket& socket) {
  std::string_view target(request.target());
  std::string host(request[http::field::host]);
  std::string path(target);
  if (auto absolute = boost::urls::parse_absolute_uri(target); absolute) {
    host = std::string(absolute->encoded_authority());
    path = std::string(absolute->encoded_resource());
  }
  if (!UsableHost(host)) {
    beast::error_code ec;
    tcp::endpoint local = socket.local_endpoint(ec);
    std::string address = ec ? "" : local.address().to_string();
    if (!ec && local.address().is_v6()) address = StrCat("[", address, "]");
    host = StrCat(address, ":", ec ? 0 : local.port());
  }
  if (path.empty() || path[0] != '/') path = StrCat("/", path);
  return StrCat("https://", host, path);
}

// A plain-HTTP client on the HTTPS port: reads its request head and answers with a permanent
// redirect to the same address over HTTPS, then closes.
class Redirect : public Connection, public std::enable_shared_from_this<Redirect> {
 public:
  Redirect(beast::tcp_stream stream, beast::flat_buffer buffer,
           std::shared_ptr<HttpServer::Impl> server, Place place)
      : Connection(std::move(server), std::move(place)),
        stream_(std::move(stream)),
        buffer_(std::move(buffer)) {}

  void Start() {
    stream_.expires_after(kRedirectDeadline);
    parser_.header_limit(static_cast<uint32_t>(server_->limits.header_bytes));
    http::async_read_header(stream_, buffer_, parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (ec) return self->Close();
                              self->Answer();
                            });
  }

  void ForceClose() override {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->Close(); });
  }
  void CloseIfWaiting() override { ForceClose(); }

 private:
  void Answer() {
    std::string target = RedirectTarget(parser_.get(), stream_.socket());
    std::string body = StrCat("This address is served over HTTPS: ", target, "\n");
    reply_ = absl::StrFormat(
        "HTTP/1.1 308 Permanent Redirect\r\nLocation: %s\r\nContent-Type: text/plain; "
        "charset=utf-8\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s",
        target, body.size(), body);
    asio::async_write(stream_, asio::buffer(reply_),
                      [self = shared_from_this()](beast::error_code, size_t) { self->Drain(); });
  }

  // Reads and drops at most kRedirectBodyBytes of what the client still sends, then closes.
  void Drain() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(kLinger);
    stream_.async_read_some(asio::buffer(discard_),
                            [self = shared_from_this()](beast::error_code ec, size_t n) {
                              self->drained_ += n;
                              if (ec || self->drained_ >= kRedirectBodyBytes) return self->Close();
                              self->Drain();
                            });
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> parser_;
  std::string reply_;
  std::array<char, 4096> discard_;
  size_t drained_ = 0;
};

// The first bytes of a connection to an HTTPS listener decide what it is: a TLS handshake
// goes on to an HTTPS session, anything else is answered with the redirect.
class Detector : public Connection, public std::enable_shared_from_this<Detector> {
 public:
  Detector(tcp::socket socket, std::shared_ptr<HttpServer::Impl> server, Place place)
      : Connection(std::move(server), std::move(place)), stream_(std::move(socket)) {}

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      self->stream_.expires_after(Chrono(self->server_->limits.header));
      beast::async_detect_ssl(self->stream_, self->buffer_,
                              [self](beast::error_code ec, bool tls) { self->Decided(ec, tls); });
    });
  }

  void ForceClose() override {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->Close(); });
  }
  void CloseIfWaiting() override { ForceClose(); }

 private:
  void Decided(beast::error_code ec, bool tls) {
    if (ec || server_->stopping) return Close();
    if (tls) {
      // asio's own TLS stream: Beast 1.81's wrapper cannot take the bytes read while detecting.
      using TlsStream = ssl::stream<beast::tcp_stream>;
      auto session =
          std::make_shared<Session<TlsStream>>(TlsStream(std::move(stream_), *server_->tls),
                                               std::move(buffer_), server_, std::move(place_));
      server_->Track(session);
      return session->Start();
    }
    auto redirect = std::make_shared<Redirect>(std::move(stream_), std::move(buffer_), server_,
                                               std::move(place_));
    server_->Track(redirect);
    redirect->Start();
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
};

// The TLS settings of an HTTPS listener: TLS 1.2 or later, for TLS 1.2 only the forward-secret
// AEAD suites, the usual key exchange groups (the post-quantum hybrid first where this OpenSSL
// has it), HTTP/1.1 as the application protocol, and the certificate chain and key of `files`.
std::unique_ptr<ssl::context> LoadTls(const TlsFiles& files) {
  auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
  SSL_CTX* native = context->native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  static constexpr const char* kTls12Suites =
      "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-AES128-GCM-SHA256:"
      "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-CHACHA20-POLY1305";
  SSL_CTX_set_cipher_list(native, kTls12Suites);
  if (SSL_CTX_set1_groups_list(native, "X25519MLKEM768:X25519:P-256:P-384") != 1) {
    ERR_clear_error();
    SSL_CTX_set1_groups_list(native, "X25519:P-256:P-384");
  }
  SSL_CTX_set_alpn_select_cb(
      native,
      [](SSL*, const unsigned char** out, unsigned char* out_length, const unsigned char* offered,
         unsigned int offered_length, void*) -> int {
        static constexpr unsigned char kHttp11[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};
        unsigned char* chosen = nullptr;
        if (SSL_select_next_proto(&chosen, out_length, kHttp11, sizeof kHttp11, offered,
                                  offered_length) != OPENSSL_NPN_NEGOTIATED) {
          return SSL_TLSEXT_ERR_NOACK;
        }
        *out = chosen;
        return SSL_TLSEXT_ERR_OK;
      },
      nullptr);
  beast::error_code ec;
  context->use_certificate_chain_file(files.cert, ec);
  if (ec) {
    Errorf<InvalidArgument>("loading the TLS certificate %s: %s", files.cert, ec.message());
  }
  context->use_private_key_file(files.key, ssl::context::pem, ec);
  if (ec) Errorf<InvalidArgument>("loading the TLS key %s: %s", files.key, ec.message());
  if (SSL_CTX_check_private_key(native) != 1) {
    ERR_clear_error();
    Errorf<InvalidArgument>("the TLS key %s does not belong to the certificate %s", files.key,
                            files.cert);
  }
  return context;
}

// Refuses a connection past the connection limits: a plain-HTTP client is told so in one
// attempt to write (a client that does not take it at once is not waited for), then the
// connection is closed unread.
void TurnAway(tcp::socket& socket, bool tls) {
  static constexpr std::string_view kBusy =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Length: 21\r\nRetry-After: 1\r\nConnection: close\r\n\r\n"
      "too many connections\n";
  beast::error_code ec;
  if (!tls) {
    socket.non_blocking(true, ec);
    if (!ec) socket.write_some(asio::buffer(kBusy.data(), kBusy.size()), ec);
  }
  socket.shutdown(tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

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

void HttpServer::Impl::Track(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mu);
  std::erase_if(sessions, [](const auto& weak) { return weak.expired(); });
  sessions.push_back(connection);
}

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(ioc), [self = shared_from_this()](beast::error_code ec,
                                                                            tcp::socket socket) {
    if (self->stopping || !self->acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors or memory: wait a moment rather than spin on the
      // failing accept.
      self->retry.expires_after(std::chrono::milliseconds(50));
      self->retry.async_wait([self](beast::error_code) { self->Accept(); });
      return;
    }
    std::string host = PeerHost(socket);
    if (!self->Enter(host)) {
      TurnAway(socket, self->tls != nullptr);
      return self->Accept();
    }
    Place place(self, std::move(host));
    if (self->tls) {
      auto detector = std::make_shared<Detector>(std::move(socket), self, std::move(place));
      self->Track(detector);
      detector->Start();
    } else {
      auto session = std::make_shared<Session<beast::tcp_stream>>(
          beast::tcp_stream(std::move(socket)), beast::flat_buffer(), self, std::move(place));
      self->Track(session);
      session->Start();
    }
    self->Accept();
  });
}

HttpServer::HttpServer(std::string_view address, Handler handler, ListenerLimits limits)
    : HttpServer(address, std::move(handler), std::move(limits), std::nullopt) {}

HttpServer::HttpServer(std::string_view address, Handler handler, ListenerLimits limits,
                       TlsFiles tls)
    : HttpServer(address, std::move(handler), std::move(limits),
                 std::optional<TlsFiles>(std::move(tls))) {}

HttpServer::HttpServer(std::string_view address, Handler handler, ListenerLimits limits,
                       std::optional<TlsFiles> tls)
    : impl_(std::make_shared<Impl>(std::move(handler), std::move(limits), std::move(tls))) {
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

void CheckTlsFiles(const TlsFiles& files) { LoadTls(files); }

void HttpServer::Start() {
  if (impl_->tls_files) impl_->tls = LoadTls(*impl_->tls_files);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  int threads = impl_->limits.threads;
  if (threads <= 0) threads = std::clamp(cores, 4, 32);
  int workers = impl_->limits.workers;
  if (workers <= 0) workers = std::clamp(4 * cores, 16, 128);
  impl_->workers.emplace(static_cast<size_t>(workers));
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
    std::vector<std::shared_ptr<Connection>> open;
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
  each_session([](Connection& session) { session.CloseIfWaiting(); });
  if (!wait_all_gone(limit)) {
    // Past the limit: cut the remaining connections so their pending work lets go of them.
    each_session([](Connection& session) { session.ForceClose(); });
    wait_all_gone(absl::Seconds(1));
  }
  impl_->work.reset();
  impl_->ioc.stop();
  for (auto& thread : impl_->threads) {
    if (thread.joinable()) thread.join();
  }
  impl_->threads.clear();
  // Handlers still running past the limit have had their contexts ended; wait for them.
  if (impl_->workers) impl_->workers->join();
  // Run what the stop left queued (the cancelled accept, completions of closed connections
  // and of the handlers just joined): those handlers hold the server's state, which would
  // otherwise never be freed.
  impl_->ioc.restart();
  impl_->ioc.poll();
}

}  // namespace ks::api
