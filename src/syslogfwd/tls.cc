/*
 * Builds the TLS settings and opens the connections over which messages reach the collector.
 * TlsConfig turns the configuration into a context; Dial resolves the address, connects a
 * non-blocking socket and returns a PlainConn, or a TlsConn once its handshake has passed. As the
 * sockets do not block, connecting, handshaking and writing hand over to WaitFd when they cannot
 * go on, and it ends the wait on readiness, the deadline or a cancel. Connection and write
 * failures surface as NetError, bad settings as InvalidArgument.
 */
#include "syslogfwd/tls.h"

#include <absl/time/clock.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "syslogfwd/config.h"

namespace ks::syslogfwd {
namespace {

constexpr absl::Duration kConnectTimeout = absl::Seconds(10);
constexpr int kKeepAliveSeconds = 30;
constexpr size_t kMaxCaFileBytes = 16 << 20;
constexpr absl::Duration kPollSlice = absl::Milliseconds(100);

// Takes the oldest entry of the thread's OpenSSL error queue, then empties the queue so that
// leftovers are not blamed on a later call.
std::string OpenSslError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown TLS error";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

std::string Errno(int err) { return std::strerror(err); }

// Waits until `fd` is ready for `events`; throws NetError on the deadline or
// when `cancel` says so.
void WaitFd(int fd, short events, absl::Time deadline, const CancelFn& cancel) {
  for (;;) {
    if (cancel && cancel()) throw NetError("canceled");
    const absl::Duration left = deadline - absl::Now();
    if (left <= absl::ZeroDuration()) throw NetError("i/o timeout");
    // The conversion drops fractions, so 0.4 ms left would give a wait of 0 and a busy loop; the
    // added 1 prevents that. With 5 s left the wait is 101 ms, with 30 ms left it is 31 ms.
    const int wait_ms = static_cast<int>(absl::ToInt64Milliseconds(std::min(left, kPollSlice))) + 1;
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0 && errno != EINTR) throw NetError("poll: " + Errno(errno));
    if (ready > 0) return;
  }
}

std::string FormatAddr(const sockaddr_storage& addr) {
  char ip[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, ip, sizeof ip);
    return StrCat(ip, ":", ntohs(a->sin_port));
  }
  if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, ip, sizeof ip);
    return StrCat("[", ip, "]:", ntohs(a->sin6_port));
  }
  return std::string();
}

// A connected TCP or UDP socket, owned from construction and closed by the destructor. TlsConn
// builds on it for the descriptor and Remote.
class PlainConn : public Conn {
 public:
  PlainConn(int fd, bool udp) : fd_(fd), udp_(udp) {}
  ~PlainConn() override { ::close(fd_); }

  void Write(std::string_view data, absl::Time deadline, const CancelFn& cancel) override {
    while (!data.empty()) {
      // On TCP, send may take only part of the data; the loop goes on with the rest. MSG_NOSIGNAL
      // turns a closed peer into EPIPE instead of a signal that could end the process.
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          WaitFd(fd_, POLLOUT, deadline, cancel);
          continue;
        }
        throw NetError(StrCat("write ", udp_ ? "udp " : "tcp ", Remote(), ": ", Errno(errno)));
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
  }

  bool ReadByte(absl::Duration timeout) override {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(absl::ToInt64Milliseconds(timeout)));
    if (ready == 0) return false;
    char byte;
    // A pending socket error, such as a refused datagram, also wakes poll; recv then returns it
    // through errno, here ECONNREFUSED.
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
      throw NetError(StrCat("read ", udp_ ? "udp " : "tcp ", Remote(), ": ", Errno(errno)));
    }
    return true;
  }

  std::string Remote() const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return std::string();
    return FormatAddr(addr);
  }

 protected:
  const int fd_;
  const bool udp_;
};

// Adds TLS to the socket and takes ownership of ssl as well as fd. The base destructor closes the
// descriptor last, so it is still open when the close_notify is sent.
class TlsConn : public PlainConn {
 public:
  TlsConn(int fd, SSL* ssl) : PlainConn(fd, false), ssl_(ssl) {}
  ~TlsConn() override {
    // OpenSSL must not be asked to shut down a session whose handshake never finished, which is
    // the case when Handshake threw.
    if (SSL_is_init_finished(ssl_))
      SSL_shutdown(ssl_);  // close_notify, without waiting for a reply
    SSL_free(ssl_);
    ERR_clear_error();
  }

