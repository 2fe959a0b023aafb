#include "certs/certs.h"

#include <absl/strings/str_format.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <array>

#include "certs/der.h"
#include "certs/pkcs8.h"

namespace ks::certs {
namespace {

constexpr int kLimitKb = kMaxInputBytes / 1024;
constexpr std::string_view kPassphraseWrong = "the passphrase does not open the private key";

bool IsBlank(std::string_view data) {
  return data.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

// The key kinds a bundle may hold: those a TLS server certificate can sign with.
bool UsableKey(EVP_PKEY* key) {
  switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
    case EVP_PKEY_ED25519:
      return true;
    case EVP_PKEY_EC: {
      char curve[64] = {};
      size_t length = 0;
      if (EVP_PKEY_get_utf8_string_param(key, "group", curve, sizeof curve, &length) != 1)
        return false;
      const std::string_view name(curve, length);
      return name == "secp224r1" || name == "prime256v1" || name == "secp384r1" ||
             name == "secp521r1";
    }
    default:
      return false;
  }
}

// The name of a key's type for messages ("X25519", "DSA", "EC").
std::string KeyTypeName(EVP_PKEY* key) {
  const char* name = EVP_PKEY_get0_type_name(key);
  return name != nullptr ? name : "unknown";
}

KeyPtr TryPkcs8(der::Bytes der) {
  const unsigned char* cursor = der.data();
  PKCS8_PRIV_KEY_INFO* info =
      d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(der.size()));
  if (info == nullptr) return nullptr;
  KeyPtr key(EVP_PKCS82PKEY(info));
  PKCS8_PRIV_KEY_INFO_free(info);
  return key;
}

KeyPtr TryTyped(int type, der::Bytes der) {
  const unsigned char* cursor = der.data();
  return KeyPtr(d2i_PrivateKey(type, nullptr, &cursor, static_cast<long>(der.size())));
}

// A key from DER: PKCS#8, then PKCS#1 (RSA), then SEC 1 (EC).
KeyPtr ParseKeyDer(der::Bytes der) {
  ErrorScope errors;
  KeyPtr key = TryPkcs8(der);
  if (!key) key = TryTyped(EVP_PKEY_RSA, der);
  if (!key) key = TryTyped(EVP_PKEY_EC, der);
  if (!key)
    throw InputError("key", "the private key cannot be read (PKCS#8, PKCS#1 or EC, PEM or DER)");
  if (!UsableKey(key.get())) {
    throw InputError("key",
                     absl::StrFormat("the private key is of a kind this program cannot use (%s)",
                                     KeyTypeName(key.get())));
  }
  return key;
}

// Legacy PEM encryption (RFC 1423): decrypts `block` in place.
void DecryptLegacy(PemBlock& block, std::string_view passphrase) {
  ErrorScope errors;
  EVP_CIPHER_INFO cipher;
  std::string headers = block.headers;  // PEM_get_EVP_CIPHER_INFO writes into the text
  long size = static_cast<long>(block.der.size());
  auto give_passphrase = [](char* buffer, int size, int, void* user) -> int {
    const auto* text = static_cast<const std::string_view*>(user);
    if (text->size() > static_cast<size_t>(size)) return -1;
    std::copy(text->begin(), text->end(), buffer);
    return static_cast<int>(text->size());
  };
  std::string_view pass = passphrase;
  if (PEM_get_EVP_CIPHER_INFO(headers.data(), &cipher) != 1 || cipher.cipher == nullptr ||
      PEM_do_header(&cipher, block.der.data(), &size, give_passphrase, &pass) != 1) {
    throw InputError("key", std::string(kPassphraseWrong), true);
  }
  block.der.Shrink(static_cast<size_t>(size));
}

KeyPtr KeyFromBlock(PemBlock& block, std::string_view passphrase) {
  const bool encrypted_pkcs8 = block.type == "ENCRYPTED PRIVATE KEY";
  const bool legacy = !encrypted_pkcs8 && block.headers.find("DEK-Info") != std::string::npos;
  if ((encrypted_pkcs8 || legacy) && passphrase.empty()) {
    throw InputError("key", "the private key is encrypted: enter its passphrase", true);
  }
  if (encrypted_pkcs8) {
    const SecretBytes plain = DecryptPkcs8(block.der.view(), passphrase);
    try {
      return ParseKeyDer(plain.view());
    } catch (const InputError&) {
      throw InputError("key", std::string(kPassphraseWrong), true);
    }
  }
  if (legacy) {
    DecryptLegacy(block, passphrase);
    try {
      return ParseKeyDer(block.der.view());
    } catch (const InputError&) {
      throw InputError("key", std::string(kPassphraseWrong), true);
    }
  }
  return ParseKeyDer(block.der.view());
}

der::Bytes AsBytes(std::string_view data) {
  return {reinterpret_cast<const unsigned char*>(data.data()), data.size()};
}

std::array<unsigned char, SHA256_DIGEST_LENGTH> DerDigest(X509* cert) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  const std::string der = CertDer(cert);
  SHA256(reinterpret_cast<const unsigned char*>(der.data()), der.size(), digest.data());
  return digest;
}

std::string NameDer(const X509_NAME* name) {
  const unsigned char* der = nullptr;
  size_t size = 0;
  if (X509_NAME_get0_der(const_cast<X509_NAME*>(name), &der, &size) != 1) return {};
  return std::string(reinterpret_cast<const char*>(der), size);
}

// Whether `issuer`'s subject is `cert`'s issuer, byte for byte, and its key verifies `cert`.
bool Issued(X509* issuer, X509* cert) {
  ErrorScope errors;
  if (NameDer(X509_get_subject_name(issuer)) != NameDer(X509_get_issuer_name(cert))) return false;
  EVP_PKEY* key = X509_get0_pubkey(issuer);
  return key != nullptr && X509_verify(cert, key) == 1;
}

}  // namespace

