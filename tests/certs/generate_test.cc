#include "certs/generate.h"

#include <absl/time/clock.h>
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <string>
#include <vector>

#include "certs/certs.h"
#include "certs/describe.h"
#include "certs/fixtures.h"
#include "support/temp_dir.h"

namespace ks::certs {
namespace {

using testing::Fixture;
using Texts = std::vector<std::string>;

// Runs `call`, which must throw a plain ks::InvalidArgument, and returns its text.
template <class Call>
std::string PlainRefusalOf(Call call) {
  try {
    call();
  } catch (const InputError& e) {
    ADD_FAILURE() << "an InputError: " << e.what();
  } catch (const ks::InvalidArgument& e) {
    return e.what();
  }
  ADD_FAILURE() << "no refusal";
  return {};
}

std::string NameEntry(X509_NAME* name, int nid) {
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return "<none>";
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  const int size = ASN1_STRING_to_UTF8(&utf8, data);
  std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(size));
  OPENSSL_free(utf8);
  return text;
}

struct ExtensionsFree {
  void operator()(STACK_OF(X509_EXTENSION) * extensions) const {
    sk_X509_EXTENSION_pop_free(extensions, X509_EXTENSION_free);
  }
};

// The DNS names and IP addresses of a request's alternative names, as a certificate lists them.
Texts RequestNames(X509_REQ* req) {
  std::unique_ptr<STACK_OF(X509_EXTENSION), ExtensionsFree> extensions(
      X509_REQ_get_extensions(req));
  CertPtr holder(X509_new());
  for (int index = 0; extensions && index < sk_X509_EXTENSION_num(extensions.get()); ++index) {
    X509_add_ext(holder.get(), sk_X509_EXTENSION_value(extensions.get(), index), -1);
  }
  return Names(holder.get());
}

TEST(NewKey, MakesEachKindAndRefusesOthers) {
  struct Case {
    std::string kind;
    int type;
    int bits;
  };
  const Case cases[] = {
      {"", EVP_PKEY_EC, 256},           {"ecdsa-p256", EVP_PKEY_EC, 256},
      {"ecdsa-p384", EVP_PKEY_EC, 384}, {"rsa-2048", EVP_PKEY_RSA, 2048},
      {"rsa-3072", EVP_PKEY_RSA, 3072}, {"rsa-4096", EVP_PKEY_RSA, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const KeyPtr key = NewKey(c.kind);
    EXPECT_EQ(EVP_PKEY_get_base_id(key.get()), c.type);
    EXPECT_EQ(EVP_PKEY_get_bits(key.get()), c.bits);
  }
  EXPECT_EQ(
      PlainRefusalOf([] { NewKey("RSA"); }),
      "unknown key kind \"RSA\": one of ecdsa-p256, ecdsa-p384, rsa-2048, rsa-3072, rsa-4096");
  EXPECT_EQ(PlainRefusalOf([] { NewKey("ECDSA-P256"); }),
            "unknown key kind \"ECDSA-P256\": one of ecdsa-p256, ecdsa-p384, rsa-2048, rsa-3072, "
            "rsa-4096");
}

TEST(NewCsr, PutsTheNamesInTheSubjectAndAlternativeNames) {
  const KeyPtr key = NewKey("ecdsa-p256");
  struct Case {
    Texts names;
    std::string common_name;
    Texts alt_names;
  };
  const Case cases[] = {
      {{"Host.Example.test, 10.1.2.3"}, "host.example.test", {"host.example.test", "10.1.2.3"}},
      {{"10.1.2.3"}, "10.1.2.3", {"10.1.2.3"}},
      {{"[2001:db8::1]:443", "b.example.test"},
       "b.example.test",
       {"b.example.test", "2001:db8::1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0]);
    const std::string pem = NewCsr(key.get(), c.names, {});
    const CsrPtr req = ParseCsr(pem);
    EXPECT_EQ(NameEntry(X509_REQ_get_subject_name(req.get()), NID_commonName), c.common_name);
    EXPECT_EQ(RequestNames(req.get()), c.alt_names);
    EXPECT_EQ(X509_REQ_verify(req.get(), key.get()), 1);
  }
}

TEST(NewCsr, SubjectParts) {
  const KeyPtr key = NewKey("ecdsa-p256");
  const std::string accented64 = [] {
    std::string text;
    for (int index = 0; index < 64; ++index) text += "\xc3\xa9";  // é
    return text;
  }();
  const std::string too_long = "each part of the name is at most 64 characters on one line";
  const std::string bad_country = "the country is two letters, such as IN or GB";
  struct Case {
    const char* name;
    Subject subject;
    std::string error;
    std::string country;
  };
  const Case cases[] = {
      {"country trimmed and upper-cased", {.country = " gb "}, "", "GB"},
      {"three-letter country", {.country = "GBR"}, bad_country, ""},
      {"country with a digit", {.country = "G1"}, bad_country, ""},
      {"blank country", {.country = "   "}, "", "<none>"},
      {"64 ASCII characters", {.organisation = std::string(64, 'o')}, "", "<none>"},
      {"65 ASCII characters", {.organisation = std::string(65, 'o')}, too_long, ""},
      {"64 accented letters", {.organisation = accented64}, "", "<none>"},
      {"65 accented letters", {.organisation = accented64 + "\xc3\xa9"}, too_long, ""},
      {"line break", {.unit = "IT\nOps"}, too_long, ""},
      {"NUL", {.locality = std::string("a\0b", 3)}, too_long, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.error.empty()) {
      EXPECT_EQ(PlainRefusalOf([&] { NewCsr(key.get(), {"host.example.test"}, c.subject); }),
                c.error);
      continue;
    }
    const CsrPtr req = ParseCsr(NewCsr(key.get(), {"host.example.test"}, c.subject));
    EXPECT_EQ(NameEntry(X509_REQ_get_subject_name(req.get()), NID_countryName), c.country);
    if (!c.subject.organisation.empty()) {
      EXPECT_EQ(NameEntry(X509_REQ_get_subject_name(req.get()), NID_organizationName),
                c.subject.organisation);
    }
  }
  const Subject full{"Example Ltd", "IT", "London", "England", "GB"};
  const CsrPtr req = ParseCsr(NewCsr(key.get(), {"host.example.test"}, full));
  char text[256];
  X509_NAME_oneline(X509_REQ_get_subject_name(req.get()), text, sizeof text);
  EXPECT_STREQ(text, "/C=GB/ST=England/L=London/O=Example Ltd/OU=IT/CN=host.example.test");
  EXPECT_EQ(ToJson(Subject{.country = "GB"}).dump(), R"({"country":"GB"})");
}

TEST(NewCsr, NameRefusals) {
  const KeyPtr key = NewKey("ecdsa-p256");
  Texts hundred_and_one_with_repeat;
  Texts hundred_and_one;
  for (int index = 0; index < 101; ++index) {
    hundred_and_one.push_back("h" + std::to_string(index) + ".example.test");
    hundred_and_one_with_repeat.push_back("h" + std::to_string(index == 100 ? 0 : index) +
                                          ".example.test");
  }
  EXPECT_NO_THROW(NewCsr(key.get(), hundred_and_one_with_repeat, {}));
  EXPECT_EQ(PlainRefusalOf([&] { NewCsr(key.get(), hundred_and_one, {}); }), "at most 100 names");
  EXPECT_EQ(PlainRefusalOf([&] {
              NewCsr(key.get(), {"ok.example", "bad!one, -x.example"}, {});
            }),
            "not host names: bad!one, -x.example");
  EXPECT_EQ(
      PlainRefusalOf([&] { NewCsr(key.get(), {" , "}, {}); }),
      "give at least one name people use to reach this server (a host name or an IP address)");
}

TEST(NewCsr, OpensslAcceptsTheRequestForEveryKeyKind) {
  const ks::testing::TempDir dir;
  for (const std::string_view kind : {"ecdsa-p256", "ecdsa-p384", "rsa-2048"}) {
    SCOPED_TRACE(kind);
    const KeyPtr key = NewKey(kind);
    std::ofstream(dir / "req.pem")
        << NewCsr(key.get(), {"host.example.test, 10.1.2.3"}, {.country = "GB"});
    EXPECT_EQ(testing::Run("openssl req -in '" + (dir / "req.pem").string() +
                           "' -noout -verify 2>/dev/null"),
              0);
  }
}

TEST(ParseCsr, WantsARequestFirst) {
  const KeyPtr key = NewKey("ecdsa-p256");
  const std::string request = NewCsr(key.get(), {"host.example.test"}, {});
  EXPECT_EQ(PlainRefusalOf([&] { ParseCsr(Fixture("leaf.pem") + request); }),
            "not a certificate request");
  const std::vector<PemBlock> blocks = PemBlocks(request);
  const std::string der(reinterpret_cast<const char*>(blocks.at(0).der.data()),
                        blocks.at(0).der.size());
  EXPECT_EQ(PlainRefusalOf([&] { ParseCsr(der); }), "not a certificate request");
  const std::string damaged =
      "-----BEGIN CERTIFICATE REQUEST-----\nMAMCAQE=\n-----END CERTIFICATE REQUEST-----\n";
  EXPECT_FALSE(PlainRefusalOf([&] { ParseCsr(damaged); }).empty());
  EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(SelfSigned, DaysAndValidity) {
  EXPECT_EQ(PlainRefusalOf([] { SelfSigned({"host.example.test"}, 0, absl::Now()); }),
            "a self-signed certificate is made for 1 to 825 days");
  EXPECT_EQ(PlainRefusalOf([] { SelfSigned({"host.example.test"}, 826, absl::Now()); }),
            "a self-signed certificate is made for 1 to 825 days");
  const absl::Time now = absl::FromUnixSeconds(absl::ToUnixSeconds(absl::Now()));
  const Bundle bundle = SelfSigned({"host.example.test", "192.0.2.7"}, 825, now);
  const Info info = Describe(bundle.leaf.get(), bundle.chain, now);
  EXPECT_EQ(info.not_after, now + absl::Hours(24 * 825));
  EXPECT_EQ(info.not_before, now - absl::Minutes(1));
  EXPECT_EQ(info.subject, "CN=host.example.test,OU=Self-signed for testing");
  EXPECT_EQ(info.names, (Texts{"host.example.test", "192.0.2.7"}));
  EXPECT_EQ(info.signature, "ECDSA-SHA256");
  EXPECT_TRUE(info.self_signed);
  EXPECT_TRUE(bundle.chain.empty());
  EXPECT_TRUE(SameKey(bundle.leaf.get(), bundle.key.get()));
  EXPECT_FALSE(IsCa(bundle.leaf.get()));
  EXPECT_EQ(X509_get_key_usage(bundle.leaf.get()), static_cast<uint32_t>(KU_DIGITAL_SIGNATURE));
  EXPECT_EQ(X509_get_extended_key_usage(bundle.leaf.get()), static_cast<uint32_t>(XKU_SSL_SERVER));
}

TEST(SelfSigned, SerialsStayBelowTwoToThe127) {
  for (int round = 0; round < 32; ++round) {
    const Bundle bundle = SelfSigned({"host.example.test"}, 1, absl::Now());
    BIGNUM* serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(bundle.leaf.get()), nullptr);
    EXPECT_LE(BN_num_bits(serial), 127);
    EXPECT_FALSE(BN_is_negative(serial));
    BN_free(serial);
  }
}

TEST(SelfSigned, OpensslChecksTheHostAndIp) {
  const ks::testing::TempDir dir;
  const Bundle bundle = SelfSigned({"host.example.test, 192.0.2.7"}, 30, absl::Now());
  std::ofstream(dir / "cert.pem") << CertPem(bundle);
  const std::string cert = "'" + (dir / "cert.pem").string() + "'";
  EXPECT_EQ(testing::Run("openssl x509 -in " + cert +
                         " -noout -checkhost host.example.test | grep -q 'does match'"),
            0);
  EXPECT_EQ(testing::Run("openssl x509 -in " + cert +
                         " -noout -checkip 192.0.2.7 | grep -q 'does match'"),
            0);
  EXPECT_EQ(testing::Run("openssl x509 -in " + cert +
                         " -noout -checkhost other.example.test | grep -q 'does NOT match'"),
            0);
}

TEST(CertPem, LeavesRootsOut) {
  const std::vector<CertPtr> certs =
      ParseCertificates("cert", Fixture("leaf.pem") + Fixture("inter.pem") + Fixture("root.pem"));
  Bundle bundle{ShareCert(certs[0].get()), {}, nullptr};
  bundle.chain.push_back(ShareCert(certs[1].get()));
  bundle.chain.push_back(ShareCert(certs[2].get()));
  const std::string pem = CertPem(bundle);
  EXPECT_EQ(pem, Fixture("leaf.pem") + Fixture("inter.pem"));
  const Bundle self = SelfSigned({"host.example.test"}, 10, absl::Now());
  EXPECT_EQ(ParseCertificates("cert", CertPem(self)).size(), 1u);
}

TEST(KeyPem, WritesUnencryptedPkcs8ThatReadsBack) {
  for (const std::string_view kind : {"ecdsa-p256", "rsa-2048"}) {
    const KeyPtr key = NewKey(kind);
    const std::string pem = KeyPem(key.get());
    EXPECT_TRUE(pem.starts_with("-----BEGIN PRIVATE KEY-----\n")) << pem;
    EXPECT_EQ(EVP_PKEY_eq(ParsePrivateKey(pem, "").get(), key.get()), 1);
  }
}

}  // namespace
}  // namespace ks::certs