  void Handshake(absl::Time deadline, const CancelFn& cancel) {
    for (;;) {
      // SSL_get_error looks at the thread's error queue, so a stale entry could make a plain
      // want-read look like a failure.
      ERR_clear_error();
      const int ret = SSL_connect(ssl_);
      if (ret == 1) return;
      const int err = SSL_get_error(ssl_, ret);
      if (err == SSL_ERROR_WANT_READ) {
        WaitFd(fd_, POLLIN, deadline, cancel);
      } else if (err == SSL_ERROR_WANT_WRITE) {
        WaitFd(fd_, POLLOUT, deadline, cancel);
      } else {
        // A certificate refusal is looked for first, because its reason says more than the generic
        // handshake error that comes with it.
        const long verify = SSL_get_verify_result(ssl_);
        if (verify != X509_V_OK) {
          throw NetError(
              StrCat("tls: failed to verify certificate: ", X509_verify_cert_error_string(verify)));
        }
        if (err == SSL_ERROR_SYSCALL) {
          const int saved = errno;
          throw NetError(StrCat("tls handshake: ",
                                saved != 0 ? Errno(saved) : std::string("connection closed")));
        }
        throw NetError(StrCat("tls handshake: ", OpenSslError()));
      }
    }
  }

  void Write(std::string_view data, absl::Time deadline, const CancelFn& cancel) override {
    while (!data.empty()) {
      ERR_clear_error();
      const int n =
          SSL_write(ssl_, data.data(), static_cast<int>(std::min<size_t>(data.size(), 1 << 30)));
      if (n > 0) {
        data.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      const int err = SSL_get_error(ssl_, n);
      // TLS may have to read before it can write, so a write can also wait for input. The retry
      // passes the same data, as OpenSSL requires.
      if (err == SSL_ERROR_WANT_WRITE) {
        WaitFd(fd_, POLLOUT, deadline, cancel);
      } else if (err == SSL_ERROR_WANT_READ) {
        WaitFd(fd_, POLLIN, deadline, cancel);
      } else if (err == SSL_ERROR_SYSCALL) {
        throw NetError(StrCat("write tls ", Remote(), ": ", Errno(errno != 0 ? errno : EPIPE)));
      } else {
        throw NetError(StrCat("write tls ", Remote(), ": ", OpenSslError()));
      }
    }
  }

  std::string TlsVersion() const override {
    switch (SSL_version(ssl_)) {
      case TLS1_3_VERSION:
        return "TLS 1.3";
      case TLS1_2_VERSION:
        return "TLS 1.2";
      default:
        return SSL_get_version(ssl_);
    }
  }

  std::string Peer() const override {
    X509* cert = SSL_get0_peer_certificate(ssl_);
    if (cert == nullptr) return std::string();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(bio.get(), X509_get_subject_name(cert), 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &data);
    // data points into the BIO's own buffer, so the text is copied before bio is released.
    return std::string(data, static_cast<size_t>(len));
  }

 private:
  SSL* ssl_;
};

bool IsIpLiteral(const std::string& host) {
  in6_addr buf{};
  return ::inet_pton(AF_INET, host.c_str(), &buf) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), &buf) == 1;
}

void SetKeepAlive(int fd) {
  const int on = 1;
  const int secs = kKeepAliveSeconds;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &secs, sizeof secs);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &secs, sizeof secs);
}

}  // namespace

