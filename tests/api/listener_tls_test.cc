// The HTTPS listener over real sockets with a certificate made for the test: requests over
// TLS, the redirect of plain HTTP on the same port, and certificate files that do not load.
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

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

  void Start() { Start(cert_, key_); }
  void Start(const std::filesystem::path& cert, const std::filesystem::path& key) {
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
        limits, TlsFiles{cert.string(), key.string()});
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

// What a client of the HTTPS port saw: "connected", "refused" (no handshake), the status and
// location of a plain-HTTP answer, or "closed, no answer".
using Outcome = std::string;

// A TLS client held to one protocol version range and, where given, one TLS 1.2 cipher suite
// or one key exchange group.
struct TlsClient {
  int min_version = TLS1_2_VERSION;
  int max_version = 0;
  const char* tls12_suites = nullptr;
  const char* groups = nullptr;
};

Outcome Handshake(asio::io_context& io, uint16_t port, const TlsClient& client) {
  ssl::context context(ssl::context::tls_client);
  SSL_CTX* native = context.native_handle();
  // Old protocols need the lowest security level on the client; the server must refuse them.
  SSL_CTX_set_security_level(native, 0);
  SSL_CTX_set_min_proto_version(native, client.min_version);
  SSL_CTX_set_max_proto_version(native, client.max_version);
  if (client.tls12_suites != nullptr) SSL_CTX_set_cipher_list(native, client.tls12_suites);
  if (client.groups != nullptr) SSL_CTX_set1_groups_list(native, client.groups);
  context.set_verify_mode(ssl::verify_none);
  beast::ssl_stream<beast::tcp_stream> stream(io, context);
  beast::get_lowest_layer(stream).connect({asio::ip::make_address("127.0.0.1"), port});
  beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
  beast::error_code ec;
  stream.handshake(ssl::stream_base::client, ec);
  return ec ? "refused" : "connected";
}

// Sends `head` as plain HTTP and reads the answer; then, when `body_bytes` is set, offers that
// much body and fails the outcome if the server accepts all of it.
Outcome PlainHttp(asio::io_context& io, uint16_t port, const std::string& head,
                  size_t body_bytes = 0) {
  tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  // A small send buffer, so that what the server does not read soon stops the writer.
  socket.set_option(asio::socket_base::send_buffer_size(16 << 10));
  asio::write(socket, asio::buffer(head));
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  beast::error_code ec;
  http::read(socket, buffer, response, ec);
  if (ec) return ec == http::error::end_of_stream ? "closed, no answer" : ec.message();
  Outcome outcome =
      StrCat(response.result_int(), " ", std::string(response[http::field::location]));
  if (body_bytes > 0) {
    const std::string chunk(4096, 'x');
    size_t accepted = 0;
    while (accepted < body_bytes) {
      const size_t n = socket.write_some(asio::buffer(chunk), ec);
      if (ec) break;
      accepted += n;
    }
    if (accepted >= body_bytes) outcome += " (the whole body was read)";
  }
  return outcome;
}

TEST_F(TlsListenerTest, ProtocolsSuitesGroupsAndPlainHttpEdges) {
  // An RSA certificate, for the suites whose key exchange or signature is RSA.
  const std::filesystem::path rsa_cert = dir_.path() / "rsa.pem";
  const std::filesystem::path rsa_key = dir_.path() / "rsa.key";
  const std::string make =
      StrCat("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout ",
             rsa_key.string(), " -out ", rsa_cert.string(), " >/dev/null 2>&1");
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  Start(rsa_cert, rsa_key);
  const std::string own = StrCat("308 https://127.0.0.1:", port_, "/x");
  struct Case {
    const char* name;
    std::function<Outcome()> client;
    Outcome expected;
  };
  const Case cases[] = {
      {"TLS 1.1",
       [&] {
         return Handshake(io_, port_, {TLS1_1_VERSION, TLS1_1_VERSION});
       },
       "refused"},
      {"TLS 1.2 with RSA key exchange only",
       [&] {
         return Handshake(io_, port_, {TLS1_2_VERSION, TLS1_2_VERSION, "AES128-GCM-SHA256"});
       },
       "refused"},
      {"TLS 1.2 with ECDHE-RSA",
       [&] {
         return Handshake(io_, port_,
                          {TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256"});
       },
       "connected"},
      {"TLS 1.3",
       [&] {
         return Handshake(io_, port_, {TLS1_3_VERSION, TLS1_3_VERSION});
       },
       "connected"},
      {"only P-521 for key exchange",
       [&] {
         return Handshake(io_, port_, {TLS1_2_VERSION, 0, nullptr, "P-521"});
       },
       "refused"},
      {"plain HTTP without a Host header",
       [&] { return PlainHttp(io_, port_, "GET /x HTTP/1.1\r\n\r\n"); }, own},
      {"plain HTTP with a 1 MB body",
       [&] {
         return PlainHttp(io_, port_,
                          "POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1048576\r\n\r\n",
                          1 << 20);
       },
       StrCat("308 https://127.0.0.1/x")},
      {"one non-TLS byte, then silence", [&] { return PlainHttp(io_, port_, "G"); },
       "closed, no answer"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.client(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace ks::api
