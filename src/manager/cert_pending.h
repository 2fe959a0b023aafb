// File: manager/cert_pending.h
//
// Certificate requests waiting for their signed certificate: each a private key made on this
// server, its request and a `PendingCsr` record, in a folder of its own under the Manager's
// "tls-pending" (`PendingRequests`). At most ten wait at a time; a signed certificate that
// comes back finds its key by the hash of its public key (`SpkiHash`).
//
// Thread safety: PendingRequests keeps only the folder's path. Request folders are named with a
// random part and their files are created exclusively, so concurrent writers never share a
// file; no lock is held.
//
// Example:
//   PendingRequests pending(PendingRequests::DirOf(settings));
//   PendingCsr record{.names = names, .key_type = "ecdsa-p256", ...};
//   pending.Save(key.get(), csr_pem, record);
//   if (auto found = pending.KeyFor(bundle.leaf.get())) bundle.key = std::move(found->key);
#pragma once

#include <absl/time/time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "certs/ossl.h"
#include "settings/settings.h"

namespace ks::manager {

inline constexpr size_t kMaxPendingRequests = 10;

// request.json of a waiting request.
struct PendingCsr {
  std::string id;
  std::vector<std::string> names;  // DNS names, then IP addresses
  std::string key_type;
  std::string subject;
  absl::Time created_at = absl::UnixEpoch();
  std::string by;
  std::string public_key_sha256;

  friend bool operator==(const PendingCsr&, const PendingCsr&) = default;
};
nlohmann::ordered_json ToJson(const PendingCsr& request);

// SHA-256 over the DER SubjectPublicKeyInfo of `key`, as 64 lower-case hex digits; empty when
// the key cannot be encoded.
std::string SpkiHash(EVP_PKEY* key);

// Whether `id` is a request id: "csr-20260305-143000-" and eight lower-case hex digits.
bool IsPendingId(std::string_view id);

// The waiting request whose key made a certificate.
struct PendingKey {
  std::string id;
  certs::KeyPtr key;
};

class PendingRequests {
 public:
  explicit PendingRequests(std::string dir) : dir_(std::move(dir)) {}
  // The Manager's "tls-pending" folder.
  static std::string DirOf(const settings::Settings& s);
  const std::string& dir() const { return dir_; }

  // Stores `key`, the request `csr_pem` and `request` (names, key type, subject, creation time
  // and actor filled in), filling in its id and public-key hash, then drops all but the ten
  // newest requests. Throws when the key cannot be encoded (nothing written) or a write fails
  // (no request folder left behind).
  void Save(EVP_PKEY* key, std::string_view csr_pem, PendingCsr& request) const;
  // The waiting requests whose record decodes and names its own folder, newest first.
  std::vector<PendingCsr> List() const;
  // The request's csr.pem. Throws NotFound for a text that is not a request id, else the read
  // error.
  std::string Csr(std::string_view id) const;
  // The newest waiting request whose public key is `cert`'s and whose key.pem reads; nothing
  // when there is none.
  std::optional<PendingKey> KeyFor(X509* cert) const;
  // Removes the request's folder. Throws NotFound for a text that is not a request id or a
  // missing folder.
  void Remove(std::string_view id) const;

 private:
  std::string dir_;
};

}  // namespace ks::manager
