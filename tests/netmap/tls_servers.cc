#include "netmap/tls_servers.h"

#include <absl/time/clock.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace ks::netmap::testing {
namespace {

int ListenLoopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0) {
    throw std::runtime_error("loopback listener: " + std::string(std::strerror(errno)));
  }
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return fd;
}

// Reads up to the end of a request head; false when the peer went first.
template <class Read>
bool ReadHead(Read read, std::string* head) {
  char buf[4096];
  while (head->find("\r\n\r\n") == std::string::npos) {
    const int n = read(buf, sizeof buf);
    if (n <= 0) return false;
    head->append(buf, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

LoopbackServer::LoopbackServer() { listen_fd_ = ListenLoopback(&port_); }

void LoopbackServer::StartAccepting() {
  accept_ = std::thread([this] {
    while (!stop_) {
      pollfd p{.fd = listen_fd_, .events = POLLIN, .revents = 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mu_);
      workers_.emplace_back([this, fd] { Serve(fd); });
    }
  });
}

void LoopbackServer::StopServing() {
  stop_ = true;
  if (accept_.joinable()) accept_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mu_);
    workers.swap(workers_);
  }
  for (std::thread& t : workers) t.join();
  ::close(listen_fd_);
}

HttpsServer::HttpsServer(const std::filesystem::path& cert, const std::filesystem::path& key,
                         int status, absl::Duration hold)
    : status_(status), hold_(hold) {
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("test HTTPS server: cannot load its certificate");
  }
  StartAccepting();
}

HttpsServer::~HttpsServer() {
  StopServing();
  SSL_CTX_free(ctx_);
}

void HttpsServer::Serve(int fd) {
  timeval limit{.tv_sec = 15, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  SSL* ssl = SSL_new(ctx_);
  SSL_set_fd(ssl, fd);
  std::string head;
  if (SSL_accept(ssl) == 1 &&
      ReadHead([ssl](char* b, int n) { return SSL_read(ssl, b, n); }, &head)) {
    const int at_once = ++now_;
    for (int seen = most_; at_once > seen && !most_.compare_exchange_weak(seen, at_once);) {
    }
    absl::SleepFor(hold_);
    const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                              " Test\r\nLocation: https://elsewhere.example/\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n";
    // Counted before the reply goes out: the client may read it and look at the count before
    // this thread runs on.
    ++served_;
    SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
    --now_;
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
  ::close(fd);
}

std::vector<std::string> ConnectProxy::heads() {
  std::lock_guard lock(heads_mu_);
  return heads_;
}

void ConnectProxy::Serve(int client) {
  std::string head;
  auto read = [client](char* b, int n) { return static_cast<int>(::read(client, b, n)); };
  if (!ReadHead(read, &head)) return (void)::close(client);
  {
    std::lock_guard lock(heads_mu_);
    heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
  }
  // "CONNECT 127.0.0.1:port HTTP/1.1": only loopback targets are served.
  const size_t colon = head.find(':');
  const int port = std::atoi(head.c_str() + colon + 1);
  const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (!head.starts_with("CONNECT 127.0.0.1:") ||
      ::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const std::string refused = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
    (void)::write(client, refused.data(), refused.size());
  } else {
    const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
    (void)::write(client, ok.data(), ok.size());
    pollfd both[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    char buf[16384];
    while (!stopping()) {
      if (::poll(both, 2, 50) <= 0) continue;
      bool closed = false;
      for (int side = 0; side < 2 && !closed; ++side) {
        if ((both[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t n = ::read(both[side].fd, buf, sizeof buf);
        closed = n <= 0 || ::write(both[1 - side].fd, buf, static_cast<size_t>(n)) != n;
      }
      if (closed) break;
    }
  }
  ::close(upstream);
  ::close(client);
}

SilentListener::SilentListener() { fd_ = ListenLoopback(&port_); }
SilentListener::~SilentListener() { ::close(fd_); }

}  // namespace ks::netmap::testing
