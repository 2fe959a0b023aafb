/*
 * Receives syslog messages on a loopback socket in a background thread and hands copies to the
 * test. The constructor sets up the socket, and for TLS the context, before it starts the thread
 * that uses them. Serve reads datagrams itself and passes TCP and TLS connections to ServeStream,
 * which cuts the byte stream into frames; both store through Add, which wakes Wait. One mutex
 * guards the lists, and a stop flag checked between short waits lets the destructor join the
 * thread.
 */
#include "syslogfwd/collector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "base/errors.h"

namespace ks::syslogfwd::testing {
namespace {

// The zeroed address leaves the port at 0, so the kernel picks a free one; PortOf reads back
// which.
int BindLoopback(int type) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw ks::Internal("bind");
  return fd;
}

int PortOf(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

void AddExt(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate stands as both issuer and subject because it is self-signed.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  // X509_add_ext stores a copy, so ext is still owned here and freed below.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

}  // namespace

void MakeSelfSigned(const std::filesystem::path& cert_path, const std::filesystem::path& key_path,
                    const std::string& common_name, const std::string& san) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // Versions count from zero: 2 means X.509 v3, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  X509_set_issuer_name(cert, name);
  AddExt(cert, NID_subject_alt_name, san.c_str());
  AddExt(cert, NID_basic_constraints, "critical,CA:TRUE");
  // Signing comes last because the signature covers the fields and extensions set above.
  X509_sign(cert, key, EVP_sha256());
  FILE* f = std::fopen(cert_path.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(key_path.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
}

int ClosedPort() {
  const int fd = BindLoopback(SOCK_STREAM);
  const int port = PortOf(fd);
  ::close(fd);
  return port;
}

Collector::Collector(Mode mode, const std::filesystem::path& cert, const std::filesystem::path& key,
                     int max_tls)
    : mode_(mode) {
  listen_fd_ = BindLoopback(mode == Mode::kUdp ? SOCK_DGRAM : SOCK_STREAM);
  port_ = PortOf(listen_fd_);
  if (mode != Mode::kUdp) ::listen(listen_fd_, 16);
  if (mode == Mode::kTls) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx_, cert.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM);
    if (max_tls != 0) {
      SSL_CTX_set_security_level(ctx_, 0);  // let old protocol versions through at all
      SSL_CTX_set_min_proto_version(ctx_, 0);
      SSL_CTX_set_max_proto_version(ctx_, max_tls);
    }
  }
  thread_ = std::thread([this] { Serve(); });
}

Collector::~Collector() {
  // The thread notices the flag when its current poll or read times out, after 50 ms at most.
  // Socket and context are released only after the join, since the thread uses them until then.
  stop_ = true;
  thread_.join();
  ::close(listen_fd_);
  if (ctx_ != nullptr) SSL_CTX_free(ctx_);
}

std::vector<std::string> Collector::Wait(size_t n, absl::Duration timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  // The condition is tested before the first wait, so messages that came earlier count. After a
  // timeout the whole list is still returned, which may hold fewer than `n`; it may also hold
  // more.
  cv_.wait_for(lock, absl::ToChronoMilliseconds(timeout), [&] { return messages_.size() >= n; });
  return messages_;
}

std::vector<std::string> Collector::prefixes() {
  std::lock_guard<std::mutex> lock(mu_);
  return prefixes_;
}

std::vector<std::string> Collector::server_names() {
  std::lock_guard<std::mutex> lock(mu_);
  return server_names_;
}

void Collector::Add(std::string msg, std::string prefix) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    messages_.push_back(std::move(msg));
    if (!prefix.empty()) prefixes_.push_back(std::move(prefix));
  }
  cv_.notify_all();
}

void Collector::Serve() {
  // A client that hangs up early (the test message closes at once) must not
  // end the test process when this side still writes, say a session ticket.
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    if (mode_ == Mode::kUdp) {
      char buf[65536];
      const ssize_t n = ::recv(listen_fd_, buf, sizeof buf, 0);
      if (n >= 0) Add(std::string(buf, static_cast<size_t>(n)), "");
      continue;
    }
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ServeStream(fd);  // one connection at a time is enough here
  }
}

void Collector::ServeStream(int fd) {
  // Reads give up after 50 ms, so a silent client cannot keep the loops below from seeing stop_.
  timeval tv{0, 50000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  SSL* ssl = nullptr;
  if (mode_ == Mode::kTls) {
    ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    int ret;
    // A handshake read that timed out shows up as WANT_READ or as a system error with EAGAIN; both
    // mean trying again until the client answers or stop_ is set.
    while ((ret = SSL_accept(ssl)) != 1 && !stop_) {
      const int err = SSL_get_error(ssl, ret);
      if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE && err != SSL_ERROR_SYSCALL)
        break;
      if (err == SSL_ERROR_SYSCALL && errno != EAGAIN) break;
    }
    if (ret != 1) {
      SSL_free(ssl);
      ::close(fd);
      return;
    }
    const char* sni = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    // Held only to the end of this block: the read loop below calls Add, which takes the same
    // mutex.
    std::lock_guard<std::mutex> lock(mu_);
    server_names_.emplace_back(sni != nullptr ? sni : "");
  }
  std::string buf;
  while (!stop_) {
    char chunk[16384];
    ssize_t n;
    if (ssl != nullptr) {
      n = SSL_read(ssl, chunk, sizeof chunk);
      if (n <= 0) {
        const int err = SSL_get_error(ssl, static_cast<int>(n));
        if ((err == SSL_ERROR_WANT_READ || err == SSL_ERROR_SYSCALL) && errno == EAGAIN) continue;
        break;
      }
    } else {
      n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) break;
    }
    buf.append(chunk, static_cast<size_t>(n));
    // One read may bring several frames or a piece of one, so whole frames are taken out and the
    // rest stays in buf. With "5 hello3 ab", space is 1 and len 5: "hello" is added and 7 bytes
    // are erased. The remaining "3 ab" has 4 bytes but needs 5, so it waits for the next read.
    for (;;) {
      const size_t space = buf.find(' ');
      if (space == std::string::npos) break;
      const size_t len = std::stoul(buf.substr(0, space));
      if (buf.size() < space + 1 + len) break;
      Add(buf.substr(space + 1, len), buf.substr(0, space));
      buf.erase(0, space + 1 + len);
    }
  }
  if (ssl != nullptr) SSL_free(ssl);
  ::close(fd);
}

}  // namespace ks::syslogfwd::testing
