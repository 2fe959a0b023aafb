/*
 * Wraps OpenSSL's reference counts, allocated buffers and error queue in owning C++ values.
 * SecretBytes wipes its old contents before its storage is released or replaced, and PemBlocks and
 * CertDer copy what OpenSSL allocated and then free it.
 */
#include "certs/ossl.h"

#include <openssl/crypto.h>
#include <openssl/pem.h>

namespace ks::certs {

CertPtr ShareCert(X509* cert) {
  // The handle's deleter drops one reference, so one is added first; the caller's own reference
  // stays valid.
  X509_up_ref(cert);
  return CertPtr(cert);
}

KeyPtr ShareKey(EVP_PKEY* key) {
  EVP_PKEY_up_ref(key);
  return KeyPtr(key);
}

std::string LastErrorText() {
  const unsigned long code = ERR_peek_last_error();
  if (code == 0) return "unknown error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

SecretBytes::~SecretBytes() {
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // Move assignment of the vector may free the old buffer as it is, so it is wiped first. The
    // self-check keeps an object from erasing its own bytes.
    if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

void SecretBytes::Append(unsigned char byte) {
  std::vector<unsigned char> grown;
  // Growing bytes_ in place could free the old buffer unwiped. Reserving the full size keeps the
  // copy from moving as well.
  grown.reserve(bytes_.size() + 1);
  grown.assign(bytes_.begin(), bytes_.end());
  grown.push_back(byte);
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.swap(grown);
}

void SecretBytes::Shrink(size_t size) {
  if (size >= bytes_.size()) return;
  OPENSSL_cleanse(bytes_.data() + size, bytes_.size() - size);
  bytes_.resize(size);
}

BioPtr ReadBio(std::string_view data) {
  return BioPtr(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

std::vector<PemBlock> PemBlocks(std::string_view data) {
  ErrorScope errors;  // the read past the last block always queues "no start line"
  std::vector<PemBlock> blocks;
  const BioPtr bio = ReadBio(data);
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* der = nullptr;
    long size = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &der, &size) != 1) break;
    PemBlock block{name, header, SecretBytes(der, static_cast<size_t>(size))};
    // The block may be a private key, so OpenSSL's copy is cleared before it is freed.
    OPENSSL_cleanse(der, static_cast<size_t>(size));
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(der);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::string CertDer(const X509* cert) {
  ErrorScope errors;
  // A null pointer makes i2d_X509 allocate the output, which must then be released with
  // OPENSSL_free.
  unsigned char* der = nullptr;
  const int size = i2d_X509(cert, &der);
  if (size <= 0) return {};
  std::string out(reinterpret_cast<const char*>(der), static_cast<size_t>(size));
  OPENSSL_free(der);
  return out;
}

}  // namespace ks::certs
