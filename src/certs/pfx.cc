// FromPfx: a PFX file decoded by OpenSSL after the module's own round guard.
#include <absl/strings/str_format.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <span>

#include "certs/certs.h"
#include "certs/der.h"
#include "certs/pkcs8.h"

namespace ks::certs {
namespace {

constexpr int kLimitKb = kMaxInputBytes / 1024;

// Password-based encryption schemes that only OpenSSL's legacy provider implements in full
// (RC2, and the 3DES scheme files exported with -legacy pair it with).
constexpr std::string_view kLegacyOids[] = {
    "1.2.840.113549.1.12.1.3",  // pbeWithSHAAnd3-KeyTripleDES-CBC
    "1.2.840.113549.1.12.1.4",  // pbeWithSHAAnd2-KeyTripleDES-CBC
    "1.2.840.113549.1.12.1.5",  // pbeWithSHAAnd128BitRC2-CBC
    "1.2.840.113549.1.12.1.6",  // pbeWithSHAAnd40BitRC2-CBC
};

// Whether any object identifier in the (unencrypted part of the) file names a legacy scheme.
bool NamesLegacyScheme(der::Bytes in, int depth = 0) {
  constexpr int kMaxDepth = 12;
  if (depth > kMaxDepth) return false;
  while (!in.empty()) {
    const auto value = der::Read(in, /*allow_indefinite=*/true);
    if (!value) return false;
    if (value->Is(der::kTagOid) && !value->constructed) {
      const auto oid = der::OidText(value->content);
      for (const std::string_view legacy : kLegacyOids) {
        if (oid && *oid == legacy) return true;
      }
    } else if ((value->constructed || value->Is(der::kTagOctetString)) &&
               NamesLegacyScheme(value->content, depth + 1)) {
      return true;
    }
  }
  return false;
}

// A library context with the legacy provider beside the default one, made once. Used as the
// thread's default only while a legacy file is decoded, so RC2 and friends stay unavailable
// everywhere else.
OSSL_LIB_CTX* LegacyContext() {
  static OSSL_LIB_CTX* context = [] {
    OSSL_LIB_CTX* made = OSSL_LIB_CTX_new();
    if (made != nullptr) {
      OSSL_PROVIDER_load(made, "legacy");
      OSSL_PROVIDER_load(made, "default");
    }
    return made;
  }();
  return context;
}

class ThreadLibContext {
 public:
  explicit ThreadLibContext(OSSL_LIB_CTX* context)
      : previous_(context != nullptr ? OSSL_LIB_CTX_set0_default(context) : nullptr),
        swapped_(context != nullptr) {}
  ~ThreadLibContext() {
    if (swapped_) OSSL_LIB_CTX_set0_default(previous_);
  }
  ThreadLibContext(const ThreadLibContext&) = delete;
  ThreadLibContext& operator=(const ThreadLibContext&) = delete;

 private:
  OSSL_LIB_CTX* previous_;
  bool swapped_;
};

struct Pkcs12Free {
  void operator()(PKCS12* p12) const { PKCS12_free(p12); }
};

// Whether the newest queued error says the password is wrong: the MAC does not verify or, in a
// file without a MAC, decryption fails.
bool WrongPassword() {
  const unsigned long error = ERR_peek_last_error();
  const int reason = ERR_GET_REASON(error);
  switch (ERR_GET_LIB(error)) {
    case ERR_LIB_PKCS12:
      return reason == PKCS12_R_MAC_VERIFY_FAILURE || reason == PKCS12_R_PKCS12_CIPHERFINAL_ERROR;
    case ERR_LIB_EVP:
      return reason == EVP_R_BAD_DECRYPT;
    default:
      return false;
  }
}

}  // namespace

Bundle FromPfx(std::string_view data, std::string_view password) {
  ErrorScope errors;
  if (data.empty()) throw InputError("pfx", "the PFX file is empty");
  if (data.size() > kMaxInputBytes) {
    throw InputError("pfx",
                     absl::StrFormat("the file is larger than %d KB: is it a PFX file?", kLimitKb));
  }
  const der::Bytes bytes(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  const int64_t rounds = MaxPfxIterations(bytes);
  if (rounds > kMaxDerivationRounds) {
    throw InputError(
        "pfx", absl::StrFormat("the PFX file asks for %d key derivation rounds: at most %d are "
                               "read (export it again with the usual settings)",
                               rounds, kMaxDerivationRounds));
  }
  const ThreadLibContext legacy(NamesLegacyScheme(bytes) ? LegacyContext() : nullptr);
  const unsigned char* cursor = bytes.data();
  std::unique_ptr<PKCS12, Pkcs12Free> p12(
      d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size())));
  if (!p12) throw InputError("pfx", "the PFX file cannot be read: " + LastErrorText());
  // PKCS12_parse wants a NUL-terminated password: a copy that is wiped once it is used.
  SecretBytes pass(reinterpret_cast<const unsigned char*>(password.data()), password.size());
  pass.Append('\0');
  EVP_PKEY* raw_key = nullptr;
  X509* raw_cert = nullptr;
  STACK_OF(X509)* raw_others = nullptr;
  const int parsed = PKCS12_parse(p12.get(), reinterpret_cast<const char*>(pass.data()), &raw_key,
                                  &raw_cert, &raw_others);
  KeyPtr key(raw_key);
  CertPtr cert(raw_cert);
  std::vector<CertPtr> certs;
  if (cert) certs.push_back(std::move(cert));
  for (int index = 0; raw_others != nullptr && index < sk_X509_num(raw_others); ++index) {
    certs.push_back(ShareCert(sk_X509_value(raw_others, index)));
  }
  sk_X509_pop_free(raw_others, X509_free);
  if (parsed != 1) {
    if (WrongPassword()) throw InputError("pfx", "the password does not open the PFX file", true);
    throw InputError("pfx", "the PFX file cannot be read: " + LastErrorText());
  }
  if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA &&
      EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC &&
      EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) {
    throw InputError("pfx",
                     absl::StrFormat("the PFX file's key is of a kind this program cannot use (%s)",
                                     EVP_PKEY_get0_type_name(key.get())));
  }
  return Assemble(std::move(certs), std::move(key));
}

}  // namespace ks::certs
