// File: support/tds_responder/tds_channel.h
//
// One connection of the scripted SQL Server, below its TDS packets: plain TCP, or TLS whose
// handshake travels inside pre-login packets (as a TDS 7 peer's does) and which then runs
// directly beneath the packets, for the whole session or for the login alone.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <string>

namespace ks::testing {

class TdsChannel {
 public:
  explicit TdsChannel(int fd) : fd_(fd) {}
  ~TdsChannel();
  TdsChannel(const TdsChannel&) = delete;
  TdsChannel& operator=(const TdsChannel&) = delete;

  // Exactly `n` bytes of the session; false once the peer is gone.
  bool ReadFull(char* at, size_t n);
  void Write(const std::string& bytes);

  // The server side of the handshake; false when it failed (the peer refused our certificate).
  bool StartTls(SSL_CTX* ctx);
  // Back to plain TCP, as after a login that alone was to be encrypted.
  void StopTls();
  bool tls() const { return ssl_ != nullptr; }

  // Every byte read off the socket, as it travelled.
  const std::string& wire() const { return wire_; }

 private:
  bool RecvRaw(char* at, size_t n);
  bool FeedTls();  // one read off the socket into the TLS engine
  void FlushTls(uint8_t packet_type, bool framed);

  const int fd_;
  SSL* ssl_ = nullptr;
  BIO* in_ = nullptr;   // owned by ssl_
  BIO* out_ = nullptr;  // owned by ssl_
  std::string wire_;
};

}  // namespace ks::testing
