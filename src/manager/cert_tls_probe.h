// File: manager/cert_tls_probe.h
//
// One TLS handshake with a listener on this computer, checked the way the Manager checks its
// own loopback peers (net/loopback_tls.h): whether the port serves the certificate of a file.
// Holds nothing; safe on any thread.
#pragma once

#include <absl/time/time.h>

#include <string>

namespace ks::manager {

// Connects to 127.0.0.1:`port`, performs a TLS 1.2+ handshake, checks the presented
// certificates against `cert_file` and closes the connection; `limit` bounds the connect and
// each read and write. Throws ks::Unavailable for a failed connection, handshake or close, and
// the check's own error when the certificate is not the file's.
void ProbeLoopbackTls(int port, const std::string& cert_file, absl::Duration limit);

}  // namespace ks::manager
