// File: certs/certs.h
//
// Reading what an administrator hands over for HTTPS: certificate files, chain files and key
// files in PEM or DER form, or one PFX file, into one Bundle (the server's own certificate, the
// certificates that issued it in issuing order, and the private key). Every refusal of the input
// is an InputError whose message is a whole sentence for the person who gave the file.
//
// Pure functions of their input: nothing is kept, no file is touched, and every function may
// run on any thread at once. Inputs are capped at 256 KiB; encrypted keys and PFX files are
// refused before any key derivation when they ask for more than 2,000,000 rounds.
//
// Example:
//   const Bundle bundle = certs::FromPem(cert_text, chain_text, key_text, passphrase);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "certs/ossl.h"

namespace ks::certs {

// A refusal of the user's input. what() is the message alone.
class InputError : public ks::InvalidArgument {
 public:
  // `field` names the bad input: "cert", "chain", "key" or "pfx"; `password` marks a refusal
  // about a missing or wrong passphrase or password.
  InputError(std::string field, std::string message, bool password = false)
      : ks::InvalidArgument(message),
        field_(std::move(field)),
        message_(std::move(message)),
        password_(password) {}

  const std::string& field() const { return field_; }
  const std::string& message() const { return message_; }
  bool password() const { return password_; }

 private:
  std::string field_;
  std::string message_;
  bool password_;
};

// A certificate ready to serve. `key` holds only RSA, ECDSA (P-224 to P-521) or Ed25519 keys.
struct Bundle {
  CertPtr leaf;                // the server's certificate
  std::vector<CertPtr> chain;  // the leaf's issuer first; may be empty
  KeyPtr key;                  // may be null
};

// Every input file is at most this long.
constexpr size_t kMaxInputBytes = 262144;
// The most key-derivation rounds an encrypted key or a PFX file may ask for.
constexpr int64_t kMaxDerivationRounds = 2000000;

// The certificates of a PEM file (or one DER certificate), in file order. Blank data gives an
// empty list, as does PEM holding no certificate block. Refusals carry `field`.
std::vector<CertPtr> ParseCertificates(std::string_view field, std::string_view data);

// Whether `data` holds a PEM block whose type ends with "PRIVATE KEY".
bool HasPrivateKey(std::string_view data);

// The private key of a PEM or DER key file, opened with `passphrase` when it is encrypted
// (PBES2 with PBKDF2, or legacy DEK-Info encryption). Refusals are InputError with field
// "key"; an encrypted key whose cipher cannot be set up with the derived key throws
// ks::Internal. The passphrase and decrypted bytes are wiped after use.
KeyPtr ParsePrivateKey(std::string_view data, std::string_view passphrase);

// A bundle from a certificate file, an optional chain file and an optional key file (the
// certificate file's own key block when the key file is blank).
Bundle FromPem(std::string_view cert, std::string_view chain, std::string_view key,
               std::string_view passphrase);

// A bundle from a PFX (PKCS#12) file.
Bundle FromPfx(std::string_view data, std::string_view password);

// Whether `cert` names itself as issuer (byte for byte) and its signature verifies with its own
// key (SHA-1 accepted).
bool IsSelfSigned(X509* cert);

// Whether `cert` has basic constraints marking it a CA.
bool IsCa(X509* cert);

// Whether the public keys of `cert` and `key` are the same key.
bool SameKey(X509* cert, EVP_PKEY* key);

// Inner steps, exposed for tests and the chain description.

// Picks the leaf from `certs` (repeats dropped) and orders the rest behind it.
Bundle Assemble(std::vector<CertPtr> certs, KeyPtr key);

// `others` in issuing order from `leaf` up; certificates that issued nothing follow in their
// given order.
std::vector<CertPtr> Order(X509* leaf, std::vector<CertPtr> others);

}  // namespace ks::certs
