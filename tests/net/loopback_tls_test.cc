#include "net/loopback_tls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/tls1.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>

#include "base/errors.h"
#include "support/temp_dir.h"

namespace ks::net {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key NewKey() { return Key(EVP_EC_gen("P-256")); }

// A certificate for `cn` with the alternative names `sans` ("DNS:x,IP:y"), signed by the
// issuer (or by itself when issuer is null), valid from `from_days` to `to_days` from now.
Cert NewCert(const char* cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, const char* sans,
             bool ca, long from_days = -1, long to_days = 30) {
  static long serial = 1;
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), from_days * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), to_days * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer != nullptr ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert.get(), ext, -1);
    X509_EXTENSION_free(ext);
  };
  add(NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  if (ca) add(NID_key_usage, "critical,keyCertSign,cRLSign");
  if (sans != nullptr) add(NID_subject_alt_name, sans);
  X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256());
  return cert;
}

std::string Der(X509* cert) {
  unsigned char* out = nullptr;
  int len = i2d_X509(cert, &out);
  std::string der(reinterpret_cast<char*>(out), static_cast<size_t>(len));
  OPENSSL_free(out);
  return der;
}

std::string Pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(len));
  BIO_free(bio);
  return pem;
}

class LoopbackTlsTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& text) {
    std::string path = (dir_ / "server.pem").string();
    std::ofstream(path) << text;
    return path;
  }
  std::string Error(const std::string& file, const PeerCertificates& peer) {
    try {
      LoopbackTls(file).verify(peer);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  ks::testing::TempDir dir_;
  Key ca_key_ = NewKey();
  Cert ca_ = NewCert("Test CA", ca_key_.get(), nullptr, nullptr, nullptr, true, -1, 365);
  Key server_key_ = NewKey();
};

TEST_F(LoopbackTlsTest, TheExactCertificatePassesEvenSelfSignedAndExpired) {
  Cert expired =
      NewCert("old", server_key_.get(), nullptr, nullptr, "DNS:elsewhere", false, -30, -1);
  std::string file = WriteFile("junk before\n" + Pem(ca_.get()) + Pem(expired.get()));
  EXPECT_EQ(Error(file, {Der(expired.get())}), "");
  EXPECT_EQ(LoopbackTls(file).min_version, TLS1_2_VERSION);
}

TEST_F(LoopbackTlsTest, ARenewedCertificateOfTheSameNamesChainsToTheFile) {
  Cert old_leaf = NewCert("server", server_key_.get(), ca_.get(), ca_key_.get(),
                          "DNS:server.example,IP:127.0.0.1", false);
  Key new_key = NewKey();
  Cert renewed = NewCert("server", new_key.get(), ca_.get(), ca_key_.get(), "IP:127.0.0.1", false);
  std::string file = WriteFile(Pem(old_leaf.get()) + Pem(ca_.get()));
  EXPECT_EQ(Error(file, {Der(renewed.get()), Der(ca_.get())}), "");
  EXPECT_EQ(Error(file, {Der(renewed.get())}), "");

  Cert other_name =
      NewCert("server", new_key.get(), ca_.get(), ca_key_.get(), "DNS:other.example", false);
  EXPECT_EQ(Error(file, {Der(other_name.get())}),
            "the server at this computer's address did not present the certificate in " + file);
  Key rogue_key = NewKey();
  Cert rogue = NewCert("server", rogue_key.get(), nullptr, nullptr,
                       "DNS:server.example,IP:127.0.0.1", false);
  EXPECT_EQ(Error(file, {Der(rogue.get())}),
            "the server at this computer's address did not present the certificate in " + file);
}

TEST_F(LoopbackTlsTest, FailuresSayWhatWentWrong) {
  Cert leaf = NewCert("server", server_key_.get(), nullptr, nullptr, "DNS:localhost", false);
  std::string file = WriteFile(Pem(leaf.get()));
  EXPECT_EQ(Error(file, {}), "the server presented no certificate");
  EXPECT_EQ(Error(file, {"not a certificate"}), "x509: malformed certificate");

  std::string missing = (dir_ / "absent.pem").string();
  try {
    VerifyLoopbackPeer(missing, {Der(leaf.get())});
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("the server's certificate file: "));
    EXPECT_TRUE(Is<NotFound>(e));
  }
  std::string no_cert = WriteFile("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  EXPECT_EQ(Error(no_cert, {Der(leaf.get())}), no_cert + " holds no certificate");
}

}  // namespace
}  // namespace ks::net
