/*
 * Makes keys, certificate requests and self-signed test certificates, and writes certificates and
 * keys as PEM. NewCsr and SelfSigned both send their names through Split, which validates them and
 * picks the common name, and both use AltNamesExtension and DigestFor. Signing comes last in each,
 * because the signature covers everything set before it. Input the caller can correct is refused
 * with ks::InvalidArgument, while steps that fail inside OpenSSL go through LibraryFailure and
 * become ks::Internal.
 */
#include "certs/generate.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <algorithm>

#include "base/text.h"
#include "certs/names.h"

namespace ks::certs {
namespace {

constexpr size_t kMaxSubjectPartChars = 64;
constexpr size_t kSerialBytes = 16;  // 128 bits with the top one cleared: below 2^127
constexpr std::string_view kSelfSignedUnit = "Self-signed for testing";

struct ExtensionFree {
  void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct GeneralNamesFree {
  void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
};
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, ExtensionFree>;

// Reads the error text when called, so call it straight after the failing step, before other
// OpenSSL calls.
[[noreturn]] void LibraryFailure(std::string_view step) {
  throw ks::Internal(absl::StrFormat("%s: %s", step, LastErrorText()));
}

struct SplitNames {
  std::vector<std::string> dns;
  std::vector<std::string> ips;
  std::string common_name;
};

// One rejected name refuses the whole list, and the limit on the count applies after cleaning.
// Order is kept within each group. An IP address followed by intranet.example gives one entry in
// each list and the common name intranet.example, since a DNS name is preferred wherever it
// stands.
SplitNames Split(const std::vector<std::string>& texts) {
  const CleanedNames cleaned = CleanNames(texts);
  if (!cleaned.rejected.empty()) {
    throw ks::InvalidArgument(
        absl::StrFormat("not host names: %s", absl::StrJoin(cleaned.rejected, ", ")));
  }
  if (cleaned.cleaned.empty()) {
    throw ks::InvalidArgument(
        "give at least one name people use to reach this server (a host name or an IP address)");
  }
  if (cleaned.cleaned.size() > kMaxNames) throw ks::InvalidArgument("at most 100 names");
  SplitNames split;
  for (const std::string& name : cleaned.cleaned)
    (IsIpAddress(name) ? split.ips : split.dns).push_back(name);
  // With no DNS names, `ips` cannot be empty, because an empty list was refused above.
  split.common_name = !split.dns.empty() ? split.dns.front() : split.ips.front();
  return split;
}

std::string Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // For "  a b " the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters remain.
  return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes C3 A9 count
// as one character and the length limit does not penalise non-Latin text.
size_t CodePoints(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

void AddEntry(X509_NAME* name, int nid, std::string_view value) {
  // Position -1 appends and set 0 starts a new component, so the order of calls is the order of
  // the name.
  if (X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>(value.data()),
                                 static_cast<int>(value.size()), -1, 0) != 1) {
    LibraryFailure("setting the subject name");
  }
}

struct NameFree {
  void operator()(X509_NAME* name) const { X509_NAME_free(name); }
};
using NamePtr = std::unique_ptr<X509_NAME, NameFree>;

// The subject name: country, province, locality, organisation, unit, then the common name.
NamePtr SubjectName(const std::string& common_name, const Subject& subject) {
  std::string country = Trim(subject.country);
  // Only ASCII letters are raised, whatever the locale: "gb" becomes "GB", and other bytes pass
  // through to be refused by the check below.
  std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  });
  if (!country.empty() &&
      (country.size() != 2 ||
       !std::all_of(country.begin(), country.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))) {
    throw ks::InvalidArgument("the country is two letters, such as IN or GB");
  }
  for (const std::string* part :
       {&subject.organisation, &subject.unit, &subject.locality, &subject.province}) {
    // Checks the text before trimming, so surrounding spaces count and a trailing line break is
    // refused. The explicit length 3 puts the zero byte in the search set; without it the literal
    // would end there.
    if (CodePoints(*part) > kMaxSubjectPartChars ||
        part->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      throw ks::InvalidArgument("each part of the name is at most 64 characters on one line");
    }
  }
  NamePtr name(X509_NAME_new());
  const std::pair<int, std::string> parts[] = {
      {NID_countryName, country},
      {NID_stateOrProvinceName, Trim(subject.province)},
      {NID_localityName, Trim(subject.locality)},
      {NID_organizationName, Trim(subject.organisation)},
      {NID_organizationalUnitName, Trim(subject.unit)},
  };
  for (const auto& [nid, value] : parts) {
    // Blank parts are left out entirely, not written as empty components.
    if (!value.empty()) AddEntry(name.get(), nid, value);
  }
  AddEntry(name.get(), NID_commonName, common_name);
  return name;
}

ExtensionPtr AltNamesExtension(const SplitNames& split) {
  std::unique_ptr<GENERAL_NAMES, GeneralNamesFree> names(sk_GENERAL_NAME_new_null());
  for (const std::string& dns : split.dns) {
    ASN1_IA5STRING* text = ASN1_IA5STRING_new();
    GENERAL_NAME* name = GENERAL_NAME_new();
    ASN1_STRING_set(text, dns.data(), static_cast<int>(dns.size()));
    // Ownership moves inward at each step: the name takes the string, the stack takes the name,
    // and `names` frees everything at the end. The extension holds its own encoding, so it does
    // not depend on the stack.
    GENERAL_NAME_set0_value(name, GEN_DNS, text);
    sk_GENERAL_NAME_push(names.get(), name);
  }
  for (const std::string& ip : split.ips) {
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(ip.c_str());
    if (address == nullptr) LibraryFailure("encoding an IP address");
    GENERAL_NAME* name = GENERAL_NAME_new();
    GENERAL_NAME_set0_value(name, GEN_IPADD, address);
    sk_GENERAL_NAME_push(names.get(), name);
  }
  ExtensionPtr extension(X509V3_EXT_i2d(NID_subject_alt_name, 0, names.get()));
  if (!extension) LibraryFailure("encoding the subject alternative names");
  return extension;
}

// The digest to sign with: SHA-384 for P-384, SHA-512 for P-521, none for Ed25519, else SHA-256.
const EVP_MD* DigestFor(EVP_PKEY* key) {
  // Ed25519 hashes as part of its own algorithm, and OpenSSL refuses to sign with it when a digest
  // is given.
  if (EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519) return nullptr;
  if (EVP_PKEY_get_base_id(key) == EVP_PKEY_EC) {
    // P-521 has 521 bits and takes SHA-512, P-384 fails the first test and passes the second, and
    // P-256 and smaller curves fall through to SHA-256.
    const int bits = EVP_PKEY_get_bits(key);
    if (bits > 384) return EVP_sha512();
    if (bits > 256) return EVP_sha384();
  }
  return EVP_sha256();
}

std::string RequestPem(X509_REQ* req) {
  const BioPtr out(BIO_new(BIO_s_mem()));
  if (PEM_write_bio_X509_REQ(out.get(), req) != 1) LibraryFailure("writing the request");
  return BioText(out.get());
}

void AddConfExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
  ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, ctx, nid, value));
  // X509_add_ext stores a copy, so `extension` still frees its own object.
  if (!extension || X509_add_ext(cert, extension.get(), -1) != 1)
    LibraryFailure("adding an extension");
}

