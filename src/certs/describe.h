// File: certs/describe.h
//
// What a certificate says, in words an administrator can check before installing it: subject,
// names, validity, key, signature, fingerprint, and the chain above it. Pure functions of the
// certificates and the time given; safe on any thread.
//
// Example:
//   const Info info = Describe(bundle.leaf.get(), bundle.chain, absl::Now());
//   const nlohmann::ordered_json json = ToJson(info);
#pragma once

#include <absl/time/time.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "certs/ossl.h"

namespace ks::certs {

struct ChainInfo {
  std::string subject;
  std::string issuer;
  absl::Time not_after;
  std::string sha256;
  bool root = false;  // self-signed
};

struct Info {
  std::string subject;      // RFC 2253 form: CN=intranet.example,O=Example Ltd,C=GB
  std::string common_name;  //
  std::vector<std::string> names;
  std::string issuer;
  absl::Time not_before;
  absl::Time not_after;
  int64_t days_left = 0;  // negative once ended
  bool expired = false;
  bool not_yet_valid = false;
  bool expiring = false;  // not expired and fewer than 30 days left
  std::string key;        // KeyText
  std::string signature;  // display name: "SHA256-RSA", "ECDSA-SHA256", ...
  std::string sha256;     // Fingerprint
  std::string serial;     // upper-case hexadecimal without leading zeros
  bool self_signed = false;
  std::vector<ChainInfo> chain;
};

// Fewer days left than this make a certificate "expiring".
constexpr int64_t kExpiringDays = 30;

// `leaf`'s Info with one ChainInfo per chain certificate, judged at `now`.
Info Describe(X509* leaf, const std::vector<CertPtr>& chain, absl::Time now);

// Describes the first certificate of a certificate file with the rest as its chain. Throws the
// reader's InputError, or ks::InvalidArgument "no certificate in the file".
Info ReadFile(std::string_view data, absl::Time now);

// The SHA-256 digest of `cert`'s DER as 32 upper-case hex pairs joined with ":" (95 characters).
std::string Fingerprint(X509* cert);

// The certificate's DNS names in their order, then its IP addresses in text form.
std::vector<std::string> Names(X509* cert);
std::vector<std::string> DnsNames(X509* cert);
std::vector<std::string> IpAddresses(X509* cert);

// "RSA 2048", "ECDSA P-256", "Ed25519", or the key type's own name for other kinds.
std::string KeyText(EVP_PKEY* key);

// The NIST name of an EC key's curve ("P-256"), or the curve's own name; empty for other keys.
std::string CurveName(EVP_PKEY* key);

// Whole days from `now` to `not_after`, rounded toward minus infinity.
int64_t DaysLeft(absl::Time not_after, absl::Time now);

// The display name of `cert`'s signature algorithm and whether it is weak (MD2, MD5 or SHA-1
// based, or not recognised).
struct SignatureKind {
  std::string name;
  bool weak = false;
};
SignatureKind SignatureOf(X509* cert);

// The subject's (or issuer's) common name; empty when there is none.
std::string CommonName(const X509_NAME* name);

// "5 March 2027 14:30 UTC".
std::string FormatDay(absl::Time time);

nlohmann::ordered_json ToJson(const Info& info);

}  // namespace ks::certs
