/*
 * Turns parsed certificates into display text and validity flags. Describe fills an Info from
 * small readers of one property each, ReadFile feeds it the certificates of one file, and ToJson
 * lays the result out with its times in RFC 3339 form. DnsNames and IpAddresses share one walk
 * over the alternative names and differ only in the entries they accept. A property that cannot be
 * read becomes a fallback, such as an empty string, the Unix epoch or "unknown", instead of an
 * exception. The current time is always a parameter, so equal input gives equal output.
 */
#include "certs/describe.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <cmath>
#include <ctime>

#include "base/time.h"
#include "certs/certs.h"

namespace ks::certs {
namespace {

// One row of the table SignatureOf searches; `weak` is passed on to its caller unchanged.
struct NamedSignature {
  int nid;
  const char* name;
  bool weak;
};
// Signature algorithms by the NID OpenSSL reads them as. RSASSA-PSS is named by its hash below.
constexpr NamedSignature kSignatures[] = {
    {NID_md2WithRSAEncryption, "MD2-RSA", true},
    {NID_md5WithRSAEncryption, "MD5-RSA", true},
    {NID_sha1WithRSAEncryption, "SHA1-RSA", true},
    {NID_sha256WithRSAEncryption, "SHA256-RSA", false},
    {NID_sha384WithRSAEncryption, "SHA384-RSA", false},
    {NID_sha512WithRSAEncryption, "SHA512-RSA", false},
    {NID_dsaWithSHA1, "DSA-SHA1", true},
    {NID_dsa_with_SHA256, "DSA-SHA256", false},
    {NID_ecdsa_with_SHA1, "ECDSA-SHA1", true},
    {NID_ecdsa_with_SHA256, "ECDSA-SHA256", false},
    {NID_ecdsa_with_SHA384, "ECDSA-SHA384", false},
    {NID_ecdsa_with_SHA512, "ECDSA-SHA512", false},
    {NID_ED25519, "Ed25519", false},
};

std::string NameText(const X509_NAME* name) {
  // RFC 2253 order and escaping, but UTF-8 kept as it is rather than escaped byte by byte.
  constexpr unsigned long kFlags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
  const BioPtr out(BIO_new(BIO_s_mem()));
  X509_NAME_print_ex(out.get(), name, 0, kFlags);
  return BioText(out.get());
}

// A missing or unreadable time becomes 1 January 1970, so a certificate with a bad end date shows
// as expired rather than valid.
absl::Time TimeOf(const ASN1_TIME* time) {
  std::tm parts{};
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return absl::UnixEpoch();
  // std::tm counts years from 1900 and months from 0: March 2027 is stored as 127 and 2.
  return absl::FromCivil(absl::CivilSecond(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                           parts.tm_hour, parts.tm_min, parts.tm_sec),
                         absl::UTCTimeZone());
}

// BN_bn2hex writes whole bytes, so a serial of 0xA3F comes out as "0A3F". The sign is set aside
// while leading zeros are cut, giving "A3F", or "-A3F" for a negative serial; a string of zeros
// only is kept as a single "0".
std::string SerialText(X509* cert) {
  BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
  if (number == nullptr) return "0";
  char* hex = BN_bn2hex(number);
  std::string text = hex != nullptr ? hex : "0";
  OPENSSL_free(hex);
  BN_free(number);
  const bool negative = text.starts_with('-');
  std::string digits = text.substr(negative ? 1 : 0);
  const size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  return negative ? "-" + digits : digits;
}

struct GeneralNamesFree {
  void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
};

// `take` returns the text of an entry it wants and nullopt for one to skip. It sees entries owned
// by `names`, so it must copy what it keeps.
template <class Take>
std::vector<std::string> AltNames(X509* cert, Take take) {
  ErrorScope errors;
  // The result is null when the extension is absent, repeated or undecodable; the loop condition
  // turns all three into an empty list.
  std::unique_ptr<GENERAL_NAMES, GeneralNamesFree> names(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
  std::vector<std::string> out;
  for (int index = 0; names && index < sk_GENERAL_NAME_num(names.get()); ++index) {
    if (auto text = take(sk_GENERAL_NAME_value(names.get(), index)))
      out.push_back(std::move(*text));
  }
  return out;
}

}  // namespace

std::string CommonName(const X509_NAME* name) {
  ErrorScope errors;
  // Searching from -1 includes entry 0, so with several common names the first one wins.
  const int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (index < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  // Converts whatever string type the certificate used into UTF-8 in a new buffer, freed below. A
  // negative size means failure, with no buffer to free.
  const int size = ASN1_STRING_to_UTF8(&utf8, data);
  if (size < 0) return {};
  std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(size));
  OPENSSL_free(utf8);
  return text;
}

std::string Fingerprint(X509* cert) {
  // The digest covers the whole encoding, signature included, so a renewed certificate has a new
  // fingerprint even when its key is unchanged.
  const std::string der = CertDer(cert);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(der.data()), der.size(), digest);
  std::string text;
  for (const unsigned char byte : digest) {
    if (!text.empty()) text += ':';
    text += absl::StrFormat("%02X", byte);
  }
  return text;
}

std::vector<std::string> DnsNames(X509* cert) {
  return AltNames(cert, [](GENERAL_NAME* name) -> std::optional<std::string> {
    if (name->type != GEN_DNS) return std::nullopt;
    const ASN1_IA5STRING* text = name->d.dNSName;
    // Built from the stored length, not up to a terminator, so a zero byte inside a name stays
    // visible instead of cutting it short.
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                       static_cast<size_t>(ASN1_STRING_length(text)));
  });
}

