#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <string>
#include <vector>

#include "certs/certs.h"
#include "certs/fixtures.h"
#include "certs/pkcs8.h"

namespace ks::certs {
namespace {

using testing::Fixture;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int value : values) out.push_back(static_cast<char>(value));
  return out;
}

// `pem`'s first block with the bytes `from` in its DER replaced by `to` (same length).
std::string PatchPem(const std::string& pem, const std::string& from, const std::string& to) {
  std::vector<PemBlock> blocks = PemBlocks(pem);
  std::string der(reinterpret_cast<const char*>(blocks.at(0).der.data()), blocks.at(0).der.size());
  const size_t at = der.find(from);
  EXPECT_NE(at, std::string::npos) << "pattern not in the fixture";
  der.replace(at, from.size(), to);
  BioPtr out(BIO_new(BIO_s_mem()));
  PEM_write_bio(out.get(), blocks[0].type.c_str(), "",
                reinterpret_cast<const unsigned char*>(der.data()), static_cast<long>(der.size()));
  return BioText(out.get());
}

// The PBKDF2 count and the hmacWithSHA256 identifier that follows it in the fixtures.
const std::string kPrfSha256 =
    Bytes({0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x09});

std::string CertDerOf(const std::string& pem_name, size_t index = 0) {
  return CertDer(ParseCertificates("cert", Fixture(pem_name)).at(index).get());
}

struct Refusal {
  std::string field;
  std::string message;
  bool password = false;
};

// Runs `call`, which must throw an InputError, and returns what it said.
template <class Call>
Refusal RefusalOf(Call call) {
  try {
    call();
  } catch (const InputError& e) {
    EXPECT_EQ(ERR_peek_error(), 0u) << "an OpenSSL error was left on the queue";
    EXPECT_STREQ(e.what(), e.message().c_str());
    return {e.field(), e.message(), e.password()};
  }
  ADD_FAILURE() << "no InputError";
  return {};
}

TEST(ParsePrivateKey, ReadsEveryEncodingAndOpensEncryptedKeys) {
  struct Case {
    std::string file;
    std::string passphrase;
    int key_type;
  };
  const Case cases[] = {
      {"leaf.key", "", EVP_PKEY_EC},            // PKCS#8
      {"leaf.key", "ignored", EVP_PKEY_EC},     // a passphrase for a plain key is ignored
      {"leaf.key.der", "", EVP_PKEY_EC},        // DER, no BEGIN line
      {"leaf.sec1.pem", "", EVP_PKEY_EC},       // SEC 1
      {"rsa2048.pkcs1.pem", "", EVP_PKEY_RSA},  // PKCS#1
      {"rsa2048.dekinfo.pem", "secret", EVP_PKEY_RSA},
      {"leaf.iter1.pem", "secret", EVP_PKEY_EC},   // PBKDF2 with one round, hmacWithSHA256, AES-256
      {"leaf.iter2m.pem", "secret", EVP_PKEY_EC},  // the most rounds read
      {"leaf.aes128sha1.pem", "secret", EVP_PKEY_EC},
      {"leaf.des3.pem", "secret", EVP_PKEY_EC},
      {"ed25519.key", "", EVP_PKEY_ED25519},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const KeyPtr key = ParsePrivateKey(Fixture(c.file), c.passphrase);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(EVP_PKEY_get_base_id(key.get()), c.key_type);
    EXPECT_EQ(ERR_peek_error(), 0u);
  }
  // The encrypted forms give the very key they were made from.
  const KeyPtr plain = ParsePrivateKey(Fixture("leaf.key"), "");
  EXPECT_EQ(EVP_PKEY_eq(plain.get(), ParsePrivateKey(Fixture("leaf.iter1.pem"), "secret").get()),
            1);
}