void SetRandomSerial(X509* cert) {
  unsigned char bytes[kSerialBytes];
  if (RAND_bytes(bytes, sizeof bytes) != 1) LibraryFailure("drawing a serial number");
  // Clearing the top bit keeps the encoded integer positive without an extra leading zero byte, so
  // the serial takes at most 16 bytes.
  bytes[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
  // Writes into the integer the certificate already owns. The outcome is kept in `set` so that
  // `number` is freed before any throw.
  const bool set =
      number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
  BN_free(number);
  if (!set) LibraryFailure("setting the serial number");
}

}  // namespace

// An empty kind means ecdsa-p256. The result is never null: an unknown kind or a failed generation
// throws.
KeyPtr NewKey(std::string_view kind) {
  ErrorScope errors;
  EVP_PKEY* key = nullptr;
  if (kind.empty() || kind == "ecdsa-p256") {
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  } else if (kind == "ecdsa-p384") {
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-384");
  } else if (kind == "rsa-2048" || kind == "rsa-3072" || kind == "rsa-4096") {
    // Must be size_t: EVP_PKEY_Q_keygen is variadic and reads that type for RSA, so passing an int
    // would be undefined behaviour.
    const size_t bits = kind == "rsa-2048" ? 2048 : (kind == "rsa-3072" ? 3072 : 4096);
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", bits);
  } else {
    throw ks::InvalidArgument(absl::StrFormat(
        "unknown key kind %s: one of %s", ks::Quote(kind),
        absl::StrJoin(kKeyKinds.begin(), kKeyKinds.end(), ", ",
                      [](std::string* out, std::string_view kind) { out->append(kind); })));
  }
  if (key == nullptr) LibraryFailure("making the key");
  return KeyPtr(key);
}

