#include "manager/cert_tls_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "net/loopback_tls.h"

namespace ks::manager {
namespace {

struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

[[noreturn]] void ThrowErrno(std::string_view what) {
  throw Unavailable(StrCat(what, ": ", std::strerror(errno)));
}

// The first queued OpenSSL error as text, the queue cleared.
std::string SslError() {
  char text[256] = {0};
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "the connection closed";
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

UniqueFd Connect(int port, absl::Duration limit) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) ThrowErrno("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) ThrowErrno(StrCat("connecting to 127.0.0.1:", port));
    pollfd waiting{fd.get(), POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(absl::ToInt64Milliseconds(limit)));
    if (ready == 0) throw Unavailable(StrCat("connecting to 127.0.0.1:", port, ": timed out"));
    int error = 0;
    socklen_t size = sizeof error;
    if (ready < 0 || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
      ThrowErrno("connecting");
    }
    if (error != 0) {
      errno = error;
      ThrowErrno(StrCat("connecting to 127.0.0.1:", port));
    }
  }
  // The handshake runs blocking, each read and write bounded by the limit.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  const timeval bound = absl::ToTimeval(limit);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
  return fd;
}

}  // namespace

void ProbeLoopbackTls(int port, const std::string& cert_file, absl::Duration limit) {
  const net::LoopbackTlsConfig config = net::LoopbackTls(cert_file);
  UniqueFd fd = Connect(port, limit);
  std::unique_ptr<SSL_CTX, CtxFree> context(SSL_CTX_new(TLS_client_method()));
  if (!context) throw Unavailable(StrCat("TLS set-up: ", SslError()));
  SSL_CTX_set_min_proto_version(context.get(), config.min_version);
  // The presented certificates are checked against the file below, not against the roots.
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
  std::unique_ptr<SSL, SslFree> ssl(SSL_new(context.get()));
  if (!ssl || SSL_set_fd(ssl.get(), fd.get()) != 1) {
    throw Unavailable(StrCat("TLS set-up: ", SslError()));
  }
  if (SSL_connect(ssl.get()) != 1) throw Unavailable(StrCat("TLS handshake: ", SslError()));
  net::PeerCertificates presented;
  if (STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl.get())) {
    for (int index = 0; index < sk_X509_num(chain); ++index) {
      unsigned char* der = nullptr;
      const int length = i2d_X509(sk_X509_value(chain, index), &der);
      if (length <= 0) continue;
      presented.emplace_back(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
      OPENSSL_free(der);
    }
  }
  config.verify(presented);
  if (SSL_shutdown(ssl.get()) < 0) throw Unavailable(StrCat("closing: ", SslError()));
  ssl.reset();
  if (fd.Close() != 0) ThrowErrno("closing");
}

}  // namespace ks::manager