std::vector<std::string> IpAddresses(X509* cert) {
  return AltNames(cert, [](GENERAL_NAME* name) -> std::optional<std::string> {
    if (name->type != GEN_IPADD) return std::nullopt;
    const int length = ASN1_STRING_length(name->d.iPAddress);
    // The entry has no family marker, only raw bytes: 4 are IPv4 and 16 are IPv6. Any other length
    // is skipped.
    const int family = length == 4 ? AF_INET : (length == 16 ? AF_INET6 : 0);
    char text[INET6_ADDRSTRLEN] = {};
    if (family == 0 ||
        inet_ntop(family, ASN1_STRING_get0_data(name->d.iPAddress), text, sizeof text) == nullptr) {
      return std::nullopt;
    }
    return std::string(text);
  });
}

std::vector<std::string> Names(X509* cert) {
  std::vector<std::string> names = DnsNames(cert);
  for (std::string& address : IpAddresses(cert)) names.push_back(std::move(address));
  return names;
}

std::string CurveName(EVP_PKEY* key) {
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC) return {};
  char curve[64] = {};
  size_t length = 0;
  ErrorScope errors;
  // OpenSSL reports its own short name here: "prime256v1" becomes "P-256" below, while secp256k1
  // has no NIST name and is returned as it stands.
  if (EVP_PKEY_get_utf8_string_param(key, "group", curve, sizeof curve, &length) != 1) return {};
  const int nid = OBJ_sn2nid(curve);
  const char* nist = nid != NID_undef ? EC_curve_nid2nist(nid) : nullptr;
  return nist != nullptr ? nist : std::string(curve, length);
}

std::string KeyText(EVP_PKEY* key) {
  // Describe passes null when the certificate's public key cannot be decoded.
  if (key == nullptr) return "none";
  switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
      return absl::StrFormat("RSA %d", EVP_PKEY_get_bits(key));
    case EVP_PKEY_EC:
      return "ECDSA " + CurveName(key);
    case EVP_PKEY_ED25519:
      return "Ed25519";
    default: {
      const char* name = EVP_PKEY_get0_type_name(key);
      return name != nullptr ? name : "unknown";
    }
  }
}

int64_t DaysLeft(absl::Time not_after, absl::Time now) {
  // Rounding down rather than toward zero keeps an ended certificate negative: 36 hours left is 1
  // day, and one hour past the end is -1, not 0.
  return static_cast<int64_t>(std::floor(absl::FDivDuration(not_after - now, absl::Hours(24))));
}

SignatureKind SignatureOf(X509* cert) {
  const int nid = X509_get_signature_nid(cert);
  // RSASSA-PSS has one identifier for every hash, with the hash in its parameters. If those cannot
  // be read, or name a hash other than the three below, the result is marked weak.
  if (nid == NID_rsassaPss) {
    int digest_nid = NID_undef;
    ErrorScope errors;
    X509_get_signature_info(cert, &digest_nid, nullptr, nullptr, nullptr);
    switch (digest_nid) {
      case NID_sha256:
        return {"SHA256-RSAPSS", false};
      case NID_sha384:
        return {"SHA384-RSAPSS", false};
      case NID_sha512:
        return {"SHA512-RSAPSS", false};
      default:
        return {"RSASSA-PSS", true};
    }
  }
  for (const NamedSignature& known : kSignatures) {
    if (known.nid == nid) return {known.name, known.weak};
  }
  // Not one the reader knows: named by OpenSSL, or by its identifier, and weak.
  const X509_ALGOR* algorithm = nullptr;
  X509_get0_signature(nullptr, &algorithm, cert);
  const ASN1_OBJECT* object = nullptr;
  if (algorithm != nullptr) X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  char text[128] = {};
  if (object != nullptr) OBJ_obj2txt(text, sizeof text, object, 0);
  return {text[0] != '\0' ? text : "unknown", true};
}