std::string NewCsr(EVP_PKEY* key, const std::vector<std::string>& names, const Subject& subject) {
  ErrorScope errors;
  const SplitNames split = Split(names);
  const NamePtr name = SubjectName(split.common_name, subject);
  CsrPtr req(X509_REQ_new());
  STACK_OF(X509_EXTENSION)* extensions = sk_X509_EXTENSION_new_null();
  // release() hands the extension to the stack, which frees it below.
  sk_X509_EXTENSION_push(extensions, AltNamesExtension(split).release());
  // Version 0 is how PKCS#10 encodes its version 1. The chain stops at the first failure, and
  // `req` is tested before it is used.
  const bool built = req && X509_REQ_set_version(req.get(), 0) == 1 &&
                     X509_REQ_set_subject_name(req.get(), name.get()) == 1 &&
                     X509_REQ_set_pubkey(req.get(), key) == 1 &&
                     X509_REQ_add_extensions(req.get(), extensions) == 1;
  // The request has its own encoded copy by now, so the stack is freed whether or not building
  // succeeded.
  sk_X509_EXTENSION_pop_free(extensions, X509_EXTENSION_free);
  if (!built) LibraryFailure("building the request");
  // Returns the signature's length on success, hence the test for zero or less.
  if (X509_REQ_sign(req.get(), key, DigestFor(key)) <= 0) LibraryFailure("signing the request");
  return RequestPem(req.get());
}

// Looks only at the first PEM block, whose type must match exactly; any blocks after it are
// ignored.
CsrPtr ParseCsr(std::string_view data) {
  ErrorScope errors;
  const std::vector<PemBlock> blocks = PemBlocks(data);
  if (blocks.empty() || blocks.front().type != "CERTIFICATE REQUEST") {
    throw ks::InvalidArgument("not a certificate request");
  }
  // d2i_X509_REQ moves the pointer it is given past what it read, so it gets a separate cursor.
  const unsigned char* cursor = blocks.front().der.data();
  CsrPtr req(d2i_X509_REQ(nullptr, &cursor, static_cast<long>(blocks.front().der.size())));
  if (!req) throw ks::InvalidArgument(LastErrorText());
  return req;
}

