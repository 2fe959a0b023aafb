// File: live/entra/certificate.h
//
// A service principal's client certificate: read from a PEM or PKCS#12 file's bytes (the
// password unlocks an encrypted key or a PKCS#12 file), and the signed JWT assertion that
// proves holding its private key to the token endpoint.
//
// Example:
//   ClientCertificate cert = LoadClientCertificate(ReadFile(path), password);
//   std::string jwt = SignedAssertion(cert, client_id, token_url, absl::Now());
//
// A loaded certificate is immutable; any thread may sign with it at the same time.
#pragma once

#include <absl/time/time.h>

#include <string>
#include <string_view>

#include "certs/certs.h"

namespace ks::live::entra {

struct ClientCertificate {
  std::string der;    // the leaf certificate, DER
  certs::KeyPtr key;  // its RSA private key
};

// The certificate and its private key from `bytes`, PEM or PKCS#12. Throws InvalidArgument with
// the reason ("it is neither PEM nor PKCS#12", "wrong password, or the file is damaged", ...);
// the reason never holds the password.
ClientCertificate LoadClientCertificate(std::string_view bytes, std::string_view password);

// A JWT (RS256, with the certificate's SHA-1 thumbprint as "x5t") that `client_id` presents to
// `audience` (the token endpoint's address), valid from `now` for ten minutes.
std::string SignedAssertion(const ClientCertificate& cert, std::string_view client_id,
                            std::string_view audience, absl::Time now);

}  // namespace ks::live::entra
