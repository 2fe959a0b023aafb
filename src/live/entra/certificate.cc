/*
 * Turns a certificate file into a checked certificate and RSA key, then uses that pair to sign
 * short-lived JWT assertions. Loading detects the format and makes the checks, so signing can
 * assume a matching RSA key is present. An assertion is the encoded header, the encoded claims and
 * a signature over exactly those two joined by a dot. OpenSSL failures while encoding or signing
 * surface as Internal, unusable input as InvalidArgument.
 */
#include "live/entra/certificate.h"

#include <absl/strings/escaping.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::live::entra {
namespace {

constexpr absl::Duration kAssertionLifetime = absl::Minutes(10);

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

std::string Base64Url(std::string_view bytes) { return absl::WebSafeBase64Escape(ToAbsl(bytes)); }

// i2d_X509 allocates the buffer because out starts as null, so the bytes are copied and the buffer
// is then released with OPENSSL_free.
std::string CertificateDer(X509* cert) {
  unsigned char* out = nullptr;
  const int size = i2d_X509(cert, &out);
  if (size <= 0) throw Internal("the certificate cannot be written as DER");
  std::string der(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
  OPENSSL_free(out);
  return der;
}

std::string RandomId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw Internal("no random bytes for a token id");
  return absl::BytesToHexString(absl::string_view(reinterpret_cast<const char*>(bytes), 16));
}

std::string SignRs256(EVP_PKEY* key, std::string_view input) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  size_t size = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(input.data());
  // The call with a null signature only reports the largest size needed; the later call signs and
  // sets the size really written, hence the final resize.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &size, data, input.size()) != 1) {
    throw Internal("signing the certificate assertion failed");
  }
  std::string signature(size, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, data,
                     input.size()) != 1) {
    throw Internal("signing the certificate assertion failed");
  }
  signature.resize(size);
  return signature;
}

}  // namespace

ClientCertificate LoadClientCertificate(std::string_view bytes, std::string_view password) {
  const bool pem = bytes.find("-----BEGIN") != std::string_view::npos;
  certs::Bundle bundle;
  try {
    bundle = pem ? certs::FromPem(bytes, "", "", password) : certs::FromPfx(bytes, password);
  } catch (const certs::InputError& e) {
    // Password failures get their own message for both formats. Other PKCS#12 failures share one,
    // since bytes without a PEM marker that do not parse may be anything.
    if (e.password()) {
      throw InvalidArgument(pem ? "the password does not unlock its private key"
                                : "wrong password, or the file is damaged");
    }
    if (!pem) throw InvalidArgument("it is neither PEM nor PKCS#12");
    throw InvalidArgument(e.message());
  }
  // Both pointers are tested before SameKey, which is handed the two together.
  if (!bundle.leaf) throw InvalidArgument("no certificate in it");
  if (!bundle.key) throw InvalidArgument("no private key in it");
  if (!certs::SameKey(bundle.leaf.get(), bundle.key.get())) {
    throw InvalidArgument("the private key does not belong to the certificate");
  }
  // Microsoft Entra ID takes RS256 assertions only.
  if (EVP_PKEY_get_base_id(bundle.key.get()) != EVP_PKEY_RSA) {
    throw InvalidArgument("the private key is not an RSA key");
  }
  return {CertificateDer(bundle.leaf.get()), std::move(bundle.key)};
}

std::string SignedAssertion(const ClientCertificate& cert, std::string_view client_id,
                            std::string_view audience, absl::Time now) {
  unsigned char thumbprint[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(cert.der.data()), cert.der.size(), thumbprint);
  const nlohmann::ordered_json header = {
      {"alg", "RS256"},
      {"typ", "JWT"},
      {"x5t",
       Base64Url(std::string_view(reinterpret_cast<const char*>(thumbprint), SHA_DIGEST_LENGTH))}};
  // Times are whole Unix seconds: with now at 1000, nbf and iat are 1000 and exp is 1600.
  const int64_t issued = absl::ToUnixSeconds(now);
  // The random jti makes two assertions signed within the same second differ.
  const nlohmann::ordered_json claims = {{"aud", audience},
                                         {"iss", client_id},
                                         {"sub", client_id},
                                         {"jti", RandomId()},
                                         {"nbf", issued},
                                         {"iat", issued},
                                         {"exp", absl::ToUnixSeconds(now + kAssertionLifetime)}};
  // The signature must cover the encoded text exactly as it is sent, so one string is both signed
  // and output.
  const std::string signing_input = Base64Url(header.dump()) + "." + Base64Url(claims.dump());
  return signing_input + "." + Base64Url(SignRs256(cert.key.get(), signing_input));
}

}  // namespace ks::live::entra
