/*
 * Decrypts a passphrase-protected PKCS#8 key and, separately, finds the largest key derivation
 * round count a PFX file asks for. DecryptPkcs8 works from the outside in: ReadEnvelope takes the
 * structure apart, ReadPbkdf2Params reads the derivation settings, and these are checked against
 * limits and tables before the key is derived and Decrypt runs. Refusals of the input go through
 * Refuse, whose password flag is set only when decryption itself points to a wrong passphrase.
 * MaxPfxIterations decrypts nothing; FromPfx calls it before handing the file to OpenSSL.
 */
#include "certs/pkcs8.h"

#include <absl/strings/str_format.h>
#include <openssl/evp.h>

#include <optional>
#include <string>

#include "certs/certs.h"
#include "certs/der.h"

namespace ks::certs {
namespace {

constexpr std::string_view kPbes2 = "1.2.840.113549.1.5.13";
constexpr std::string_view kPbkdf2 = "1.2.840.113549.1.5.12";
// Bounds the recursion of MaxPfxIterations, so that deep nesting cannot use up the stack.
constexpr int kMaxGuardDepth = 12;
constexpr size_t kMaxSaltBytesBeforeCount = 64;
// Doubles as a ceiling and a stop signal: once MaxPfxIterations meets a count above it or one it
// cannot read, each level returns this value at once.
constexpr int64_t kCountTooLarge = 2147483647;

struct Prf {
  std::string_view oid;
  const char* digest;
};
constexpr Prf kPrfs[] = {
    {"1.2.840.113549.2.7", "SHA1"},    {"1.2.840.113549.2.8", "SHA224"},
    {"1.2.840.113549.2.9", "SHA256"},  {"1.2.840.113549.2.10", "SHA384"},
    {"1.2.840.113549.2.11", "SHA512"},
};

// key_bytes is also the length PBKDF2 is asked to produce; block_bytes is both the required IV
// length and the largest padding Unpad accepts.
struct Cipher {
  std::string_view oid;
  const char* name;
  int key_bytes;
  int block_bytes;
};
constexpr Cipher kCiphers[] = {
    {"2.16.840.1.101.3.4.1.2", "AES-128-CBC", 16, 16},
    {"2.16.840.1.101.3.4.1.22", "AES-192-CBC", 24, 16},
    {"2.16.840.1.101.3.4.1.42", "AES-256-CBC", 32, 16},
    {"1.2.840.113549.3.7", "DES-EDE3-CBC", 24, 8},
};

[[noreturn]] void Refuse(std::string message, bool password = false) {
  throw InputError("key", std::move(message), password);
}

struct AlgorithmId {
  std::string oid;
  der::Bytes parameters;  // the whole encoded parameters value, empty when absent
};

// An AlgorithmIdentifier: SEQUENCE { OID, parameters ANY OPTIONAL }.
std::optional<AlgorithmId> ReadAlgorithm(der::Bytes& in) {
  auto sequence = der::ReadExpected(in, der::kTagSequence);
  if (!sequence) return std::nullopt;
  der::Bytes body = sequence->content;
  auto oid_value = der::ReadExpected(body, der::kTagOid);
  if (!oid_value) return std::nullopt;
  auto oid = der::OidText(oid_value->content);
  if (!oid) return std::nullopt;
  AlgorithmId algorithm{*oid, body};
  if (!body.empty()) {
    // Reading moves the view forward, so a copy is used to check that the parameters are exactly
    // one value, while the stored ones keep their full encoding.
    der::Bytes rest = body;
    if (!der::Read(rest) || !rest.empty()) return std::nullopt;
  }
  return algorithm;
}

struct Pbkdf2Params {
  der::Bytes salt;
  int64_t iterations = 0;
  // Zero means that the file names no length; DecryptPkcs8 then relies on the cipher's own.
  int64_t key_length = 0;
  std::string prf_oid = "1.2.840.113549.2.7";  // hmacWithSHA1 when none is named
};

std::optional<Pbkdf2Params> ReadPbkdf2Params(der::Bytes in) {
  auto sequence = der::ReadExpected(in, der::kTagSequence);
  if (!sequence || !in.empty()) return std::nullopt;
  der::Bytes body = sequence->content;
  Pbkdf2Params params;
  auto salt = der::ReadExpected(body, der::kTagOctetString);
  // Each read consumes the front of body, so the salt must come off before the count, and a
  // failure skips the reads after it.
  auto count = salt ? der::ReadExpected(body, der::kTagInteger) : std::nullopt;
  auto iterations = count ? der::IntegerValue(*count) : std::nullopt;
  if (!iterations) return std::nullopt;
  params.salt = salt->content;
  params.iterations = *iterations;
  // The length is optional: when the next value is not an INTEGER, body has to be still in place
  // for the hash algorithm read below.
  if (auto length = der::ReadExpected(body, der::kTagInteger)) {
    auto value = der::IntegerValue(*length);
    if (!value) return std::nullopt;
    params.key_length = *value;
  }
  if (!body.empty()) {
    auto prf = ReadAlgorithm(body);
    if (!prf) return std::nullopt;
    params.prf_oid = prf->oid;
  }
  if (!body.empty()) return std::nullopt;
  return params;
}

struct Encrypted {
  AlgorithmId kdf;
  AlgorithmId scheme;
  der::Bytes data;
};

// Steps up to the PBKDF2 choice: the envelope, PBES2, its parameters and the KDF's name.
Encrypted ReadEnvelope(der::Bytes der) {
  auto outer = der::ReadExpected(der, der::kTagSequence);
  std::optional<AlgorithmId> algorithm;
  std::optional<der::Value> data;
  if (outer) {
    der::Bytes body = outer->content;
    algorithm = ReadAlgorithm(body);
    if (algorithm) data = der::ReadExpected(body, der::kTagOctetString);
    // Trailing bytes are turned into a missing value, so that the single check below refuses them
    // too.
    if (!body.empty()) data.reset();
  }
  if (!outer || !algorithm || !data || !der.empty()) {
    Refuse("the encrypted private key cannot be read");
  }
  // The scheme is settled before its parameters are read, because other schemes lay them out
  // differently and the user should get the advice on exporting instead of a parse failure.
  if (algorithm->oid != kPbes2) {
    Refuse(absl::StrFormat(
        "the private key is encrypted with an old scheme (%s) this program does not read: export "
        "it again with AES (openssl pkcs8 -topk8 -v2 aes256), or unencrypted",
        algorithm->oid));
  }
  der::Bytes params = algorithm->parameters;
  auto sequence = der::ReadExpected(params, der::kTagSequence);
  std::optional<AlgorithmId> kdf, scheme;
  if (sequence && params.empty()) {
    der::Bytes body = sequence->content;
    kdf = ReadAlgorithm(body);
    if (kdf) scheme = ReadAlgorithm(body);
    if (!body.empty()) scheme.reset();
  }
  if (!kdf || !scheme) Refuse("the encrypted private key's parameters cannot be read");
  if (kdf->oid != kPbkdf2) {
    Refuse(
        "the private key's passphrase is derived with a scheme this program does not read (only "
        "PBKDF2; not scrypt): export it again with -v2 aes256 or unencrypted");
  }
  return {*kdf, *scheme, data->content};
}

// Removes PKCS#7 padding and checks that a DER value starts the plain text.
bool Unpad(SecretBytes& plain, int block_bytes) {
  if (plain.size() == 0) return false;
  const unsigned pad = plain.data()[plain.size() - 1];
  // With 16-byte blocks, a last byte of 4 means that the last four bytes must all be 4 and are cut
  // off; 0 or 17 is refused.
  if (pad < 1 || pad > static_cast<unsigned>(block_bytes) || pad > plain.size()) return false;
  for (size_t index = plain.size() - pad; index < plain.size(); ++index) {
    if (plain.data()[index] != pad) return false;
  }
  plain.Shrink(plain.size() - pad);
  // Padding alone is weak evidence: after a wrong passphrase the last byte is 1 about once in 256
  // times, which passes. Requiring a readable DER value catches most of those cases.
  der::Bytes rest = plain.view();
  return der::Read(rest).has_value();
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct CipherFree {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};

SecretBytes Decrypt(const Cipher& cipher, const SecretBytes& key, der::Bytes iv, der::Bytes data) {
  std::unique_ptr<EVP_CIPHER, CipherFree> algorithm(
      EVP_CIPHER_fetch(nullptr, cipher.name, nullptr));
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  // The cipher and key are set without the IV, so that a failure of OpenSSL's setup is reported as
  // internal and not blamed on the file.
  if (!algorithm || !ctx ||
      EVP_DecryptInit_ex2(ctx.get(), algorithm.get(), key.data(), nullptr, nullptr) != 1) {
    throw ks::Internal(absl::StrFormat("setting up %s: %s", cipher.name, LastErrorText()));
  }
  // OpenSSL reads the IV through a bare pointer, so its length must be checked first. For AES, 48
  // bytes of data pass and 50 do not.
  if (iv.size() != static_cast<size_t>(cipher.block_bytes) || data.empty() ||
      data.size() % cipher.block_bytes != 0) {
    Refuse("the encrypted private key is damaged");
  }
  // The spare block is there because EVP_DecryptUpdate may need room beyond the input length.
  SecretBytes plain(data.size() + cipher.block_bytes);
  int written = 0;
  int final_written = 0;
  // OpenSSL's own padding check is turned off because Unpad does that work, together with its DER
  // check.
  if (EVP_DecryptInit_ex2(ctx.get(), nullptr, nullptr, iv.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plain.data(), &written, data.data(),
                        static_cast<int>(data.size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &final_written) != 1) {
    Refuse("the passphrase does not open the private key", true);
  }
  plain.Shrink(static_cast<size_t>(written + final_written));
  if (!Unpad(plain, cipher.block_bytes))
    Refuse("the passphrase does not open the private key", true);
  return plain;
}

}  // namespace

SecretBytes DecryptPkcs8(std::span<const unsigned char> der, std::string_view passphrase) {
  ErrorScope errors;
  const Encrypted envelope = ReadEnvelope(der);
  const auto params = ReadPbkdf2Params(envelope.kdf.parameters);
  if (!params) Refuse("the encrypted private key's PBKDF2 parameters cannot be read");
  // The work of PBKDF2 grows with the count, so the limit has to be applied before any derivation
  // starts.
  if (params->iterations < 1 || params->iterations > kMaxDerivationRounds) {
    Refuse(absl::StrFormat(
        "the encrypted private key asks for %d PBKDF2 rounds: from 1 to %d are read",
        params->iterations, kMaxDerivationRounds));
  }
  const Prf* prf = nullptr;
  for (const Prf& known : kPrfs) {
    if (known.oid == params->prf_oid) prf = &known;
  }
  if (prf == nullptr) {
    Refuse(
        absl::StrFormat("the private key's passphrase uses a hash this program does not read (%s)",
                        params->prf_oid));
  }
  const Cipher* cipher = nullptr;
  for (const Cipher& known : kCiphers) {
    if (known.oid == envelope.scheme.oid) cipher = &known;
  }
  if (cipher == nullptr) {
    Refuse(absl::StrFormat(
        "the private key is encrypted with a cipher this program does not read (%s): use AES",
        envelope.scheme.oid));
  }
  // For AES-256 a stated length of 32 passes and 16 is refused.
  if (params->key_length != 0 && params->key_length != cipher->key_bytes) {
    Refuse(absl::StrFormat("the encrypted private key's parameters do not agree (key length %d)",
                           params->key_length));
  }
  // For the ciphers in the table, the algorithm's parameters are nothing but the IV, as one OCTET
  // STRING.
  der::Bytes iv_bytes = envelope.scheme.parameters;
  const auto iv = der::ReadExpected(iv_bytes, der::kTagOctetString);
  if (!iv || !iv_bytes.empty()) Refuse("the encrypted private key's IV cannot be read");

  // Any passphrase derives some key; a wrong one shows up only in Decrypt. The derived key is
  // wiped when this scope ends.
  SecretBytes key(static_cast<size_t>(cipher->key_bytes));
  const EVP_MD* digest = EVP_get_digestbyname(prf->digest);
  if (digest == nullptr ||
      PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), params->salt.data(),
                        static_cast<int>(params->salt.size()), static_cast<int>(params->iterations),
                        digest, cipher->key_bytes, key.data()) != 1) {
    Refuse(absl::StrFormat("the passphrase cannot be used: %s", LastErrorText()));
  }
  return Decrypt(*cipher, key, iv->content, envelope.data);
}

int64_t MaxPfxIterations(std::span<const unsigned char> der, int depth) {
  if (depth > kMaxGuardDepth) return 0;
  int64_t most = 0;
  // An INTEGER counts as rounds only directly after a short OCTET STRING, the salt. Among the
  // siblings INTEGER 3, an 8-byte OCTET STRING and INTEGER 2048, only 2048 is taken.
  bool after_salt = false;
  der::Bytes rest = der;
  while (!rest.empty()) {
    const auto value = der::Read(rest, /*allow_indefinite=*/true);
    // Content that is not DER, such as salt or encrypted bytes, ends this level; the largest count
    // found so far is kept.
    if (!value) break;
    const bool is_salt = value->Is(der::kTagOctetString) && !value->constructed &&
                         value->content.size() <= kMaxSaltBytesBeforeCount;
    if (value->Is(der::kTagInteger) && !value->constructed) {
      if (after_salt) {
        const auto count = der::IntegerValue(*value);
        if (!count || *count > kCountTooLarge) return kCountTooLarge;
        most = std::max(most, *count);
      }
    } else if (value->constructed || value->Is(der::kTagOctetString)) {
      // OCTET STRINGs are entered as well, because PFX wraps further encoded structures inside
      // them.
      const int64_t inner = MaxPfxIterations(value->content, depth + 1);
      if (inner == kCountTooLarge) return kCountTooLarge;
      most = std::max(most, inner);
    }
    // Set last, so that the test above sees the sibling just before and not the current value.
    after_salt = is_salt;
  }
  return most;
}

}  // namespace ks::certs
