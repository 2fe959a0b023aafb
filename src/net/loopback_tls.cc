/*
 * Decides whether a TLS server reached on this computer is the one whose certificate is in a given
 * file. LoopbackTls puts the check into a client configuration as its verify callback, and
 * VerifyLoopbackPeer does the work, returning on acceptance and throwing otherwise. A leaf byte
 * for byte equal to a certificate in the file is accepted at once. Failing that, the leaf must
 * chain to the file's certificates or the system's roots and be valid for one of the names in the
 * file's first certificate.
 */
#include "net/loopback_tls.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"

namespace ks::net {
namespace {

// A certificate file holds a certificate and its chain: a few kilobytes.
constexpr size_t kMaxCertFileBytes = 1 << 20;

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct StoreFree {
  void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct StoreCtxFree {
  void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
// Frees the stack together with the certificates in it, so a certificate pushed onto it must not
// have another owner.
struct StackFree {
  void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
struct NamesFree {
  void operator()(GENERAL_NAMES* n) const { GENERAL_NAMES_free(n); }
};
struct OpenSslFree {
  void operator()(void* p) const { OPENSSL_free(p); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

X509Ptr ParseDer(std::string_view der) {
  // d2i_X509 moves p past the bytes it has consumed, which is what lets the check below notice
  // leftovers. A failed parse gives a null pointer.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  // Trailing bytes after the certificate make it malformed, as a strict parser would say.
  if (cert && p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) cert.reset();
  return cert;
}

// The DNS names, then the IP addresses as text, of a certificate's alternative names.
std::vector<std::pair<std::string, bool>> Names(X509* cert) {
  std::vector<std::pair<std::string, bool>> dns, ips;
  std::unique_ptr<GENERAL_NAMES, NamesFree> names(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
  // Without alternative names the list is empty, and the caller then has no name to verify and
  // refuses the peer. The subject's common name is not consulted.
  if (!names) return {};
  for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
    if (name->type == GEN_DNS) {
      const ASN1_STRING* s = name->d.dNSName;
      dns.emplace_back(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                   static_cast<size_t>(ASN1_STRING_length(s))),
                       false);
    } else if (name->type == GEN_IPADD) {
      const ASN1_OCTET_STRING* ip = name->d.iPAddress;
      int len = ASN1_STRING_length(ip);
      char text[INET6_ADDRSTRLEN] = {};
      if ((len == 4 || len == 16) &&
          inet_ntop(len == 4 ? AF_INET : AF_INET6, ASN1_STRING_get0_data(ip), text, sizeof text) !=
              nullptr) {
        ips.emplace_back(text, true);
      }
    }
  }
  dns.insert(dns.end(), ips.begin(), ips.end());
  return dns;
}

// Runs one full chain verification for one name, with a fresh context each time. The intermediates
// only help to build the chain; trust comes from roots alone.
bool VerifiesFor(X509_STORE* roots, STACK_OF(X509) * intermediates, X509* leaf,
                 const std::pair<std::string, bool>& name) {
  std::unique_ptr<X509_STORE_CTX, StoreCtxFree> ctx(X509_STORE_CTX_new());
  if (!ctx || X509_STORE_CTX_init(ctx.get(), roots, leaf, intermediates) != 1) return false;
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
  // A leaf whose extensions rule out use as a TLS server fails, even if its chain and name are
  // good.
  X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
  // Every certificate of the file is a trust anchor, whether or not it signed itself.
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN);
  int ok = name.second ? X509_VERIFY_PARAM_set1_ip_asc(param, name.first.c_str())
                       : X509_VERIFY_PARAM_set1_host(param, name.first.c_str(), name.first.size());
  if (ok != 1) return false;
  return X509_verify_cert(ctx.get()) == 1;
}

}  // namespace

LoopbackTlsConfig LoopbackTls(const std::string& cert_file) {
  LoopbackTlsConfig config;
  config.min_version = TLS1_2_VERSION;
  // The path is captured by value, so the callback may outlive the argument. The file is read anew
  // at each verification, so a replaced certificate counts from the next connection.
  config.verify = [cert_file](const PeerCertificates& peer) {
    VerifyLoopbackPeer(cert_file, peer);
  };
  return config;
}

void VerifyLoopbackPeer(const std::string& cert_file, const PeerCertificates& peer) {
  if (peer.empty()) throw PermissionDenied("the server presented no certificate");
  std::string pem;
  try {
    pem = ReadFile(cert_file, kMaxCertFileBytes);
  } catch (...) {
    // Rethrown with the file named, whatever the reading failed with.
    Wrap("the server's certificate file");
  }

  std::vector<X509Ptr> kept;
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  while (bio) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long len = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &data, &len) != 1) break;
    // Ownership is taken before the label is looked at, so a skipped block, such as a private key
    // in the same file, is freed too.
    std::unique_ptr<char, OpenSslFree> name_owner(name), header_owner(header);
    std::unique_ptr<unsigned char, OpenSslFree> data_owner(data);
    if (std::string_view(name) != "CERTIFICATE") continue;
    std::string_view der(reinterpret_cast<const char*>(data), static_cast<size_t>(len));
    // This match ends the check before any dates, names or chain are looked at, so a self-signed
    // certificate passes.
    if (der == peer.front()) return;  // exactly the certificate we were told to expect
    if (X509Ptr cert = ParseDer(der)) kept.push_back(std::move(cert));
  }
  ERR_clear_error();  // the end of the PEM text is reported as an error
  if (kept.empty()) throw InvalidArgument(ks::StrCat(cert_file, " holds no certificate"));

  X509Ptr leaf = ParseDer(peer.front());
  if (!leaf) throw PermissionDenied("x509: malformed certificate");
  std::unique_ptr<X509_STORE, StoreFree> roots(X509_STORE_new());
  if (!roots) throw Unavailable("cannot make a certificate store");
  // The result is not checked: if the system's roots cannot be loaded, the file's certificates can
  // still serve as anchors.
  X509_STORE_set_default_paths(roots.get());
  ERR_clear_error();
  // The store takes its own reference to each certificate, so kept remains an owner and its first
  // entry can still be read below.
  for (const X509Ptr& cert : kept) X509_STORE_add_cert(roots.get(), cert.get());
  std::unique_ptr<STACK_OF(X509), StackFree> intermediates(sk_X509_new_null());
  // Index 0 is the leaf, so the intermediates start at 1. One that does not parse is left out, and
  // the chain must then do without it.
  for (size_t i = 1; i < peer.size(); ++i) {
    if (X509Ptr cert = ParseDer(peer[i])) {
      // The push takes no reference of its own, so ownership passes to the stack only on success;
      // otherwise the unique_ptr frees the certificate.
      if (sk_X509_push(intermediates.get(), cert.get()) > 0) cert.release();
    }
  }
  // The names come from the first certificate in the file, not from the peer, and one that
  // verifies is enough.
  for (const auto& name : Names(kept.front().get())) {
    if (VerifiesFor(roots.get(), intermediates.get(), leaf.get(), name)) return;
  }
  // Failed attempts leave entries in the thread's OpenSSL error queue, which a later SSL_get_error
  // on this thread could mistake for its own.
  ERR_clear_error();
  throw PermissionDenied(ks::StrCat(
      "the server at this computer's address did not present the certificate in ", cert_file));
}

}  // namespace ks::net
