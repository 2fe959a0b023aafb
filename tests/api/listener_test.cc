// The HTTP transport over real sockets: keep-alive, HEAD, bounded heads and bodies, clients
// that send too slowly, and shutdown.
#include "api/listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <future>
#include <thread>

#include "base/errors.h"
#include "support/eventually.h"

namespace ks::api {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Drives an HttpServer over loopback sockets with raw request bytes and checks the raw text that
// comes back. Most tests call Start, which binds port 0 and stores the port it got in port_;
// Connect works only after that. The handler raises calls_ on a server thread while the test
// thread reads it, which tells a request refused early from one that reached the handler. ReadAll
// and Closed poll against a deadline, so a server that never closes a connection costs time but
// does not hang the test.
class ListenerTest : public ::testing::Test {
 protected:
  // Overwrites header, idle, body_bytes and threads in the limits passed in, so a test changes the
  // header time through the second argument and cannot change the other three here. The remaining
  // fields pass through as given.
  void Start(ListenerLimits limits = {}, absl::Duration header = absl::Milliseconds(300)) {
    limits.header = header;
    limits.idle = absl::Milliseconds(500);
    limits.body_bytes = 1024;
    limits.threads = 2;
    // On a repeated Start the new server is built before the old one is destroyed; asking for port
    // 0 keeps the two addresses from clashing.
    server_ = std::make_unique<HttpServer>(
        "127.0.0.1:0",
        [this](Call& call) {
          // Counted before the sleep, so that a test can see a /slow request while it is still
          // running.
          calls_++;
          if (call.path() == "/slow") std::this_thread::sleep_for(300ms);
          call.response.result(http::status::ok);
          // A body over its limit still reaches the handler, flagged and with status 200, so tests
          // look for this text and not for an error status.
          call.response.body() =
              call.body_too_large ? "too large" : "hello " + call.request().body();
        },
        limits);
    server_->Start();
    std::string address = server_->LocalAddress();
    port_ = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
  }

  // Returns once the TCP handshake is done, which does not show that the server has accepted the
  // connection yet.
  tcp::socket Connect() {
    tcp::socket socket(io_);
    socket.connect({asio::ip::make_address("127.0.0.1"), port_});
    return socket;
  }

  // Everything the server sends until it closes or `wait` passes.
  static std::string ReadAll(tcp::socket& socket, std::chrono::milliseconds wait = 2000ms) {
    std::string out;
    auto until = std::chrono::steady_clock::now() + wait;
    // Without this, read_some would block on a silent connection and the deadline would never be
    // checked. The socket stays non-blocking for the caller.
    socket.non_blocking(true);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
      boost::system::error_code ec;
      size_t n = socket.read_some(asio::buffer(buffer), ec);
      if (ec == asio::error::would_block) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      // End of stream and a reset both stop the loop, and what was read before is kept. The result
      // alone does not tell a close from a timeout.
      if (ec) break;
      out.append(buffer, n);
    }
    return out;
  }

  // Whether the server has closed the connection within `wait`.
  static bool Closed(tcp::socket& socket, std::chrono::milliseconds wait) {
    // Takes waiting replies off the socket first; otherwise the probe below could read one of
    // their bytes without error and report the connection as open.
    std::string rest = ReadAll(socket, wait);
    boost::system::error_code ec;
    char byte;
    socket.non_blocking(true);
    socket.read_some(asio::buffer(&byte, 1), ec);
    // A connection that is open but quiet gives would_block here, which counts as not closed.
    return ec == asio::error::eof || ec == asio::error::connection_reset;
  }

  asio::io_context io_;
  std::unique_ptr<HttpServer> server_;
  uint16_t port_ = 0;
  std::atomic<int> calls_{0};
};