Bundle SelfSigned(const std::vector<std::string>& names, int days, absl::Time now) {
  ErrorScope errors;
  if (days < 1 || days > kMaxSelfSignedDays) {
    throw ks::InvalidArgument("a self-signed certificate is made for 1 to 825 days");
  }
  const SplitNames split = Split(names);
  KeyPtr key = NewKey("ecdsa-p256");
  CertPtr cert(X509_new());
  // The same name serves as subject and issuer, one of the two things IsSelfSigned tests; signing
  // with the certificate's own key provides the other.
  NamePtr name(X509_NAME_new());
  AddEntry(name.get(), NID_organizationalUnitName, kSelfSignedUnit);
  AddEntry(name.get(), NID_commonName, split.common_name);
  // Extensions require version 3. Validity starts a minute before `now`, so a client whose clock
  // runs slightly behind does not see a certificate from the future, and ends `days` times 24
  // hours after `now`.
  if (X509_set_version(cert.get(), X509_VERSION_3) != 1 ||
      X509_set_subject_name(cert.get(), name.get()) != 1 ||
      X509_set_issuer_name(cert.get(), name.get()) != 1 ||
      X509_set_pubkey(cert.get(), key.get()) != 1 ||
      ASN1_TIME_set(X509_getm_notBefore(cert.get()), absl::ToTimeT(now - absl::Minutes(1))) ==
          nullptr ||
      ASN1_TIME_set(X509_getm_notAfter(cert.get()), absl::ToTimeT(now + absl::Hours(24) * days)) ==
          nullptr) {
    LibraryFailure("filling the certificate");
  }
  SetRandomSerial(cert.get());
  X509V3_CTX ctx;
  // The certificate is both issuer and subject in this context, and there is no configuration
  // database, so extension values must be complete in themselves.
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  // Digital signature is the only usage needed because the key made above is always ECDSA, which
  // signs the handshake and never decrypts a key.
  AddConfExtension(cert.get(), &ctx, NID_key_usage, "critical,digitalSignature");
  AddConfExtension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth");
  AddConfExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
  if (X509_add_ext(cert.get(), AltNamesExtension(split).get(), -1) != 1)
    LibraryFailure("adding the names");
  if (X509_sign(cert.get(), key.get(), DigestFor(key.get())) <= 0)
    LibraryFailure("signing the certificate");
  // The certificate is encoded and parsed again, so the bundle holds one decoded from its final
  // bytes, like a certificate read from a file, and an encoding that does not parse fails here.
  const std::string der = CertDer(cert.get());
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
  CertPtr read(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  if (!read) LibraryFailure("reading the certificate back");
  return Bundle{std::move(read), {}, std::move(key)};
}

// Writes the leaf first and then the chain in its order, as TLS servers expect. The leaf is
// written even when self-signed; only the chain is filtered.
std::string CertPem(const Bundle& bundle) {
  ErrorScope errors;
  const BioPtr out(BIO_new(BIO_s_mem()));
  if (PEM_write_bio_X509(out.get(), bundle.leaf.get()) != 1)
    LibraryFailure("writing the certificate");
  for (const CertPtr& cert : bundle.chain) {
    // A root is of no use in the served chain, since a client trusts only a copy it already has.
    if (IsSelfSigned(cert.get())) continue;
    if (PEM_write_bio_X509(out.get(), cert.get()) != 1) LibraryFailure("writing the certificate");
  }
  return BioText(out.get());
}

// No cipher or passphrase is given, so the text is an unencrypted PKCS#8 key and the caller must
// keep it secret. A null key, which a Bundle may hold, throws ks::Internal.
std::string KeyPem(EVP_PKEY* key) {
  ErrorScope errors;
  const BioPtr out(BIO_new(BIO_s_mem()));
  if (key == nullptr ||
      PEM_write_bio_PKCS8PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    LibraryFailure("writing the key");
  }
  return BioText(out.get());
}

nlohmann::ordered_json ToJson(const Subject& subject) {
  // Starts as an empty object so that a subject with every part blank gives {} rather than null.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  const std::pair<const char*, const std::string*> parts[] = {
      {"organisation", &subject.organisation},
      {"unit", &subject.unit},
      {"locality", &subject.locality},
      {"province", &subject.province},
      {"country", &subject.country}};
  for (const auto& [key, value] : parts) {
    if (!value->empty()) out[key] = *value;
  }
  return out;
}

}  // namespace ks::certs
