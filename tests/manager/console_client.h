// File: manager/console_client.h (tests)
//
// A small HTTP client for the Manager's console in tests: one request per connection, from a
// chosen loopback address, keeping the sign-in cookie it is given and sending the
// state-change header as "1" unless told another value (empty: none).
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ks::manager::testing {

struct ConsoleReply {
  int status = 0;
  boost::beast::http::response<boost::beast::http::string_body> raw;
  std::string body() const { return raw.body(); }
  nlohmann::json Json() const { return nlohmann::json::parse(raw.body(), nullptr, false); }
  // The error code of an error body; empty for any other reply.
  std::string Code() const {
    const nlohmann::json j = Json();
    return j.is_object() && j.contains("error") ? j["error"].value("code", "") : "";
  }
  std::string Detail() const {
    const nlohmann::json j = Json();
    return j.is_object() && j.contains("error") ? j["error"].value("detail", "") : "";
  }
  std::string Header(std::string_view name) const {
    auto it = raw.find(boost::beast::string_view(name.data(), name.size()));
    return it == raw.end() ? "" : std::string(it->value());
  }
};

class ConsoleClient {
 public:
  // `url` is the Manager's address ("http://127.0.0.1:18931").
  explicit ConsoleClient(const std::string& url, std::string from = "127.0.0.1")
      : port_(static_cast<unsigned short>(std::stoi(url.substr(url.rfind(':') + 1)))),
        from_(std::move(from)) {}

  ConsoleReply Send(std::string_view method, std::string_view target, std::string body = "",
                    std::string_view manager_header = "1", std::string_view content_type = "") {
    namespace http = boost::beast::http;
    using boost::asio::ip::tcp;
    boost::asio::io_context io;
    tcp::socket socket(io);
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(boost::asio::ip::make_address(from_), 0));
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port_));
    http::request<http::string_body> req(http::string_to_verb({method.data(), method.size()}),
                                         {target.data(), target.size()}, 11);
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::user_agent, "console-test");
    if (!manager_header.empty()) {
      req.set("X-KS-Manager",
              boost::beast::string_view(manager_header.data(), manager_header.size()));
    }
    if (!cookie.empty()) req.set(http::field::cookie, "ks3_manager=" + cookie);
    if (!content_type.empty()) {
      req.set(http::field::content_type,
              boost::beast::string_view(content_type.data(), content_type.size()));
    }
    req.body() = std::move(body);
    req.prepare_payload();
    http::write(socket, req);
    boost::beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(256 << 20);
    http::read(socket, buffer, parser);
    ConsoleReply reply;
    reply.raw = parser.release();
    reply.status = static_cast<int>(reply.raw.result_int());
    for (const auto& field : reply.raw) {
      if (field.name() != http::field::set_cookie) continue;
      const std::string value(field.value());
      if (value.rfind("ks3_manager=", 0) != 0) continue;
      cookie = value.substr(12, value.find(';') - 12);
    }
    return reply;
  }
  ConsoleReply Post(std::string_view target, const nlohmann::json& body) {
    return Send("POST", target, body.dump());
  }
  ConsoleReply Get(std::string_view target) { return Send("GET", target); }

  std::string cookie;  // the session token the Manager last set; empty: none

 private:
  unsigned short port_;
  std::string from_;
};

}  // namespace ks::manager::testing