TEST_F(ListenerTest, KeepsConnectionsAliveAndAnswersHeadWithoutBody) {
  Start();
  tcp::socket socket = Connect();
  // Both requests go out in one write, so the bytes that follow the first body must be kept and
  // read as the next head.
  asio::write(socket,
              asio::buffer(std::string("POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                                       "HEAD /b HTTP/1.1\r\nHost: x\r\n\r\n")));
  std::string replies = ReadAll(socket, 700ms);
  EXPECT_NE(replies.find("hello abc"), std::string::npos) << replies;
  // Searching from 1 skips the status line at position 0, so the match is the second reply.
  size_t second = replies.find("HTTP/1.1 200", 1);
  ASSERT_NE(second, std::string::npos) << replies;
  // The handler's "hello " with an empty request body is 6 bytes; a HEAD reply states that length
  // without sending them.
  EXPECT_NE(replies.find("Content-Length: 6", second), std::string::npos);
  EXPECT_TRUE(replies.ends_with("\r\n\r\n")) << replies;  // no body after the HEAD reply
}

TEST_F(ListenerTest, SlowHeadsAreCutOffWithoutHoldingOthersUp) {
  Start();
  std::vector<tcp::socket> slow;
  // Twenty unfinished heads far outnumber the two server threads, so a thread tied up by each
  // would leave none for the quick request.
  for (int i = 0; i < 20; ++i) {
    slow.push_back(Connect());
    asio::write(slow.back(), asio::buffer(std::string("GET / HTTP/1.1\r\nHo")));
  }
  tcp::socket quick = Connect();
  asio::write(quick,
              asio::buffer(std::string("GET /q HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")));
  EXPECT_NE(ReadAll(quick, 1000ms).find("200 OK"), std::string::npos);
  for (tcp::socket& socket : slow) EXPECT_TRUE(Closed(socket, 1500ms));
  // Only the quick request was counted: an unfinished head never reaches the handler.
  EXPECT_EQ(calls_, 1);
}

TEST_F(ListenerTest, OversizedHeadsAndBodiesAreRefused) {
  Start();
  tcp::socket big_head = Connect();
  // The head is refused by the server itself with a status of its own, unlike the body below,
  // which the handler answers.
  asio::write(big_head, asio::buffer("GET / HTTP/1.1\r\nHost: x\r\nX-Long: " +
                                     std::string(100000, 'a') + "\r\n\r\n"));
  EXPECT_NE(ReadAll(big_head, 1000ms).find("431"), std::string::npos);

  tcp::socket big_body = Connect();
  asio::write(big_body, asio::buffer("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" +
                                     std::string(5000, 'b')));
  std::string reply = ReadAll(big_body, 1000ms);
  EXPECT_NE(reply.find("too large"), std::string::npos) << "[" << reply << "]";
  // Unread body bytes could otherwise be taken for the head of a next request on the same
  // connection.
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;

  tcp::socket garbage = Connect();
  asio::write(garbage, asio::buffer(std::string("NOT HTTP AT ALL\r\n\r\n")));
  EXPECT_NE(ReadAll(garbage, 1000ms).find("400"), std::string::npos);
}

TEST_F(ListenerTest, ARouteMayTakeABodyLargerThanTheStandardLimit) {
  ListenerLimits limits;
  limits.body_bytes_for = [](std::string_view, std::string_view target) -> size_t {
    // 5000 bytes fit /upload's 8192 but not the 1024 of other targets, and 9000 bytes exceed both.
    return target == "/upload" ? 8192 : 1024;
  };
  Start(limits);
  tcp::socket upload = Connect();
  asio::write(upload,
              asio::buffer("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" +
                           std::string(5000, 'u')));
  const std::string taken = ReadAll(upload, 1000ms);
  EXPECT_NE(taken.find("hello uuu"), std::string::npos) << taken.substr(0, 200);

  tcp::socket other = Connect();
  asio::write(other, asio::buffer("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" +
                                  std::string(5000, 'b')));
  EXPECT_NE(ReadAll(other, 1000ms).find("too large"), std::string::npos);

  tcp::socket huge = Connect();
  // Only the head is sent, so the refusal has to come from the declared length.
  asio::write(huge, asio::buffer(std::string(
                        "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 9000\r\n\r\n")));
  EXPECT_NE(ReadAll(huge, 1000ms).find("too large"), std::string::npos);
}

TEST_F(ListenerTest, ConnectionsAreBoundedPerAddressAndInAll) {
  struct Case {
    const char* name;
    // Zero in either count means no bound of that kind: the "in all" case has 0 here and still
    // admits two.
    int per_address;
    int total;
    bool shared;  // the address counts as one that many clients share
    int allowed;
  };
  // In the last case a bound of 1 per address would admit one connection; two are admitted because
  // the address counts as shared, and the total of 2 then stops the third.
  for (const Case& c : {Case{"per address", 3, 0, false, 3}, Case{"in all", 0, 2, false, 2},
                        Case{"a shared address: in all only", 1, 2, true, 2}}) {
    SCOPED_TRACE(c.name);
    ListenerLimits limits;
    limits.connections_per_address = c.per_address;
    limits.connections = c.total;
    if (c.shared) limits.shared_address = [](std::string_view) { return true; };
    // Held connections send nothing; they must outlast the test's steps.
    Start(limits, absl::Seconds(30));
    // The fixture outlives each case, and the served request of the case before has already been
    // counted.
    calls_ = 0;
    std::vector<tcp::socket> held;
    // These connections take up places without sending a byte, so the bound counts connections and
    // not requests.
    for (int i = 0; i < c.allowed; ++i) held.push_back(Connect());
    tcp::socket extra = Connect();
    asio::write(extra, asio::buffer(std::string("GET /x HTTP/1.1\r\nHost: x\r\n\r\n")));
    std::string refused = ReadAll(extra, 1000ms);
    // Either a bare close or an error reply passes; what matters is that no 200 comes and the
    // handler is not run.
    EXPECT_EQ(refused.find("200 OK"), std::string::npos) << refused;
    EXPECT_EQ(calls_, 0);

    // A place given back is free for the next connection.
    held.back().close();
    std::string served;
    // The server learns of the closed connection a little later, so the first attempts may still
    // be refused. The loop stops at the first 200.
    for (int attempt = 0; attempt < 50 && served.find("200 OK") == std::string::npos; ++attempt) {
      tcp::socket next = Connect();
      asio::write(
          next,
          asio::buffer(std::string("GET /x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")));
      served = ReadAll(next, 500ms);
    }
    EXPECT_NE(served.find("200 OK"), std::string::npos) << served;
    held.clear();
    server_->Shutdown(absl::Seconds(1));
  }
}

TEST_F(ListenerTest, ABodyARouteDoesNotTakeIsAnsweredUnreadThenClosed) {
  ListenerLimits limits;
  limits.body_bytes_for = [](std::string_view, std::string_view target) -> size_t {
    // Zero means that the target takes no body at all.
    return target == "/takes" ? 1024 : 0;
  };
  Start(limits);
  // The declared body never comes: the answer must not wait for it.
  tcp::socket socket = Connect();
  asio::write(socket, asio::buffer(std::string(
                          "POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 4000000\r\n\r\n")));
  std::string reply = ReadAll(socket, 700ms);
  EXPECT_NE(reply.find("too large"), std::string::npos) << reply;
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  // ReadAll may have stopped at its own 700 ms with the connection still open, so the close gets a
  // separate wait.
  EXPECT_TRUE(Closed(socket, 2000ms));

  tcp::socket chunked = Connect();
  // A chunked body declares no total length, so here the limit has to act without one.
  asio::write(chunked, asio::buffer(std::string("POST /nowhere HTTP/1.1\r\nHost: x\r\n"
                                                "Transfer-Encoding: chunked\r\n\r\n5\r\nhello")));
  EXPECT_NE(ReadAll(chunked, 700ms).find("too large"), std::string::npos);

  tcp::socket takes = Connect();
  asio::write(
      takes,
      asio::buffer(std::string("POST /takes HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nok")));
  EXPECT_NE(ReadAll(takes, 700ms).find("hello ok"), std::string::npos);
}

TEST_F(ListenerTest, ABodySentTooSlowlyIsCutOff) {
  ListenerLimits limits;
  limits.body_bytes_per_second = 1000;
  limits.body_grace = absl::Milliseconds(500);
  // Ten seconds for the head keeps the fixture's 300 ms header limit from deciding the outcome.
  Start(limits, absl::Seconds(10));
  // Sends a 1000-byte body in pieces with a pause before each, and returns whatever the server
  // answers.
  auto send_body = [this](size_t piece, std::chrono::milliseconds every) {
    tcp::socket socket = Connect();
    asio::write(
        socket,
        asio::buffer(std::string("POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n")));
    boost::system::error_code ec;
    // A write fails once the server has closed the connection; taking the error in ec ends the
    // loop where the throwing form would end the test.
    for (size_t sent = 0; sent < 1000 && !ec; sent += piece) {
      std::this_thread::sleep_for(every);
      asio::write(socket, asio::buffer(std::string(piece, 'z')), ec);
    }
    return ReadAll(socket, 1000ms);
  };
  // 100 bytes a second falls behind the minimum once the grace has passed.
  std::string slow = send_body(10, 100ms);
  EXPECT_EQ(slow.find("hello"), std::string::npos) << slow;
  // The handler does not run for a body that was cut off partway.
  EXPECT_EQ(calls_, 0);
  // 2,000 bytes a second keeps ahead of it.
  std::string quick = send_body(100, 50ms);
  EXPECT_NE(quick.find("hello zzz"), std::string::npos) << quick;
}

TEST_F(ListenerTest, ShutdownClosesIdleConnectionsAndFinishesRunningRequests) {
  Start();
  tcp::socket idle = Connect();
  tcp::socket running = Connect();
  asio::write(running, asio::buffer(std::string("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n")));
  // The slow request must be running, not merely sent, when the shutdown begins.
  ASSERT_TRUE(ks::testing::Eventually([&] { return calls_ == 1; }));
  auto start = std::chrono::steady_clock::now();
  server_->Shutdown(absl::Seconds(10));
  // Shutdown may take up to 10 s, but /slow sleeps for only 300 ms. Staying under 5 s shows that
  // it returns when the work is done and does not wait for the idle connection.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_NE(ReadAll(running, 500ms).find("200 OK"), std::string::npos);
  EXPECT_TRUE(Closed(idle, 500ms));
  boost::system::error_code ec;
  tcp::socket late(io_);
  late.connect({asio::ip::make_address("127.0.0.1"), port_}, ec);
  EXPECT_TRUE(ec);  // no longer accepting
}

TEST_F(ListenerTest, BlockedHandlersDoNotHoldUpTheIoThread) {
  // One I/O thread: if handlers ran on it, the quick request below would wait for the
  // blocked one, which waits for the quick reply, and neither would be answered.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ListenerLimits limits;
  limits.threads = 1;
  limits.workers = 2;
  limits.runs_inline = [](std::string_view, std::string_view target) { return target == "/q"; };
  // Built here and not through Start, which would set two I/O threads and install its own handler.
  server_ = std::make_unique<HttpServer>(
      "127.0.0.1:0",
      [&](Call& call) {
        if (call.path() == "/block") released.wait();
        call.response.result(http::status::ok);
        call.response.body() = "done " + call.path();
      },
      limits);
  server_->Start();
  std::string address = server_->LocalAddress();
  port_ = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));

  tcp::socket blocked = Connect();
  asio::write(blocked, asio::buffer(std::string("GET /block HTTP/1.1\r\nHost: x\r\n\r\n")));
  // The blocked request holds one of the two workers, which leaves exactly one for /other.
  for (std::string path : {"/q", "/other"}) {  // inline, and on the second worker
    tcp::socket quick = Connect();
    asio::write(quick,
                asio::buffer("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_NE(ReadAll(quick, 2000ms).find("done " + path), std::string::npos) << path;
  }
  // Released only after both quick replies were read; any earlier and they could pass by waiting
  // for the blocked handler.
  release.set_value();
  EXPECT_NE(ReadAll(blocked, 500ms).find("done /block"), std::string::npos);
}

TEST(HttpServerBind, ReportsAnAddressInUse) {
  // Never started, yet it holds its port: binding happens in the constructor, which is also where
  // the second server throws.
  HttpServer first("127.0.0.1:0", [](Call&) {});
  EXPECT_THROW(HttpServer(first.LocalAddress(), [](Call&) {}), AddressInUse);
  // Callers that answer by kind see a busy address as a service not available.
  EXPECT_THROW(HttpServer(first.LocalAddress(), [](Call&) {}), Unavailable);
}

}  // namespace
}  // namespace ks::api