TEST(ParsePrivateKey, RefusesWithTheSentenceForEachProblem) {
  const std::string iter1 = Fixture("leaf.iter1.pem");
  const std::string iter2m = Fixture("leaf.iter2m.pem");
  const std::string zero_rounds = PatchPem(iter1, Bytes({0x02, 0x01, 0x01}) + kPrfSha256,
                                           Bytes({0x02, 0x01, 0x00}) + kPrfSha256);
  const std::string too_many_rounds =
      PatchPem(iter2m, Bytes({0x02, 0x03, 0x1e, 0x84, 0x80}) + kPrfSha256,
               Bytes({0x02, 0x03, 0x1e, 0x84, 0x81}) + kPrfSha256);
  const std::string no_key = "no private key in the file (-----BEGIN PRIVATE KEY-----)";
  const std::string wrong = "the passphrase does not open the private key";
  const std::string locked = "the private key is encrypted: enter its passphrase";
  struct Case {
    std::string name;
    std::string data;
    std::string passphrase;
    std::string message;
    bool password;
  };
  const Case cases[] = {
      {"pkcs8 without passphrase", iter1, "", locked, true},
      {"pkcs8 wrong passphrase", iter1, "wrong", wrong, true},
      {"legacy without passphrase", Fixture("rsa2048.dekinfo.pem"), "", locked, true},
      {"legacy wrong passphrase", Fixture("rsa2048.dekinfo.pem"), "wrong", wrong, true},
      {"zero rounds", zero_rounds, "secret",
       "the encrypted private key asks for 0 PBKDF2 rounds: from 1 to 2000000 are read", false},
      {"too many rounds", too_many_rounds, "secret",
       "the encrypted private key asks for 2000001 PBKDF2 rounds: from 1 to 2000000 are read",
       false},
      {"scrypt", Fixture("leaf.scrypt.pem"), "secret",
       "the private key's passphrase is derived with a scheme this program does not read (only "
       "PBKDF2; not scrypt): export it again with -v2 aes256 or unencrypted",
       false},
      {"pkcs12 scheme", Fixture("leaf.pkcs12scheme.pem"), "secret",
       "the private key is encrypted with an old scheme (1.2.840.113549.1.12.1.3) this program "
       "does "
       "not read: export it again with AES (openssl pkcs8 -topk8 -v2 aes256), or unencrypted",
       false},
      {"x25519", Fixture("x25519.pkcs8.pem"), "",
       "the private key is of a kind this program cannot use (X25519)", false},
      {"public key only", Fixture("leaf.pub.pem"), "", no_key, false},
      {"blank", " \n", "", no_key, false},
      {"certificate only", Fixture("leaf.pem"), "", no_key, false},
      {"not DER", "garbage bytes", "",
       "the private key cannot be read (PKCS#8, PKCS#1 or EC, PEM or DER)", false},
      {"damaged key block", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", "",
       "the private key cannot be read (PKCS#8, PKCS#1 or EC, PEM or DER)", false},
      {"too large", std::string(kMaxInputBytes + 1, ' '), "",
       "the file is larger than 256 KB: is it a private key?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Refusal refusal = RefusalOf([&] { ParsePrivateKey(c.data, c.passphrase); });
    EXPECT_EQ(refusal.field, "key");
    EXPECT_EQ(refusal.message, c.message);
    EXPECT_EQ(refusal.password, c.password);
  }
}

TEST(ParsePrivateKey, ReadsAFileOfExactlyTheSizeLimit) {
  std::string key = Fixture("leaf.key");
  key.resize(kMaxInputBytes, '\n');
  EXPECT_NE(ParsePrivateKey(key, ""), nullptr);
  key.push_back('\n');
  EXPECT_EQ(RefusalOf([&] { ParsePrivateKey(key, ""); }).message,
            "the file is larger than 256 KB: is it a private key?");
}

TEST(DecryptPkcs8, RefusesDamagedEnvelopesWithoutReadingPastThem) {
  const std::vector<PemBlock> blocks = PemBlocks(Fixture("leaf.iter1.pem"));
  const std::string der(reinterpret_cast<const char*>(blocks.at(0).der.data()),
                        blocks.at(0).der.size());
  // Every cut of a real envelope is refused as unreadable or damaged, never crashes.
  for (size_t length = 0; length < der.size(); ++length) {
    const std::string cut = der.substr(0, length);
    const auto bytes = std::span(reinterpret_cast<const unsigned char*>(cut.data()), cut.size());
    EXPECT_THROW(DecryptPkcs8(bytes, "secret"), InputError) << length;
  }
  const std::string trailing = der + std::string(1, '\0');
  EXPECT_EQ(RefusalOf([&] {
              DecryptPkcs8(std::span(reinterpret_cast<const unsigned char*>(trailing.data()),
                                     trailing.size()),
                           "secret");
            }).message,
            "the encrypted private key cannot be read");
}

TEST(ParseCertificates, ReadsPemAndDerAndSkipsOtherBlocks) {
  EXPECT_TRUE(ParseCertificates("cert", " \n\n\t").empty());
  EXPECT_TRUE(ParseCertificates("cert", Fixture("leaf.key")).empty());
  EXPECT_EQ(ParseCertificates("chain", Fixture("chain.pem")).size(), 2u);
  const std::string both = Fixture("leaf.key") + Fixture("leaf.pem") + Fixture("inter.pem");
  const auto certs = ParseCertificates("cert", both);
  ASSERT_EQ(certs.size(), 2u);
  EXPECT_EQ(CertDer(certs[0].get()), CertDerOf("leaf.pem"));
  const std::string der = CertDerOf("leaf.pem");
  EXPECT_EQ(CertDer(ParseCertificates("cert", der).at(0).get()), der);
}

TEST(ParseCertificates, RefusesWhatIsNoCertificate) {
  const std::string not_cert = "-----BEGIN CERTIFICATE-----\nMAMCAQE=\n-----END CERTIFICATE-----\n";
  const Refusal bad_block = RefusalOf([&] { ParseCertificates("chain", not_cert); });
  EXPECT_EQ(bad_block.field, "chain");
  EXPECT_TRUE(bad_block.message.starts_with("a certificate in the file cannot be read: "))
      << bad_block.message;
  EXPECT_EQ(RefusalOf([] { ParseCertificates("cert", "hello"); }).message,
            "the file is neither a PEM certificate (-----BEGIN CERTIFICATE-----) nor a DER one");
  EXPECT_EQ(
      RefusalOf([] { ParseCertificates("cert", std::string(kMaxInputBytes + 1, 'x')); }).message,
      "the file is larger than 256 KB: is it a certificate?");
}

TEST(FromPem, PicksTheLeafAndOrdersTheChain) {
  const std::string leaf = CertDerOf("leaf.pem");
  const std::string inter = CertDerOf("inter.pem");
  const std::string root = CertDerOf("root.pem");
  const std::string other = CertDerOf("other_root.pem");
  struct Case {
    std::string name;
    std::string cert;
    std::string chain;
    std::string key;
    std::string want_leaf;
    std::vector<std::string> want_chain;
    bool want_key;
  };
  const Case cases[] = {
      {"separate files",
       Fixture("leaf.pem"),
       Fixture("chain.pem"),
       Fixture("leaf.key"),
       leaf,
       {inter, root},
       true},
      {"root first",
       Fixture("root.pem") + Fixture("inter.pem") + Fixture("leaf.pem"),
       "",
       Fixture("leaf.key"),
       leaf,
       {inter, root},
       true},
      {"key inside the certificate file",
       Fixture("leaf.pem") + Fixture("leaf.key"),
       "",
       "",
       leaf,
       {},
       true},
      {"repeat dropped",
       Fixture("leaf.pem"),
       Fixture("leaf.pem") + Fixture("inter.pem"),
       "",
       leaf,
       {inter},
       false},
      {"foreign key",
       Fixture("inter.pem") + Fixture("leaf.pem"),
       "",
       Fixture("rsa2048.key"),
       inter,
       {leaf},
       true},
      {"only CA certificates",
       Fixture("inter.pem") + Fixture("root.pem"),
       "",
       "",
       inter,
       {root},
       false},
      {"unrelated stays last",
       Fixture("leaf.pem"),
       Fixture("other_root.pem") + Fixture("root.pem") + Fixture("inter.pem"),
       "",
       leaf,
       {inter, root, other},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bundle bundle = FromPem(c.cert, c.chain, c.key, "");
    EXPECT_EQ(CertDer(bundle.leaf.get()), c.want_leaf);
    std::vector<std::string> chain;
    for (const CertPtr& cert : bundle.chain) chain.push_back(CertDer(cert.get()));
    EXPECT_EQ(chain, c.want_chain);
    EXPECT_EQ(bundle.key != nullptr, c.want_key);
  }
}

TEST(FromPem, RefusesMissingCertificatesAndPassesKeyRefusalsOn) {
  const Refusal blank = RefusalOf([] { FromPem("\n\n", "", Fixture("leaf.key"), ""); });
  EXPECT_EQ(blank.field, "cert");
  EXPECT_EQ(blank.message, "no certificate in the file");
  EXPECT_EQ(RefusalOf([] { FromPem(Fixture("leaf.key"), "", "", ""); }).message,
            "no certificate in the file");
  const Refusal chain = RefusalOf([] { FromPem(Fixture("leaf.pem"), "junk", "", ""); });
  EXPECT_EQ(chain.field, "chain");
  const Refusal key =
      RefusalOf([] { FromPem(Fixture("leaf.pem"), "", Fixture("leaf.iter1.pem"), "nope"); });
  EXPECT_EQ(key.field, "key");
  EXPECT_TRUE(key.password);
}

TEST(FromPem, LeavesNoErrorQueuedForAMalformedExtension) {
  // root.pem with its key usage's unused-bit count set to 8, which no BIT STRING may have.
  const std::string key_usage =
      Bytes({0x55, 0x1d, 0x0f, 0x01, 0x01, 0xff, 0x04, 0x04, 0x03, 0x02, 0x01, 0x06});
  std::string broken = key_usage;
  broken[10] = 0x08;
  const Bundle bundle = FromPem(PatchPem(Fixture("root.pem"), key_usage, broken), "", "", "");
  EXPECT_NE(bundle.leaf, nullptr);
  EXPECT_EQ(ERR_peek_error(), 0u);
}

// leaf.pfx with its MAC asking for 10,000,000 rounds: the 8-byte salt gives two bytes to the
// count, so no length around it changes.
std::string PfxAskingTenMillionRounds() {
  std::string pfx = Fixture("leaf.pfx");
  const std::string tail = Bytes({0x02, 0x02, 0x08, 0x00});
  EXPECT_TRUE(pfx.ends_with(tail));
  const size_t salt = pfx.size() - tail.size() - 10;
  EXPECT_EQ(pfx.substr(salt, 2), Bytes({0x04, 0x08}));
  const std::string salt_bytes = pfx.substr(salt + 2, 6);
  pfx.replace(salt, std::string::npos,
              Bytes({0x04, 0x06}) + salt_bytes + Bytes({0x02, 0x04, 0x00, 0x98, 0x96, 0x80}));
  return pfx;
}

TEST(FromPfx, ReadsUsualAndLegacyFiles) {
  for (const char* file : {"leaf.pfx", "leaf.legacy.pfx"}) {
    SCOPED_TRACE(file);
    const Bundle bundle = FromPfx(Fixture(file), "secret");
    EXPECT_EQ(CertDer(bundle.leaf.get()), CertDerOf("leaf.pem"));
    ASSERT_EQ(bundle.chain.size(), 2u);
    EXPECT_EQ(CertDer(bundle.chain[0].get()), CertDerOf("inter.pem"));
    EXPECT_EQ(CertDer(bundle.chain[1].get()), CertDerOf("root.pem"));
    ASSERT_NE(bundle.key, nullptr);
    EXPECT_TRUE(SameKey(bundle.leaf.get(), bundle.key.get()));
    EXPECT_EQ(ERR_peek_error(), 0u);
  }
}

TEST(FromPfx, Refusals) {
  const std::string wrong = "the password does not open the PFX file";
  struct Case {
    std::string name;
    std::string data;
    std::string password;
    std::string message;
    bool password_flag;
  };
  const Case cases[] = {
      {"empty", "", "secret", "the PFX file is empty", false},
      {"too large", std::string(kMaxInputBytes + 1, '\x30'), "secret",
       "the file is larger than 256 KB: is it a PFX file?", false},
      {"wrong password", Fixture("leaf.pfx"), "wrong", wrong, true},
      {"no password", Fixture("leaf.pfx"), "", wrong, true},
      {"legacy wrong password", Fixture("leaf.legacy.pfx"), "wrong", wrong, true},
      {"ten million rounds", PfxAskingTenMillionRounds(), "secret",
       "the PFX file asks for 10000000 key derivation rounds: at most 2000000 are read (export it "
       "again with the usual settings)",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Refusal refusal = RefusalOf([&] { FromPfx(c.data, c.password); });
    EXPECT_EQ(refusal.field, "pfx");
    EXPECT_EQ(refusal.message, c.message);
    EXPECT_EQ(refusal.password, c.password_flag);
  }
  const Refusal junk = RefusalOf([] { FromPfx("not a pfx", "secret"); });
  EXPECT_TRUE(junk.message.starts_with("the PFX file cannot be read: ")) << junk.message;
}

TEST(MaxPfxIterations, FindsTheLargestCountAfterASalt) {
  auto walk = [](const std::string& der) {
    return MaxPfxIterations(
        std::span(reinterpret_cast<const unsigned char*>(der.data()), der.size()));
  };
  const std::string salt = Bytes({0x04, 0x02, 0x01, 0x02});
  auto sequence = [](const std::string& body) {
    return Bytes({0x30, static_cast<int>(body.size())}) + body;
  };
  struct Case {
    std::string name;
    std::string der;
    int64_t want;
  };
  const Case cases[] = {
      {"real file", Fixture("leaf.pfx"), 2048},
      {"legacy file", Fixture("leaf.legacy.pfx"), 2048},
      {"patched file", PfxAskingTenMillionRounds(), 10000000},
      {"count after salt", sequence(salt + Bytes({0x02, 0x02, 0x08, 0x00})), 2048},
      {"integer without salt", sequence(Bytes({0x02, 0x03, 0x10, 0x00, 0x00})), 0},
      {"negative count", sequence(salt + Bytes({0x02, 0x01, 0xff})), 0},
      {"count past 2^31", sequence(salt + Bytes({0x02, 0x04, 0x7f, 0xff, 0xff, 0xff})), 2147483647},
      {"count past 64 bits", sequence(salt + Bytes({0x02, 0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0})),
       2147483647},
      {"inside octet string", Bytes({0x04, 0x09}) + sequence(salt + Bytes({0x02, 0x01, 0x05})), 5},
      {"truncated value ends the level",
       sequence(salt + Bytes({0x02, 0x01, 0x07})) + Bytes({0x30, 0x7f}), 7},
      {"length past the end", Bytes({0x30, 0x84, 0x7f, 0xff, 0xff, 0xff}) + salt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walk(c.der), c.want);
  }
  // Deeper than 12 levels is not walked.
  std::string deep = salt + Bytes({0x02, 0x01, 0x09});
  for (int level = 0; level < 13; ++level) deep = sequence(deep);
  EXPECT_EQ(walk(deep), 0);
  deep = salt + Bytes({0x02, 0x01, 0x09});
  for (int level = 0; level < 12; ++level) deep = sequence(deep);
  EXPECT_EQ(walk(deep), 9);
}

TEST(FromPfx, RefusesAnOverflowingCountWithTheCap) {
  const std::string der =
      Bytes({0x30, 0x0f, 0x04, 0x02, 0x01, 0x02, 0x02, 0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(
      RefusalOf([&] { FromPfx(der, "x"); }).message,
      "the PFX file asks for 2147483647 key derivation rounds: at most 2000000 are read (export it "
      "again with the usual settings)");
}

}  // namespace
}  // namespace ks::certs
