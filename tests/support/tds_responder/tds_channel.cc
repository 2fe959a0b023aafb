/*
 * Moves bytes between a socket and the packet code, plainly or through TLS. While ssl_ is null,
 * reads and writes go straight to the socket. After StartTls, FeedTls puts socket bytes into in_
 * for OpenSSL to decrypt, and FlushTls sends what OpenSSL left in out_. StopTls drops that state
 * and returns to plain TCP.
 */
#include "support/tds_responder/tds_channel.h"

#include <openssl/err.h>
#include <sys/socket.h>

#include <algorithm>

namespace ks::testing {
namespace {

constexpr uint8_t kPreLogin = 0x12;
constexpr size_t kHeader = 8, kPacket = 4096;

}  // namespace

TdsChannel::~TdsChannel() { StopTls(); }

bool TdsChannel::RecvRaw(char* at, size_t n) {
  while (n > 0) {
    const ssize_t got = ::recv(fd_, at, n, 0);
    if (got <= 0) return false;
    wire_.append(at, size_t(got));
    at += got, n -= size_t(got);
  }
  return true;
}

bool TdsChannel::FeedTls() {
  char buffer[kPacket];
  const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
  if (got <= 0) return false;
  wire_.append(buffer, size_t(got));
  BIO_write(in_, buffer, int(got));
  return true;
}

bool TdsChannel::ReadFull(char* at, size_t n) {
  if (ssl_ == nullptr) return RecvRaw(at, n);
  while (n > 0) {
    const int got = SSL_read(ssl_, at, int(n));
    if (got > 0) {
      at += got, n -= size_t(got);
      continue;
    }
    // An empty memory BIO reports WANT_READ, so this feeds it more from the socket and tries
    // again; other errors, or a closed socket, end the read.
    if (SSL_get_error(ssl_, got) != SSL_ERROR_WANT_READ || !FeedTls()) return false;
  }
  return true;
}

void TdsChannel::Write(const std::string& bytes) {
  if (ssl_ == nullptr) {
    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return;
  }
  SSL_write(ssl_, bytes.data(), int(bytes.size()));
  // SSL_write only fills out_; without this flush nothing would reach the peer.
  FlushTls(0, false);
}

// What the TLS engine has written goes to the peer, inside pre-login packets while
// handshaking.
void TdsChannel::FlushTls(uint8_t packet_type, bool framed) {
  std::string pending;
  char buffer[kPacket - kHeader];
  for (int got; (got = BIO_read(out_, buffer, sizeof buffer)) > 0;) pending.append(buffer, got);
  if (pending.empty()) return;
  if (!framed) {
    ::send(fd_, pending.data(), pending.size(), MSG_NOSIGNAL);
    return;
  }
  // A packet carries up to 4088 bytes: 5000 pending bytes become payloads of 4088 and 912, with
  // the end bit on the second.
  for (size_t at = 0; at < pending.size(); at += kPacket - kHeader) {
    const size_t n = std::min(kPacket - kHeader, pending.size() - at);
    const bool last = at + n >= pending.size();
    std::string packet;
    packet += char(packet_type), packet += char(last ? 1 : 0);
    packet += char((n + kHeader) >> 8), packet += char((n + kHeader) & 0xFF);
    packet += std::string("\0\0\0\0", 4);
    packet += pending.substr(at, n);
    ::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL);
  }
}

bool TdsChannel::StartTls(SSL_CTX* ctx) {
  ssl_ = SSL_new(ctx);
  in_ = BIO_new(BIO_s_mem());
  out_ = BIO_new(BIO_s_mem());
  SSL_set_bio(ssl_, in_, out_);
  SSL_set_accept_state(ssl_);
  for (;;) {
    const int done = SSL_do_handshake(ssl_);
    // Sent before the result is checked, so the peer also gets the alert of a failed handshake.
    FlushTls(kPreLogin, true);
    if (done == 1) return true;
    if (SSL_get_error(ssl_, done) != SSL_ERROR_WANT_READ) break;
    char header[kHeader];
    if (!RecvRaw(header, kHeader)) break;
    const size_t length = (uint8_t(header[2]) << 8) | uint8_t(header[3]);
    if (length < kHeader) break;
    std::string payload(length - kHeader, '\0');
    if (!RecvRaw(payload.data(), payload.size())) break;
    BIO_write(in_, payload.data(), int(payload.size()));
  }
  // Errors left in this thread's OpenSSL queue would mislead a later SSL_get_error.
  ERR_clear_error();
  StopTls();
  return false;
}

void TdsChannel::StopTls() {
  if (ssl_ == nullptr) return;
  // Frees both BIOs too, as SSL_set_bio handed them over.
  SSL_free(ssl_);
  ssl_ = nullptr;
  in_ = out_ = nullptr;
}

}  // namespace ks::testing
