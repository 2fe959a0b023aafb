// File: certs/ossl.h
//
// Owning handles for the OpenSSL objects the certificate module passes around, and the two
// habits every call into OpenSSL here follows: failures leave nothing on the thread's error
// queue (ErrorScope), and a failure's text is taken from the queue before it is dropped.
// Internal to src/certs.
#pragma once

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ks::certs {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct CsrFree {
  void operator()(X509_REQ* req) const { X509_REQ_free(req); }
};

using CertPtr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;
using CsrPtr = std::unique_ptr<X509_REQ, CsrFree>;

// A second owner of `cert` (OpenSSL reference counting).
CertPtr ShareCert(X509* cert);
KeyPtr ShareKey(EVP_PKEY* key);

// Drops every OpenSSL error raised while it lives, so that a failed parse here never surfaces
// in a later, unrelated TLS error on the same thread. Errors queued before it stay.
class ErrorScope {
 public:
  ErrorScope() { ERR_set_mark(); }
  ~ErrorScope() { ERR_pop_to_mark(); }
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;
};

// The text of the newest queued OpenSSL error ("unknown error" when there is none); the queue
// is left as it is (an ErrorScope clears it).
std::string LastErrorText();

// Bytes that are wiped before their memory is given back: passphrase-derived keys and
// decrypted key material.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(size_t size) : bytes_(size) {}
  SecretBytes(const unsigned char* data, size_t size) : bytes_(data, data + size) {}
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept = default;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  // Adds one byte at the end (the old buffer is wiped if it moves).
  void Append(unsigned char byte);
  // Shortens to `size` bytes, wiping the cut tail first.
  void Shrink(size_t size);
  std::span<const unsigned char> view() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

// A read-only memory BIO over `data` (which must outlive it).
BioPtr ReadBio(std::string_view data);

// Everything written to `bio` so far.
std::string BioText(BIO* bio);

// One decoded PEM block.
struct PemBlock {
  std::string type;     // "CERTIFICATE", "PRIVATE KEY", ...
  std::string headers;  // "Proc-Type: ...\nDEK-Info: ...\n", empty for most blocks
  SecretBytes der;      // may be key material: wiped when dropped
};

// The PEM blocks of `data` in file order, up to the first one that does not decode.
std::vector<PemBlock> PemBlocks(std::string_view data);

// The DER encoding of `cert`.
std::string CertDer(const X509* cert);

}  // namespace ks::certs
