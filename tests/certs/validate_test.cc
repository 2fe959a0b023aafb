#include "certs/validate.h"

#include <absl/strings/ascii.h>
#include <absl/time/clock.h>
#include <gtest/gtest.h>
#include <openssl/err.h>

#include <algorithm>
#include <string>
#include <vector>

#include "certs/certs.h"
#include "certs/describe.h"
#include "certs/fixtures.h"
#include "certs/generate.h"

namespace ks::certs {
namespace {

using testing::Fixture;
using Codes = std::vector<std::string>;

CertPtr Cert(const std::string& name) {
  return std::move(ParseCertificates("cert", Fixture(name)).at(0));
}

std::vector<CertPtr> Certs(std::initializer_list<const char*> names) {
  std::vector<CertPtr> certs;
  for (const char* name : names) certs.push_back(Cert(std::string(name) + ".pem"));
  return certs;
}

// A bundle of fixture `name` with its own key (when `with_key`) and the chain named.
Bundle FixtureBundle(const std::string& name, std::initializer_list<const char*> chain,
                     bool with_key = true) {
  Bundle bundle{Cert(name + ".pem"), Certs(chain), nullptr};
  if (with_key) bundle.key = ParsePrivateKey(Fixture(name + ".key"), "");
  return bundle;
}

std::vector<CertPtr> TestRoots() { return Certs({"root", "sha1_root"}); }

Codes CodesOf(const std::vector<Problem>& problems) {
  Codes codes;
  for (const Problem& problem : problems) codes.push_back(problem.code);
  return codes;
}

const Problem* Find(const std::vector<Problem>& problems, const std::string& code) {
  const auto found = std::find_if(problems.begin(), problems.end(),
                                  [&](const Problem& problem) { return problem.code == code; });
  return found == problems.end() ? nullptr : &*found;
}

absl::Time NotAfterOf(const std::string& name) {
  return ReadFile(Fixture(name), absl::Now()).not_after;
}

TEST(Describe, FillsEveryField) {
  const Bundle bundle = FixtureBundle("leaf", {"inter", "root"});
  const Info info = Describe(bundle.leaf.get(), bundle.chain, absl::Now());
  EXPECT_EQ(info.subject, "O=Kestrane Tests,CN=www.example.test");
  EXPECT_EQ(info.common_name, "www.example.test");
  EXPECT_EQ(info.names, (Codes{"www.example.test", "*.apps.example.test", "127.0.0.1", "::1"}));
  EXPECT_EQ(info.issuer, "O=Kestrane Tests,CN=Test Issuing CA");
  EXPECT_EQ(info.key, "ECDSA P-256");
  EXPECT_EQ(info.signature, "SHA256-RSA");
  EXPECT_EQ(info.sha256.size(), 95u);
  EXPECT_FALSE(info.serial.empty());
  EXPECT_NE(info.serial.front(), '0');
  EXPECT_EQ(info.serial, absl::AsciiStrToUpper(info.serial));
  EXPECT_FALSE(info.self_signed);
  EXPECT_FALSE(info.expired);
  EXPECT_FALSE(info.expiring);
  ASSERT_EQ(info.chain.size(), 2u);
  EXPECT_EQ(info.chain[0].subject, "O=Kestrane Tests,CN=Test Issuing CA");
  EXPECT_FALSE(info.chain[0].root);
  EXPECT_TRUE(info.chain[1].root);

  const nlohmann::ordered_json json = ToJson(info);
  EXPECT_EQ(json.begin().key(), "subject");
  EXPECT_EQ(json["chain"][1]["root"], true);
  EXPECT_TRUE(json["not_after"].get<std::string>().ends_with("Z"));
}

TEST(Describe, KeyTextAndSignatureNames) {
  struct Case {
    const char* cert;
    const char* key;
    const char* signature;
  };
  const Case cases[] = {
      {"rsa1024.pem", "RSA 1024", "SHA256-RSA"},      {"p224.pem", "ECDSA P-224", "SHA256-RSA"},
      {"p384.pem", "ECDSA P-384", "SHA256-RSA"},      {"ed25519.pem", "Ed25519", "SHA256-RSA"},
      {"sha1_self.pem", "ECDSA P-256", "ECDSA-SHA1"}, {"sha1_inter.pem", "RSA 2048", "SHA1-RSA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cert);
    const Info info = ReadFile(Fixture(c.cert), absl::Now());
    EXPECT_EQ(info.key, c.key);
    EXPECT_EQ(info.signature, c.signature);
  }
}

TEST(Describe, DaysLeftRoundsDown) {
  const absl::Time end = absl::FromUnixSeconds(1900000000);
  EXPECT_EQ(DaysLeft(end, end - absl::Hours(24 * 29 + 23)), 29);
  EXPECT_EQ(DaysLeft(end, end - absl::Hours(24 * 30)), 30);
  EXPECT_EQ(DaysLeft(end, end + absl::Seconds(1)), -1);
  EXPECT_EQ(FormatDay(absl::FromCivil(absl::CivilMinute(2027, 3, 5, 14, 30), absl::UTCTimeZone())),
            "5 March 2027 14:30 UTC");
}

TEST(ReadFile, DescribesTheFirstCertificateOrRefuses) {
  const Info info = ReadFile(Fixture("leaf.pem") + Fixture("inter.pem"), absl::Now());
  EXPECT_EQ(info.common_name, "www.example.test");
  EXPECT_EQ(info.chain.size(), 1u);
  try {
    ReadFile(Fixture("leaf.key"), absl::Now());
    ADD_FAILURE() << "no error";
  } catch (const InputError&) {
    ADD_FAILURE() << "not a plain error";
  } catch (const ks::InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "no certificate in the file");
  }
  EXPECT_THROW(ReadFile("junk", absl::Now()), InputError);
}

TEST(Fingerprint, IsTheSameForTheSameDer) {
  const CertPtr first = Cert("leaf.pem");
  const CertPtr again = std::move(ParseCertificates("cert", CertDer(first.get())).at(0));
  EXPECT_EQ(Fingerprint(first.get()), Fingerprint(again.get()));
  EXPECT_NE(Fingerprint(first.get()), Fingerprint(Cert("inter.pem").get()));
  EXPECT_EQ(Fingerprint(first.get()).size(), 95u);
}

TEST(Validate, ExpiryBoundaries) {
  const absl::Time end = NotAfterOf("leaf.pem");
  const absl::Time start = ReadFile(Fixture("leaf.pem"), absl::Now()).not_before;
  const Bundle bundle = FixtureBundle("leaf", {"inter"});
  struct Case {
    const char* name;
    absl::Time now;
    Codes errors;
    Codes warnings;
    int64_t days_left;
    bool expiring;
  };
  const Case cases[] = {
      {"29 days 23 hours", end - absl::Hours(24 * 29 + 23), {}, {"expires_soon"}, 29, true},
      {"30 days", end - absl::Hours(24 * 30), {}, {}, 30, false},
      {"expired", end + absl::Hours(1), {"expired"}, {}, -1, false},
      {"not yet valid", start - absl::Hours(1), {"not_yet_valid"}, {}, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Report report = Validate(bundle, {"www.example.test"}, c.now, TestRoots());
    // The chain check judges the same moment: an intermediate outside its validity shows there.
    EXPECT_EQ(CodesOf(report.errors), c.errors);
    Codes warnings = CodesOf(report.warnings);
    std::erase_if(warnings, [](const std::string& code) { return code.starts_with("chain_"); });
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(report.certificate.days_left, c.days_left);
    EXPECT_EQ(report.certificate.expiring, c.expiring);
  }
  const Report soon = Validate(bundle, {}, end - absl::Hours(24 * 29 + 23), TestRoots());
  EXPECT_EQ(Find(soon.warnings, "expires_soon")->message,
            "The certificate ends in 29 day(s), on " + FormatDay(end) + ": plan its renewal.");
  const Report expired = Validate(bundle, {}, end + absl::Hours(1), TestRoots());
  EXPECT_EQ(expired.errors.at(0).message, "The certificate ended on " + FormatDay(end) + ".");
  EXPECT_EQ(expired.ErrorText(), expired.errors.at(0).message);
  EXPECT_FALSE(expired.Ok());
}

TEST(Validate, KeysAndSignatures) {
  struct Case {
    const char* name;
    Bundle bundle;
    Codes errors;
    Codes warnings;
    std::string message;  // of the first error or, with no error, the first warning
  };
  Case cases[] = {
      {"good", FixtureBundle("leaf", {"inter"}), {}, {}, ""},
      {"no key", FixtureBundle("leaf", {"inter"}, false), {"no_key"}, {}, ""},
      {"foreign key",
       Bundle{Cert("leaf.pem"), Certs({"inter"}), ParsePrivateKey(Fixture("rsa2048.key"), "")},
       {"key_mismatch"},
       {},
       "The private key does not belong to this certificate (their public keys differ). Choose the "
       "key the "
       "certificate request was made with."},
      {"rsa 1024",
       FixtureBundle("rsa1024", {"inter"}),
       {"weak_key", "unusable"},
       {},
       "The certificate's RSA key has 1024 bits: at least 2048 are needed."},
      {"rsa 2048", FixtureBundle("rsa2048", {"inter"}), {}, {}, ""},
      {"p-224",
       FixtureBundle("p224", {"inter"}),
       {"weak_key"},
       {},
       "The certificate's ECDSA key is on P-224: P-256 or stronger is needed."},
      {"p-384", FixtureBundle("p384", {"inter"}), {}, {}, ""},
      {"ed25519",
       FixtureBundle("ed25519", {"inter"}),
       {},
       {"ed25519"},
       "The certificate's key is Ed25519, which most browsers do not accept for HTTPS yet: an "
       "ECDSA P-256 or RSA key "
       "is safer."},
      {"sha-1 root", FixtureBundle("sha1_rooted", {"sha1_root"}), {}, {}, ""},
      {"sha-1 intermediate",
       FixtureBundle("sha1_leaf", {"sha1_inter", "root"}),
       {"weak_signature", "unusable"},
       {},
       "The chain certificate SHA1 Issuing CA is signed with SHA1-RSA, which is no longer safe "
       "(SHA-1 and MD5 "
       "signatures can be forged): ask for a SHA-256 one."},
      {"sha-1 self-signed leaf",
       FixtureBundle("sha1_self", {}),
       {"weak_signature"},
       {"self_signed"},
       "The certificate is signed with ECDSA-SHA1, which is no longer safe (SHA-1 and MD5 "
       "signatures can be forged): "
       "ask for a SHA-256 one."},
      {"client only",
       FixtureBundle("client", {"inter"}),
       {"not_for_servers"},
       {},
       "The certificate is not for web servers (its extended key usage has no TLS Web Server "
       "Authentication)."},
      {"no extended usage", FixtureBundle("noeku", {"inter"}), {}, {}, ""},
      {"ca as leaf",
       FixtureBundle("inter", {"root"}),
       {},
       {"is_ca", "no_names", "name_mismatch"},
       "The certificate is a CA certificate: is it the server's own certificate, or its issuer's?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Report report = Validate(c.bundle, {"www.example.test"}, absl::Now(), TestRoots());
    EXPECT_EQ(CodesOf(report.errors), c.errors);
    EXPECT_EQ(CodesOf(report.warnings), c.warnings);
    if (!c.message.empty()) {
      EXPECT_EQ(!report.errors.empty() ? report.errors[0].message : report.warnings.at(0).message,
                c.message);
    }
    EXPECT_EQ(ERR_peek_error(), 0u);
  }
}

TEST(Validate, ChainFindings) {
  struct Case {
    const char* name;
    Bundle bundle;
    std::optional<std::vector<CertPtr>> roots;
    Codes warnings;
    std::string message;
  };
  Case cases[] = {
      {"verifies with the intermediate", FixtureBundle("leaf", {"inter"}), Certs({"root"}), {}, ""},
      {"intermediate missing",
       FixtureBundle("leaf", {}),
       Certs({"root"}),
       {"chain_incomplete"},
       "The chain does not reach a root this server trusts: the certificate of \"Test Issuing CA\" "
       "is missing (add "
       "the intermediate certificates the CA sent, in the chain file) \u2014 or it is a private "
       "CA's, trusted only "
       "where its root is installed."},
      {"unrelated intermediate",
       FixtureBundle("leaf", {"other_inter"}),
       Certs({"root"}),
       {"chain_unrelated"},
       "The chain certificates given are not the ones this certificate was issued by (it was "
       "issued by \"Test "
       "Issuing CA\"): browsers may refuse it. Give the intermediates the CA sent with it."},
      {"private root",
       FixtureBundle("leaf", {"inter", "root"}),
       Certs({"other_root"}),
       {"private_root"},
       "The chain ends at Test Root CA, a root this server's system does not trust: browsers trust "
       "the certificate "
       "only where that root is installed. Usual for a private (company) CA."},
      {"private intermediate without its root",
       FixtureBundle("leaf", {"inter"}),
       Certs({"other_root"}),
       {"chain_incomplete"},
       "\"Test Root CA\""},
      {"private root against the system's roots",
       FixtureBundle("leaf", {"inter", "root"}),
       std::nullopt,
       {"private_root"},
       "Test Root CA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Report report = Validate(c.bundle, {"www.example.test"}, absl::Now(), c.roots);
    EXPECT_TRUE(report.errors.empty()) << report.ErrorText();
    EXPECT_EQ(CodesOf(report.warnings), c.warnings);
    if (!c.message.empty()) {
      EXPECT_NE(report.warnings.at(0).message.find(c.message), std::string::npos);
    }
  }
}

TEST(Validate, ComparesTheNamesPeopleUse) {
  const Bundle bundle = FixtureBundle("leaf", {"inter"});
  struct Case {
    std::vector<std::string> names;
    Codes warnings;
    std::string message;
  };
  const Case cases[] = {
      {{"https://WWW.example.test:443/, x.apps.example.test, 127.0.0.1, [::1]"}, {}, ""},
      {{"apps.example.test a.b.apps.example.test 10.0.0.1"},
       {"name_mismatch"},
       "The certificate does not cover apps.example.test, a.b.apps.example.test, 10.0.0.1, which "
       "people use to reach "
       "this server (it is for: www.example.test, *.apps.example.test, 127.0.0.1, ::1). Browsers "
       "will warn there."},
      {{"www.example.test bad!name"}, {"names_unreadable"}, "Not host names, ignored: bad!name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0]);
    const Report report = Validate(bundle, c.names, absl::Now(), TestRoots());
    EXPECT_EQ(CodesOf(report.warnings), c.warnings);
    if (!c.message.empty()) {
      EXPECT_EQ(report.warnings.at(0).message, c.message);
    }
  }
}

TEST(Validate, SelfSignedCertificatesWarnOnlyThatTheyAre) {
  const std::vector<std::string> names = {"host.example.test, 192.0.2.7"};
  struct Case {
    int days;
    Codes warnings;
  };
  const Case cases[] = {
      {365, {"self_signed"}}, {31, {"self_signed"}}, {30, {"expires_soon", "self_signed"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    const Bundle bundle = SelfSigned(names, c.days, absl::Now());
    const Report report = Validate(bundle, names, absl::Now() + absl::Seconds(1));
    EXPECT_TRUE(report.Ok()) << report.ErrorText();
    EXPECT_EQ(CodesOf(report.warnings), c.warnings);
    EXPECT_EQ(report.names, (Codes{"host.example.test", "192.0.2.7"}));
  }
  const nlohmann::ordered_json json = ToJson(Validate(SelfSigned(names, 365, absl::Now()), names));
  EXPECT_TRUE(json["errors"].is_array());
  EXPECT_EQ(json["warnings"][0]["code"], "self_signed");
}

}  // namespace
}  // namespace ks::certs
