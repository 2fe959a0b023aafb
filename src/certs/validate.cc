/*
 * Judges a certificate bundle by running a fixed series of checks that all append to one Report. A
 * finding does not stop the later checks, so a single pass can collect several errors and
 * warnings. Validate settles the time once, has the leaf described, and hands that description to
 * the helpers, which turn it and OpenSSL's view of the certificate into findings. The trial load
 * into a TLS context comes last, and only for a key that matches the leaf. Report::Ok depends on
 * the errors alone; ToJson renders the finished report.
 */
#include "certs/validate.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/clock.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "base/time.h"
#include "certs/generate.h"
#include "certs/names.h"

namespace ks::certs {
namespace {

// Both limits are inclusive: RSA with 2048 bits passes and 2047 fails; P-256 passes, while a
// 224-bit curve is refused.
constexpr int kMinRsaBits = 2048;
constexpr int kMinCurveBits = 256;

struct SslCtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};

// Steps 1 and 2: the key against the leaf, then the validity period.
void CheckKeyAndDates(const Bundle& bundle, const Info& info, absl::Time now, Report& report) {
  // No key and a wrong key exclude each other, so SameKey is never asked about a null key. The
  // dates are checked in either case.
  if (!bundle.key) {
    report.errors.push_back({"no_key",
                             "No private key was given for this certificate (and no request made "
                             "here is waiting for it)."});
  } else if (!SameKey(bundle.leaf.get(), bundle.key.get())) {
    report.errors.push_back(
        {"key_mismatch",
         "The private key does not belong to this certificate (their public keys differ). "
         "Choose the key the certificate request was made with."});
  }
  // At most one date finding results. Both ends of the period count as valid: a `now` equal to
  // not_after is not yet expired.
  if (now > info.not_after) {
    report.errors.push_back(
        {"expired", absl::StrFormat("The certificate ended on %s.", FormatDay(info.not_after))});
  } else if (now < info.not_before) {
    report.errors.push_back(
        {"not_yet_valid",
         absl::StrFormat("The certificate is valid only from %s (is this server's clock right?).",
                         FormatDay(info.not_before))});
  } else if (info.days_left < kExpiringDays) {
    report.warnings.push_back(
        {"expires_soon",
         absl::StrFormat("The certificate ends in %d day(s), on %s: plan its renewal.",
                         info.days_left, FormatDay(info.not_after))});
  }
}

// Step 3: the leaf's key kind and strength.
void CheckKeyStrength(X509* leaf, Report& report) {
  EVP_PKEY* key = X509_get0_pubkey(leaf);
  // A public key OpenSSL cannot decode is null; it counts as EVP_PKEY_NONE and lands in the last
  // branch as an error.
  const int type = key != nullptr ? EVP_PKEY_get_base_id(key) : EVP_PKEY_NONE;
  if (type == EVP_PKEY_ED25519) {
    report.warnings.push_back(
        {"ed25519",
         "The certificate's key is Ed25519, which most browsers do not accept for HTTPS yet: "
         "an ECDSA P-256 or RSA key is safer."});
  } else if (type == EVP_PKEY_EC) {
    if (EVP_PKEY_get_bits(key) < kMinCurveBits) {
      report.errors.push_back(
          {"weak_key",
           absl::StrFormat("The certificate's ECDSA key is on %s: P-256 or stronger is needed.",
                           CurveName(key))});
    }
  } else if (type == EVP_PKEY_RSA) {
    if (EVP_PKEY_get_bits(key) < kMinRsaBits) {
      report.errors.push_back(
          {"weak_key",
           absl::StrFormat("The certificate's RSA key has %d bits: at least %d are needed.",
                           EVP_PKEY_get_bits(key), kMinRsaBits)});
    }
  } else {
    report.errors.push_back(
        {"weak_key",
         absl::StrFormat("The certificate's key is of a kind this program cannot use (%s).",
                         KeyText(key))});
  }
}

// Step 4: weak signatures on the leaf and on every chain certificate that is not a root.
void CheckSignatures(const Bundle& bundle, Report& report) {
  // `who` is the start of the sentence, so the same check serves the leaf and each chain
  // certificate.
  auto check = [&](X509* cert, const std::string& who) {
    const SignatureKind signature = SignatureOf(cert);
    if (!signature.weak) return;
    report.errors.push_back(
        {"weak_signature",
         absl::StrFormat("%s is signed with %s, which is no longer safe (SHA-1 and MD5 signatures "
                         "can be forged): ask for a SHA-256 one.",
                         who, signature.name)});
  };
  check(bundle.leaf.get(), "The certificate");
  for (const CertPtr& cert : bundle.chain) {
    // A root is trusted because it is in the trust store, not for its own signature, so a weak one
    // there does no harm. The leaf gets no such exemption, even when self-signed.
    if (!IsSelfSigned(cert.get())) {
      check(cert.get(), "The chain certificate " + CommonName(X509_get_subject_name(cert.get())));
    }
  }
}

// Steps 5 and 6: usages and the CA flag.
void CheckUsage(X509* leaf, bool self_signed, Report& report) {
  const uint32_t flags = X509_get_extension_flags(leaf);
  // A certificate without the extended key usage extension is not restricted to any purpose, so
  // there is nothing to check.
  if ((flags & EXFLAG_XKUSAGE) != 0) {
    const uint32_t usages = X509_get_extended_key_usage(leaf);
    constexpr uint32_t kRecognised = XKU_SSL_SERVER | XKU_SSL_CLIENT | XKU_SMIME | XKU_CODE_SIGN |
                                     XKU_OCSP_SIGN | XKU_TIMESTAMP | XKU_DVCS | XKU_ANYEKU;
    // Client authentication alone is an error; client plus server passes, and so does the
    // any-usage bit. When the extension lists only usages OpenSSL has no bit for, the mask gives 0
    // and no error is raised.
    if ((usages & kRecognised) != 0 && (usages & (XKU_SSL_SERVER | XKU_ANYEKU)) == 0) {
      report.errors.push_back({"not_for_servers",
                               "The certificate is not for web servers (its extended key usage has "
                               "no TLS Web Server Authentication)."});
    }
  }
  // Self-signed server certificates often carry the CA flag themselves, so the warning is kept for
  // those with a separate issuer.
  if (IsCa(leaf) && !self_signed) {
    report.warnings.push_back({"is_ca",
                               "The certificate is a CA certificate: is it the server's own "
                               "certificate, or its issuer's?"});
  }
}

// Steps 8 to 10: the names the certificate covers against the names people use.
void CheckNames(X509* leaf, const std::vector<std::string>& texts, const Info& info,
                Report& report) {
  if (info.names.empty()) {
    report.warnings.push_back(
        {"no_names",
         "The certificate names no host (no Subject Alternative Names): browsers ignore its "
         "common name and will refuse it."});
  }
  // Only the cleaned names are compared and reported back; rejected texts appear in a warning and
  // do not block an installation.
  const CleanedNames cleaned = CleanNames(texts);
  report.names = cleaned.cleaned;
  if (!cleaned.rejected.empty()) {
    report.warnings.push_back(
        {"names_unreadable",
         absl::StrFormat("Not host names, ignored: %s.", absl::StrJoin(cleaned.rejected, ", "))});
  }
  std::vector<std::string> uncovered;
  for (const std::string& name : cleaned.cleaned) {
    if (!CoversName(leaf, name)) uncovered.push_back(name);
  }
  // One warning lists every uncovered name. A certificate without names gets this one as well as
  // no_names, with "none" as what it is for.
  if (!uncovered.empty()) {
    report.warnings.push_back(
        {"name_mismatch",
         absl::StrFormat("The certificate does not cover %s, which people use to reach this server "
                         "(it is for: %s). "
                         "Browsers will warn there.",
                         absl::StrJoin(uncovered, ", "),
                         info.names.empty() ? "none" : absl::StrJoin(info.names, ", "))});
  }
}

// The text of the loader's error when the pair cannot be loaded as a TLS server certificate.
std::optional<std::string> LoadFailure(const Bundle& bundle) {
  // Rehearses what a TLS server does at start: the bundle is written as PEM, read back and loaded
  // into a fresh context. This also brings in OpenSSL's own security level, which can refuse
  // material the earlier checks let through.
  ErrorScope errors;
  std::string cert_pem;
  std::string key_pem;
  // A failure to write the PEM becomes a finding like any other, so that it does not escape from
  // Validate.
  try {
    cert_pem = CertPem(bundle);
    key_pem = KeyPem(bundle.key.get());
  } catch (const ks::Internal& e) {
    return std::string(e.what());
  }
  std::unique_ptr<SSL_CTX, SslCtxFree> ctx(SSL_CTX_new(TLS_server_method()));
  if (!ctx) return LastErrorText();
  const BioPtr certs = ReadBio(cert_pem);
  // The first certificate in the PEM text is taken as the leaf, and those after it as the chain,
  // so CertPem must keep that order.
  CertPtr leaf(PEM_read_bio_X509(certs.get(), nullptr, nullptr, nullptr));
  if (!leaf || SSL_CTX_use_certificate(ctx.get(), leaf.get()) != 1) return LastErrorText();
  while (X509* extra = PEM_read_bio_X509(certs.get(), nullptr, nullptr, nullptr)) {
    // On success the context owns `extra`; only on failure must it be freed here.
    // SSL_CTX_use_certificate and SSL_CTX_use_PrivateKey take their own references instead, so
    // `leaf` and `key` stay with their smart pointers.
    if (SSL_CTX_add0_chain_cert(ctx.get(), extra) != 1) {
      X509_free(extra);
      return LastErrorText();
    }
  }
  const BioPtr key_bio = ReadBio(key_pem);
  KeyPtr key(PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
  // SSL_CTX_check_private_key compares the key with the certificate already in the context, so the
  // certificate has to be loaded first.
  if (!key || SSL_CTX_use_PrivateKey(ctx.get(), key.get()) != 1 ||
      SSL_CTX_check_private_key(ctx.get()) != 1) {
    return LastErrorText();
  }
  return std::nullopt;
}

}  // namespace

std::string Report::ErrorText() const {
  std::vector<std::string> messages;
  for (const Problem& problem : errors) messages.push_back(problem.message);
  return absl::StrJoin(messages, " ");
}

bool CoversName(X509* cert, const std::string& name) {
  ErrorScope errors;
  // Addresses need their own call, since X509_check_host matches only DNS names. Both calls return
  // 1 for a match, 0 for none and a negative number on error; comparing with 1 makes an error
  // count as not covered.
  if (IsIpAddress(name)) return X509_check_ip_asc(cert, name.c_str(), 0) == 1;
  // The first flag stops the fallback to the common name, the second refuses patterns such as
  // "www*.example". "*.corp.example" covers "a.corp.example" but not "a.b.corp.example".
  constexpr unsigned kFlags =
      X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS;
  return X509_check_host(cert, name.data(), name.size(), kFlags, nullptr) == 1;
}

Report Validate(const Bundle& bundle, const std::vector<std::string>& names, absl::Time now,
                const std::optional<std::vector<CertPtr>>& roots) {
  ErrorScope errors;  // nothing found here belongs on the caller's error queue
  // The placeholder is replaced before any check runs, so that description, dates and chain are
  // all judged at the same instant.
  if (now == absl::InfinitePast()) now = absl::Now();
  Report report;
  X509* leaf = bundle.leaf.get();
  report.certificate = Describe(leaf, bundle.chain, now);
  // An alias into `report`: the helpers below may add findings and names but must leave
  // report.certificate alone while they read it.
  const Info& info = report.certificate;
  CheckKeyAndDates(bundle, info, now, report);
  CheckKeyStrength(leaf, report);
  CheckSignatures(bundle, report);
  CheckUsage(leaf, info.self_signed, report);
  // The chain findings go between usages and names, which keeps the warnings in the order of the
  // numbered steps.
  for (Problem& problem : CheckChain(bundle, now, roots))
    report.warnings.push_back(std::move(problem));
  CheckNames(leaf, names, info, report);
  // A missing or foreign key is already reported above; a trial load would only repeat it in
  // OpenSSL's words.
  if (bundle.key && SameKey(leaf, bundle.key.get())) {
    if (const auto failure = LoadFailure(bundle)) {
      report.errors.push_back(
          {"unusable",
           absl::StrFormat("The certificate and key cannot be used together: %s.", *failure)});
    }
  }
  return report;
}

nlohmann::ordered_json ToJson(const Report& report) {
  auto problems = [](const std::vector<Problem>& list) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Problem& problem : list)
      out.push_back({{"code", problem.code}, {"message", problem.message}});
    return out;
  };
  return {{"certificate", ToJson(report.certificate)},
          {"errors", problems(report.errors)},
          {"warnings", problems(report.warnings)},
          {"names", report.names}};
}

}  // namespace ks::certs