std::string FormatDay(absl::Time time) {
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  // Civil months run from 1 to 12, hence the minus one when indexing the table.
  const absl::CivilMinute minute = absl::ToCivilMinute(time, absl::UTCTimeZone());
  return absl::StrFormat("%d %s %d %02d:%02d UTC", minute.day(), kMonths[minute.month() - 1],
                         minute.year(), minute.hour(), minute.minute());
}

// `leaf` must not be null. Dates are judged for the leaf alone; chain certificates only have their
// end date copied.
Info Describe(X509* leaf, const std::vector<CertPtr>& chain, absl::Time now) {
  ErrorScope errors;  // X509_get0_pubkey queues an error for a key it cannot decode
  Info info;
  info.subject = NameText(X509_get_subject_name(leaf));
  info.common_name = CommonName(X509_get_subject_name(leaf));
  info.names = Names(leaf);
  info.issuer = NameText(X509_get_issuer_name(leaf));
  info.not_before = TimeOf(X509_get0_notBefore(leaf));
  info.not_after = TimeOf(X509_get0_notAfter(leaf));
  info.days_left = DaysLeft(info.not_after, now);
  // Both ends are inclusive: at the exact end time the certificate is not yet expired and has 0
  // days left.
  info.expired = now > info.not_after;
  info.not_yet_valid = now < info.not_before;
  // With 29 days and 23 hours left, days_left is 29 and this is true; with exactly 30 days it is
  // false.
  info.expiring = !info.expired && info.days_left < kExpiringDays;
  info.key = KeyText(X509_get0_pubkey(leaf));
  info.signature = SignatureOf(leaf).name;
  info.sha256 = Fingerprint(leaf);
  info.serial = SerialText(leaf);
  info.self_signed = IsSelfSigned(leaf);
  for (const CertPtr& cert : chain) {
    info.chain.push_back({NameText(X509_get_subject_name(cert.get())),
                          NameText(X509_get_issuer_name(cert.get())),
                          TimeOf(X509_get0_notAfter(cert.get())), Fingerprint(cert.get()),
                          IsSelfSigned(cert.get())});
  }
  return info;
}

Info ReadFile(std::string_view data, absl::Time now) {
  std::vector<CertPtr> certs = ParseCertificates("cert", data);
  if (certs.empty()) throw ks::InvalidArgument("no certificate in the file");
  // The file's first certificate is taken as the leaf without looking for the best candidate, so
  // the order in the file matters. The move leaves an empty pointer in front, which the erase
  // removes before the rest become the chain.
  CertPtr leaf = std::move(certs.front());
  certs.erase(certs.begin());
  return Describe(leaf.get(), certs, now);
}

// The ordered type keeps keys in the order written here, so reordering these lines changes the
// output text.
nlohmann::ordered_json ToJson(const Info& info) {
  nlohmann::ordered_json chain = nlohmann::ordered_json::array();
  for (const ChainInfo& cert : info.chain) {
    chain.push_back({{"subject", cert.subject},
                     {"issuer", cert.issuer},
                     {"not_after", FormatRFC3339(cert.not_after)},
                     {"sha256", cert.sha256},
                     {"root", cert.root}});
  }
  return {{"subject", info.subject},
          {"common_name", info.common_name},
          {"names", info.names},
          {"issuer", info.issuer},
          {"not_before", FormatRFC3339(info.not_before)},
          {"not_after", FormatRFC3339(info.not_after)},
          {"days_left", info.days_left},
          {"expired", info.expired},
          {"not_yet_valid", info.not_yet_valid},
          {"expiring", info.expiring},
          {"key", info.key},
          {"signature", info.signature},
          {"sha256", info.sha256},
          {"serial", info.serial},
          {"self_signed", info.self_signed},
          {"chain", chain}};
}

}  // namespace ks::certs
