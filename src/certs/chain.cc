// CheckChain: path validation of the leaf against trusted roots, then against the roots given.
#include <absl/strings/str_format.h>
#include <openssl/x509_vfy.h>

#include "base/text.h"
#include "certs/validate.h"

namespace ks::certs {
namespace {

struct StoreFree {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct StoreCtxFree {
  void operator()(X509_STORE_CTX* ctx) const { X509_STORE_CTX_free(ctx); }
};
struct CertStackFree {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using StorePtr = std::unique_ptr<X509_STORE, StoreFree>;
using CertStack = std::unique_ptr<STACK_OF(X509), CertStackFree>;

// The operating system's roots, loaded once; an empty store when they cannot be had.
X509_STORE* SystemRoots() {
  // Initialised by the first caller; racing threads wait for it. The store is never freed, so
  // callers get a borrowed pointer that stays good until the process ends, and null only when the
  // store could not be allocated.
  static X509_STORE* const store = [] {
    ErrorScope errors;
    X509_STORE* made = X509_STORE_new();
    if (made != nullptr) X509_STORE_set_default_paths(made);
    return made;
  }();
  return store;
}

// The store takes its own reference to each certificate, so it may outlive the vector it was built
// from.
StorePtr StoreOf(const std::vector<CertPtr>& certs) {
  StorePtr store(X509_STORE_new());
  for (const CertPtr& cert : certs) X509_STORE_add_cert(store.get(), cert.get());
  return store;
}

// Self-signed certificates are left out: they can only be trust anchors, never a step between leaf
// and root. The stack owns one reference per entry, which is why ShareCert's result is released
// into it and CertStackFree frees the entries too.
CertStack Intermediates(const std::vector<CertPtr>& chain) {
  CertStack stack(sk_X509_new_null());
  for (const CertPtr& cert : chain) {
    if (!IsSelfSigned(cert.get())) sk_X509_push(stack.get(), ShareCert(cert.get()).release());
  }
  return stack;
}

// `top` is set only when `ok` is true; `error` holds an X509_V_ code.
struct Verification {
  bool ok = false;
  int error = X509_V_OK;
  CertPtr top;  // the last certificate of the path found
};

Verification Verify(X509* leaf, STACK_OF(X509) * intermediates, X509_STORE* trusted, absl::Time now,
                    unsigned long flags) {
  ErrorScope errors;
  Verification result;
  std::unique_ptr<X509_STORE_CTX, StoreCtxFree> ctx(X509_STORE_CTX_new());
  // A setup failure is reported as X509_V_ERR_UNSPECIFIED, which InvalidInItself does not list, so
  // CheckChain treats it like a path that was not found.
  if (!ctx || trusted == nullptr ||
      X509_STORE_CTX_init(ctx.get(), trusted, leaf, intermediates) != 1) {
    result.error = X509_V_ERR_UNSPECIFIED;
    return result;
  }
  // Validity dates are judged at the caller's `now`, not at the system clock.
  X509_STORE_CTX_set_time(ctx.get(), 0, absl::ToTimeT(now));
  if (flags != 0) X509_STORE_CTX_set_flags(ctx.get(), flags);
  result.ok = X509_verify_cert(ctx.get()) == 1;
  result.error = X509_STORE_CTX_get_error(ctx.get());
  // The path belongs to `ctx`, which is freed on return, so the top certificate needs a reference
  // of its own. For a path of leaf, intermediate and root the count is 3 and the top is index 2.
  STACK_OF(X509)* path = X509_STORE_CTX_get0_chain(ctx.get());
  if (result.ok && path != nullptr && sk_X509_num(path) > 0) {
    result.top = ShareCert(sk_X509_value(path, sk_X509_num(path) - 1));
  }
  return result;
}

// Failures of a certificate on the path in itself, rather than of finding the path.
bool InvalidInItself(int error) {
  switch (error) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
    case X509_V_ERR_PERMITTED_VIOLATION:
    case X509_V_ERR_EXCLUDED_VIOLATION:
    case X509_V_ERR_SUBTREE_MINMAX:
    case X509_V_ERR_UNSUPPORTED_CONSTRAINT_TYPE:
    case X509_V_ERR_UNSUPPORTED_NAME_SYNTAX:
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
    case X509_V_ERR_INVALID_EXTENSION:
    case X509_V_ERR_INVALID_NON_CA:
      return true;
    // Search failures, such as an issuer that was not found, land here and let CheckChain try
    // again with a partial path.
    default:
      return false;
  }
}

std::string IssuerName(X509* cert) { return CommonName(X509_get_issuer_name(cert)); }

Problem ChainIncomplete(const std::string& issuer) {
  return {
      "chain_incomplete",
      absl::StrFormat(
          "The chain does not reach a root this server trusts: the certificate of %s is missing "
          "(add "
          "the intermediate certificates the CA sent, in the chain file) \u2014 or it is a private "
          "CA's, trusted only where its root is installed.",
          ks::Quote(issuer))};
}

}  // namespace

// Returns no problem when the leaf reaches a trusted root, otherwise exactly one. The stages run
// from the most to the least demanding, and each later one only decides which explanation fits.
std::vector<Problem> CheckChain(const Bundle& bundle, absl::Time now,
                                const std::optional<std::vector<CertPtr>>& roots) {
  X509* leaf = bundle.leaf.get();
  // Comes before any trust lookup, so a self-signed leaf is reported even when it is itself among
  // the roots.
  if (IsSelfSigned(leaf)) {
    return {{"self_signed",
             "The certificate is self-signed: browsers warn about it until it is trusted on each "
             "computer. Fine for "
             "testing, not for production."}};
  }
  // Declared outside the branch because `trusted` only borrows the store and is used after it.
  StorePtr given_trust;
  X509_STORE* trusted = nullptr;
  if (roots) {
    given_trust = StoreOf(*roots);
    trusted = given_trust.get();
  } else {
    trusted = SystemRoots();
  }
  StorePtr empty(X509_STORE_new());
  if (trusted == nullptr) trusted = empty.get();
  const CertStack intermediates = Intermediates(bundle.chain);
  if (Verify(leaf, intermediates.get(), trusted, now, 0).ok) return {};
  if (bundle.chain.empty()) return {ChainIncomplete(IssuerName(leaf))};

  // Against the chain's own certificates as anchors: a full path to a self-signed root first,
  // else the longest partial one.
  const StorePtr given = StoreOf(bundle.chain);
  Verification second = Verify(leaf, intermediates.get(), given.get(), now, 0);
  // A failure such as expiry keeps its own message; only a failure to find the path is worth a
  // second try with looser rules.
  if (!second.ok && !InvalidInItself(second.error)) {
    // With this flag any certificate in the store may end the path, not just a self-signed one.
    second = Verify(leaf, intermediates.get(), given.get(), now, X509_V_FLAG_PARTIAL_CHAIN);
  }
  if (!second.ok) {
    // Tested again because the partial pass may have replaced the error with one of this kind.
    if (InvalidInItself(second.error)) {
      return {{"chain_invalid", absl::StrFormat("The chain does not check: %s.",
                                                X509_verify_cert_error_string(second.error))}};
    }
    return {
        {"chain_unrelated",
         absl::StrFormat(
             "The chain certificates given are not the ones this certificate was issued by (it was "
             "issued by %s): browsers may refuse it. Give the intermediates the CA sent with it.",
             ks::Quote(IssuerName(leaf)))}};
  }
  if (second.top && IsSelfSigned(second.top.get())) {
    return {
        {"private_root",
         absl::StrFormat(
             "The chain ends at %s, a root this server's system does not trust: browsers trust the "
             "certificate only where that root is installed. Usual for a private (company) CA.",
             CommonName(X509_get_subject_name(second.top.get())))}};
  }
  // The path stopped below a root, so the missing certificate is the issuer of its top. If the
  // leaf was issued by A, A by R, and only A was given, the top is A and the message names R.
  return {ChainIncomplete(second.top ? IssuerName(second.top.get()) : IssuerName(leaf))};
}

}  // namespace ks::certs
