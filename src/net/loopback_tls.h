// File: net/loopback_tls.h
//
// The check a TLS client runs when it connects to this computer's own listener (the
// Manager's calls to the application, the upgrade's health check). Such a listener often
// serves a self-signed or internally issued certificate under a name that is not the
// loopback address, so the ordinary chain-and-name verification is switched off and this
// check runs on the peer's certificates instead: the peer must present exactly the
// certificate in the configured file, or one that chains to it (or to the system's roots)
// for one of that certificate's names.
//
// Thread safety: the returned check holds only the file name and may run on any thread.
//
// Example:
//   ks::net::LoopbackTlsConfig tls = ks::net::LoopbackTls(settings.tls_cert);
//   SSL_CTX_set_min_proto_version(ctx, tls.min_version);
//   SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
//   ... after the handshake: tls.verify(peer_certificates_der);   // throws on mismatch

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ks::net {

// The peer's certificates in DER form, the server's own first.
using PeerCertificates = std::vector<std::string>;

struct LoopbackTlsConfig {
  int min_version = 0;  // TLS1_2_VERSION
  // Throws ks::PermissionDenied (or the file's read error, wrapped) when the peer is not the
  // listener that `cert_file` describes.
  std::function<void(const PeerCertificates&)> verify;
};

LoopbackTlsConfig LoopbackTls(const std::string& cert_file);

// The check itself; see LoopbackTlsConfig::verify.
void VerifyLoopbackPeer(const std::string& cert_file, const PeerCertificates& peer);

}  // namespace ks::net