SslCtxPtr TlsConfig(const Config& cfg) {
  if (cfg.EffectiveTransport() != "tls") return nullptr;
  SslCtxPtr ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  if (!ctx) throw InvalidArgument(StrCat("tls: ", OpenSslError()));
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  // Partial writes let SSL_write return after some of the data, which the loop in TlsConn::Write
  // handles; the other mode lets a retry pass the same data at a different address.
  SSL_CTX_set_mode(ctx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (!cfg.ca_file.empty()) {
    std::string pem;
    try {
      pem = ReadFile(cfg.ca_file, kMaxCaFileBytes);
    } catch (const std::exception& e) {  // names the setting; any read failure is a bad setting
      throw InvalidArgument(StrCat("KS_SYSLOG_CA: ", e.what()));
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    X509_STORE* store = X509_STORE_new();
    int count = 0;
    // Reading stops at the first failure, normally the end of the file, which leaves an entry in
    // the error queue; it is cleared below. The store holds its own reference, so each cert is
    // freed here.
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
      if (X509_STORE_add_cert(store, cert) == 1) ++count;
      X509_free(cert);
    }
    ERR_clear_error();
    if (count == 0) {
      X509_STORE_free(store);
      throw InvalidArgument(StrCat("KS_SYSLOG_CA: ", cfg.ca_file, " has no PEM certificate"));
    }
    SSL_CTX_set_cert_store(ctx.get(), store);  // the context owns the store now
  } else {
    SSL_CTX_set_default_verify_paths(ctx.get());
  }
  if (!cfg.cert_file.empty()) {
    // The last call makes sure that key and certificate belong together, so a mixed-up pair fails
    // here and not at the first handshake.
    if (SSL_CTX_use_certificate_chain_file(ctx.get(), cfg.cert_file.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx.get(), cfg.key_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx.get()) != 1) {
      throw InvalidArgument(StrCat("KS_SYSLOG_CERT and KS_SYSLOG_KEY: ", OpenSslError()));
    }
  }
  return ctx;
}

std::unique_ptr<Conn> Dial(const Config& cfg, const SslCtxPtr& tls, absl::Time deadline,
                           const CancelFn& cancel) {
  // One limit shared by all connection attempts and the handshake: a deadline 60 s away is cut to
  // 10 s, one 3 s away stays.
  deadline = std::min(deadline, absl::Now() + kConnectTimeout);
  std::string host;
  std::string port;
  if (!SplitHostPort(cfg.addr, &host, &port))
    throw NetError(StrCat("dial: bad address ", cfg.addr));
  const bool udp = cfg.EffectiveTransport() == "udp";
  const std::string net = udp ? "udp" : "tcp";
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = udp ? SOCK_DGRAM : SOCK_STREAM;
  addrinfo* found = nullptr;
  // An empty host becomes a null node, which without AI_PASSIVE resolves to the loopback address.
  const int gai =
      ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
  if (gai != 0) throw NetError(StrCat("dial ", net, ": lookup ", host, ": ", ::gai_strerror(gai)));
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);

  int fd = -1;
  std::string last_error = "no address";
  for (addrinfo* ai = list.get(); ai != nullptr && fd < 0; ai = ai->ai_next) {
    const int s =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (s < 0) {
      last_error = Errno(errno);
      continue;
    }
    // For UDP, connect sends nothing; it fixes the peer, so send needs no address and refusals are
    // reported on this socket.
    if (::connect(s, ai->ai_addr, ai->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        last_error = Errno(errno);
        ::close(s);
        continue;
      }
      try {
        // A time-out or cancel ends the whole dial: the deadline is shared, so the next address
        // would have no time left.
        WaitFd(s, POLLOUT, deadline, cancel);
      } catch (const NetError& e) {
        ::close(s);
        throw NetError(StrCat("dial ", net, " ", cfg.addr, ": ", e.what()));
      }
      // Writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
      int so_error = 0;
      socklen_t len = sizeof so_error;
      ::getsockopt(s, SOL_SOCKET, SO_ERROR, &so_error, &len);
      if (so_error != 0) {
        last_error = Errno(so_error);
        ::close(s);
        continue;
      }
    }
    fd = s;
  }
  if (fd < 0) throw NetError(StrCat("dial ", net, " ", cfg.addr, ": ", last_error));
  if (!udp) SetKeepAlive(fd);
  if (!tls) return std::make_unique<PlainConn>(fd, udp);

  SSL* ssl = SSL_new(tls.get());
  if (ssl == nullptr) {
    ::close(fd);
    throw NetError(StrCat("tls: ", OpenSslError()));
  }
  auto conn = std::make_unique<TlsConn>(fd, ssl);  // owns fd and ssl from here on
  SSL_set_fd(ssl, fd);
  if (host.empty()) throw NetError("tls: the collector address has no host name to check");
  // An IP address is matched against the certificate's address entries and no server name is sent,
  // since SNI carries only DNS names; a host name is both sent and checked.
  if (IsIpLiteral(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set1_host(ssl, host.c_str());
  }
  conn->Handshake(deadline, cancel);
  return conn;
}

}  // namespace ks::syslogfwd