bool IsSelfSigned(X509* cert) { return Issued(cert, cert); }

bool IsCa(X509* cert) {
  ErrorScope errors;  // reading the extensions queues errors for malformed ones
  return (X509_get_extension_flags(cert) & EXFLAG_CA) != 0;
}

bool SameKey(X509* cert, EVP_PKEY* key) {
  ErrorScope errors;
  EVP_PKEY* public_key = X509_get0_pubkey(cert);
  return public_key != nullptr && key != nullptr && EVP_PKEY_eq(public_key, key) == 1;
}

std::vector<CertPtr> ParseCertificates(std::string_view field, std::string_view data) {
  if (IsBlank(data)) return {};
  const std::string name(field);
  if (data.size() > kMaxInputBytes) {
    throw InputError(
        name, absl::StrFormat("the file is larger than %d KB: is it a certificate?", kLimitKb));
  }
  ErrorScope errors;
  const std::vector<PemBlock> blocks = PemBlocks(data);
  std::vector<CertPtr> certs;
  for (const PemBlock& block : blocks) {
    if (block.type != "CERTIFICATE" && block.type != "TRUSTED CERTIFICATE") continue;
    const unsigned char* cursor = block.der.data();
    // A trusted certificate carries its trust settings after the certificate.
    CertPtr cert(block.type == "CERTIFICATE"
                     ? d2i_X509(nullptr, &cursor, static_cast<long>(block.der.size()))
                     : d2i_X509_AUX(nullptr, &cursor, static_cast<long>(block.der.size())));
    if (!cert)
      throw InputError(name, "a certificate in the file cannot be read: " + LastErrorText());
    certs.push_back(std::move(cert));
  }
  if (!blocks.empty()) return certs;
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(data.data());
  CertPtr cert(d2i_X509(nullptr, &cursor, static_cast<long>(data.size())));
  if (!cert) {
    throw InputError(
        name, "the file is neither a PEM certificate (-----BEGIN CERTIFICATE-----) nor a DER one");
  }
  certs.push_back(std::move(cert));
  return certs;
}

bool HasPrivateKey(std::string_view data) {
  for (const PemBlock& block : PemBlocks(data)) {
    if (block.type.ends_with("PRIVATE KEY")) return true;
  }
  return false;
}

KeyPtr ParsePrivateKey(std::string_view data, std::string_view passphrase) {
  ErrorScope errors;
  if (data.size() > kMaxInputBytes) {
    throw InputError(
        "key", absl::StrFormat("the file is larger than %d KB: is it a private key?", kLimitKb));
  }
  std::vector<PemBlock> blocks = PemBlocks(data);
  for (PemBlock& block : blocks) {
    if (block.type.ends_with("PRIVATE KEY")) return KeyFromBlock(block, passphrase);
  }
  if (!IsBlank(data) && data.find("-----BEGIN") == std::string_view::npos)
    return ParseKeyDer(AsBytes(data));
  throw InputError("key", "no private key in the file (-----BEGIN PRIVATE KEY-----)");
}

Bundle FromPem(std::string_view cert, std::string_view chain, std::string_view key,
               std::string_view passphrase) {
  ErrorScope errors;
  std::vector<CertPtr> certs = ParseCertificates("cert", cert);
  if (certs.empty()) throw InputError("cert", "no certificate in the file");
  for (CertPtr& extra : ParseCertificates("chain", chain)) certs.push_back(std::move(extra));
  KeyPtr private_key;
  if (!IsBlank(key)) {
    private_key = ParsePrivateKey(key, passphrase);
  } else if (HasPrivateKey(cert)) {
    private_key = ParsePrivateKey(cert, passphrase);
  }
  return Assemble(std::move(certs), std::move(private_key));
}

Bundle Assemble(std::vector<CertPtr> certs, KeyPtr key) {
  ErrorScope errors;
  std::vector<std::array<unsigned char, SHA256_DIGEST_LENGTH>> seen;
  std::vector<CertPtr> unique;
  for (CertPtr& cert : certs) {
    const auto digest = DerDigest(cert.get());
    if (std::find(seen.begin(), seen.end(), digest) != seen.end()) continue;
    seen.push_back(digest);
    unique.push_back(std::move(cert));
  }
  if (unique.empty()) throw InputError("cert", "no certificate");
  size_t leaf_index = 0;
  const auto found = std::find_if(unique.begin(), unique.end(), [&](const CertPtr& cert) {
    return key ? SameKey(cert.get(), key.get()) : !IsCa(cert.get());
  });
  if (found != unique.end()) leaf_index = static_cast<size_t>(found - unique.begin());
  Bundle bundle;
  bundle.leaf = std::move(unique[leaf_index]);
  unique.erase(unique.begin() + static_cast<std::ptrdiff_t>(leaf_index));
  bundle.chain = Order(bundle.leaf.get(), std::move(unique));
  bundle.key = std::move(key);
  return bundle;
}

std::vector<CertPtr> Order(X509* leaf, std::vector<CertPtr> others) {
  ErrorScope errors;
  std::vector<CertPtr> placed;
  X509* current = leaf;
  while (!IsSelfSigned(current)) {
    const auto issuer = std::find_if(others.begin(), others.end(), [&](const CertPtr& cert) {
      return Issued(cert.get(), current);
    });
    if (issuer == others.end()) break;
    placed.push_back(std::move(*issuer));
    others.erase(issuer);
    current = placed.back().get();
  }
  for (CertPtr& rest : others) placed.push_back(std::move(rest));
  return placed;
}

}  // namespace ks::certs
