// The HTTPS listener over real sockets with a certificate made for the test: requests over
// TLS, the redirect of plain HTTP on the same port, and certificate files that do not load.
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <filesystem>
#include <fstream>

#include "api/listener.h"
#include "base/errors.h"
#include "base/strings.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"

namespace ks::api {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

class TlsListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cert_ = dir_.path() / "cert.pem";
    key_ = dir_.path() / "key.pem";
    syslogfwd::testing::MakeSelfSigned(cert_, key_);
  }

  void Start() {
    ListenerLimits limits;
    limits.threads = 2;
    limits.workers = 2;
    server_ = std::make_unique<HttpServer>(
        "127.0.0.1:0",
        [](Call& call) {
          call.response.result(http::status::ok);
          call.response.body() =
              StrCat(call.peer().tls ? "tls " : "plain ", call.path(), " ", call.request().body());
        },
        limits, TlsFiles{cert_.string(), key_.string()});
    server_->Start();
    std::string address = server_->LocalAddress();
    port_ = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
  }

  // One request over TLS, trusting the test's certificate.
  http::response<http::string_body> Fetch(http::request<http::string_body> request) {
    ssl::context context(ssl::context::tls_client);
    context.load_verify_file(cert_.string());
    context.set_verify_mode(ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> stream(io_, context);
    beast::get_lowest_layer(stream).connect({asio::ip::make_address("127.0.0.1"), port_});
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(5));
    stream.handshake(ssl::stream_base::client);
    request.set(http::field::host, "127.0.0.1");
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return response;
  }

  ks::testing::TempDir dir_;
  std::filesystem::path cert_, key_;
  asio::io_context io_;
  std::unique_ptr<HttpServer> server_;
  uint16_t port_ = 0;
};

TEST_F(TlsListenerTest, ServesRequestsOverTls) {
  Start();
  auto get = Fetch({http::verb::get, "/a?b=1", 11});
  EXPECT_EQ(get.result_int(), 200);
  EXPECT_EQ(get.body(), "tls /a ");
  auto post = Fetch({http::verb::post, "/form", 11, std::string("payload")});
  EXPECT_EQ(post.body(), "tls /form payload");
}

TEST_F(TlsListenerTest, RedirectsPlainHttpToHttps) {
  Start();
  struct Case {
    std::string head;
    std::string location;
  } cases[] = {
      {"GET /a/b?c=1 HTTP/1.1\r\nHost: example.test:8443\r\n\r\n",
       "https://example.test:8443/a/b?c=1"},
      // A host that would move the address elsewhere is replaced by the listener's own.
      {"GET /x HTTP/1.1\r\nHost: evil.test/@x\r\n\r\n", StrCat("https://127.0.0.1:", port_, "/x")},
  };
  for (const Case& c : cases) {
    tcp::socket socket(io_);
    socket.connect({asio::ip::make_address("127.0.0.1"), port_});
    asio::write(socket, asio::buffer(c.head));
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    EXPECT_EQ(response.result_int(), 308) << c.head;
    EXPECT_EQ(response[http::field::location], c.location);
    EXPECT_EQ(response.body(), StrCat("This address is served over HTTPS: ", c.location, "\n"));
    EXPECT_FALSE(response.keep_alive());
  }
}

TEST_F(TlsListenerTest, RefusesCertificatesThatDoNotLoad) {
  std::filesystem::path other_cert = dir_.path() / "other.pem";
  std::filesystem::path other_key = dir_.path() / "other-key.pem";
  syslogfwd::testing::MakeSelfSigned(other_cert, other_key);
  std::filesystem::path empty = dir_.path() / "empty.pem";
  std::ofstream(empty) << "";
  struct Case {
    std::filesystem::path cert, key;
    std::string message;
  } cases[] = {
      {dir_.path() / "missing.pem", key_, "loading the TLS certificate"},
      {empty, key_, "loading the TLS certificate"},
      {cert_, dir_.path() / "missing.pem", "loading the TLS key"},
      {cert_, other_key, "loading the TLS key"},  // of another certificate
  };
  for (const Case& c : cases) {
    HttpServer server(
        "127.0.0.1:0", [](Call&) {}, {}, TlsFiles{c.cert.string(), c.key.string()});
    try {
      server.Start();
      ADD_FAILURE() << c.cert << " " << c.key << " loaded";
    } catch (const InvalidArgument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ks::api
