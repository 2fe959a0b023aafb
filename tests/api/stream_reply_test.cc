// Streamed replies over real sockets: the head first, then the producer's chunks and the final
// chunk; a producer that fails after the head cuts the connection without the final chunk and
// is logged.
#include "api/stream_reply.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <thread>

#include "api/api_fixture.h"
#include "api/listener.h"
#include "base/errors.h"

namespace ks::api {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Runs a real HttpServer whose handler streams one fixed reply; the path decides whether the
// producer finishes or throws. The handler uses log_ through this, so server_ is declared after
// log_ and is destroyed before it.
class StreamReplyTest : public ::testing::Test {
 protected:
  StreamReplyTest() {
    // Port 0 lets the system pick a free one; the real number is read after Start from what
    // follows the last colon of the address.
    server_ = std::make_unique<HttpServer>(
        "127.0.0.1:0",
        [this](Call& call) {
          call.response.result(http::status::ok);
          call.response.set(http::field::content_type, "text/plain");
          const bool fail = call.path() == "/fail";
          StreamReply(call, log_, "test stream failed", [fail](ReplyWriter& out) {
            out.Write("first,");
            // Pushes the head and the first piece out before the failure can happen, so it is too
            // late to answer with an error status.
            out.Flush();
            // Ten bytes more than a full chunk, so this one write cannot fit in a single chunk.
            out.Write(std::string(ReplyWriter::kChunkBytes + 10, 'x'));
            if (fail) throw IoError("the store went away");
            out.Write(",last");
          });
        },
        ListenerLimits{.threads = 2, .workers = 2});
    server_->Start();
    std::string address = server_->LocalAddress();
    port_ = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
  }

  // Sends a GET and reads until the server closes or `wait` passes.
  std::string Get(std::string_view path, bool& closed, std::chrono::milliseconds wait = 3000ms) {
    // Polls without blocking, so a server that never closes makes the test fail at the deadline
    // instead of hanging it. Any read error but would_block counts as closed, a reset as well as a
    // normal end.
    tcp::socket socket(io_);
    socket.connect({asio::ip::make_address("127.0.0.1"), port_});
    std::string request = std::string("GET ") + std::string(path) +
                          " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    asio::write(socket, asio::buffer(request));
    std::string out;
    auto until = std::chrono::steady_clock::now() + wait;
    socket.non_blocking(true);
    char buffer[8192];
    closed = false;
    while (std::chrono::steady_clock::now() < until) {
      boost::system::error_code ec;
      size_t n = socket.read_some(asio::buffer(buffer), ec);
      if (ec == asio::error::would_block) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      if (ec) {
        closed = true;
        break;
      }
      out.append(buffer, n);
    }
    return out;
  }

  std::shared_ptr<testing::CaptureLog::Lines> lines_ =
      std::make_shared<testing::CaptureLog::Lines>();
  slog::Logger log_{std::make_shared<testing::CaptureLog>(lines_)};
  asio::io_context io_;
  std::unique_ptr<HttpServer> server_;
  uint16_t port_ = 0;
};

TEST_F(StreamReplyTest, SendsTheHeadThenChunksThenTheFinalChunk) {
  bool closed = false;
  std::string reply = Get("/ok", closed);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply.substr(0, 200);
  EXPECT_NE(reply.find("Transfer-Encoding: chunked"), std::string::npos);
  EXPECT_NE(reply.find("first,"), std::string::npos);
  EXPECT_NE(reply.find(",last"), std::string::npos);
  // The zero-length chunk ends the body; without it a client knows that the reply is incomplete.
  EXPECT_TRUE(reply.ends_with("\r\n0\r\n\r\n"));
}

TEST_F(StreamReplyTest, AFailureAfterTheHeadCutsTheConnectionWithoutTheFinalChunk) {
  bool closed = false;
  std::string reply = Get("/fail", closed);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(reply.find("first,"), std::string::npos);
  EXPECT_EQ(reply.find(",last"), std::string::npos);
  // Both requests ask for the connection to be closed, so closing alone does not tell failure from
  // success; the absent final chunk does.
  EXPECT_FALSE(reply.ends_with("0\r\n\r\n"));
  // The server writes its log from its own threads, so the lines are read under their mutex.
  std::lock_guard lock(lines_->mu);
  ASSERT_FALSE(lines_->lines.empty());
  EXPECT_NE(lines_->lines.back().find("test stream failed"), std::string::npos);
  EXPECT_NE(lines_->lines.back().find("the store went away"), std::string::npos);
}

}  // namespace
}  // namespace ks::api
