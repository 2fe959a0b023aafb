// File: certs/generate.h
//
// Making what a server needs to get a certificate: a new private key, a certificate signing
// request (PKCS#10) for the server's names, or at once a self-signed certificate for testing;
// and the PEM forms in which certificates and keys are written. Refusals of the input are
// ks::InvalidArgument with a sentence; failures of OpenSSL itself are ks::Internal.
//
// Pure functions of their input and the random source; safe on any thread.
//
// Example:
//   const KeyPtr key = NewKey("ecdsa-p256");
//   const std::string request = NewCsr(key.get(), {"intranet.example, 10.0.0.5"}, {.country =
//   "GB"});
#pragma once

#include <absl/time/time.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "certs/certs.h"

namespace ks::certs {

// The key kinds NewKey makes, in the order they are offered; the first is the default.
inline constexpr std::array<std::string_view, 5> kKeyKinds = {"ecdsa-p256", "ecdsa-p384",
                                                              "rsa-2048", "rsa-3072", "rsa-4096"};

// The optional parts of a request's subject name.
struct Subject {
  std::string organisation;
  std::string unit;
  std::string locality;
  std::string province;
  std::string country;  // two letters
};

// At most this many cleaned names go into one request or certificate.
constexpr size_t kMaxNames = 100;
// Self-signed certificates are made for 1 to this many days.
constexpr int kMaxSelfSignedDays = 825;

// A new private key of `kind` (one of kKeyKinds; empty means "ecdsa-p256").
KeyPtr NewKey(std::string_view kind);

// A certificate request in PEM for `names` (free texts, as CleanNames takes them), signed by
// `key`.
std::string NewCsr(EVP_PKEY* key, const std::vector<std::string>& names, const Subject& subject);

// The request in the first PEM block of `data`, which must be a "CERTIFICATE REQUEST". Its
// signature is not checked.
CsrPtr ParseCsr(std::string_view data);

// A new self-signed certificate for `names`, valid from a minute before `now` for `days` days,
// with a new ECDSA P-256 key and no chain.
Bundle SelfSigned(const std::vector<std::string>& names, int days, absl::Time now);

// The leaf, then each chain certificate that is not self-signed, as "CERTIFICATE" blocks.
std::string CertPem(const Bundle& bundle);

// `key` as one unencrypted PKCS#8 "PRIVATE KEY" block; ks::Internal when it cannot be written.
std::string KeyPem(EVP_PKEY* key);

// `subject` with its empty parts left out.
nlohmann::ordered_json ToJson(const Subject& subject);

}  // namespace ks::certs
