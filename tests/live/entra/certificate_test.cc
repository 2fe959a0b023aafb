/*
 * Checks how the certificate file of a service principal is read and turned into a signed
 * assertion. Bad files take the way of a login, NewEntraAuth and then Token, and the failure text
 * is compared; a good PEM file is loaded directly and its assertion taken apart. No fake directory
 * is set up, since the tests need no answer from one.
 */
#include "live/entra/certificate.h"

#include <absl/strings/escaping.h>
#include <absl/strings/str_split.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/strings.h"
#include "live/entra/entra_auth.h"
#include "live/entra/fake_entra.h"
#include "support/temp_dir.h"

namespace ks::live::entra {
namespace {

using ks::testing::TestCertificate;
using ::testing::HasSubstr;

// Follows each reason in the table below, so the whole message can be compared and not just its
// start.
constexpr std::string_view kHint =
    " (it must hold the certificate and its private key, PEM or PKCS#12; the password field "
    "unlocks it)";

TEST(CertificateFile, BadFilesSayWhatIsWrong) {
  ks::testing::TempDir dir;
  const TestCertificate cert = ks::testing::MakeTestCertificate(dir.path());
  const std::filesystem::path junk = dir / "junk.bin";
  // The length is given because the bytes contain a zero, at which a string built from the bare
  // literal would stop. Four escaped bytes and 24 characters make 28.
  WriteFileAtomic(junk, std::string("\x30\x82\x01\x00not a certificate at all", 28));
  struct Case {
    std::filesystem::path path;
    std::string password;
    std::string reason;
  };
  // An encrypted key gives the same reason for an empty password as for a wrong one, while PKCS#12
  // cannot tell a wrong password from a damaged file and says so.
  const std::vector<Case> cases = {
      {junk, "", "it is neither PEM nor PKCS#12"},
      {cert.p12, "wrong-password", "wrong password, or the file is damaged"},
      {cert.encrypted_pem, "wrong-password", "the password does not unlock its private key"},
      {cert.encrypted_pem, "", "the password does not unlock its private key"},
      {cert.cert_only, "", "no private key in it"},
  };
  for (const Case& c : cases) {
    EntraSettings settings;
    settings.mode = "entra-service-principal";
    settings.tenant_id = "contoso";
    settings.user = "app";
    settings.certificate_path = c.path.string();
    settings.password = c.password;
    try {
      // Building and asking both stand inside the try, so the test holds whether the file is read
      // early or at the first token.
      NewEntraAuth(settings)->Token(Context(), "https://db.example/", "");
      ADD_FAILURE() << c.path << " was accepted";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()),
                ks::StrCat("the certificate file ", c.path.string(), ": ", c.reason, kHint))
          << c.path;
    }
  }
}

// A file that cannot be read is reported with a prefix of its own, apart from files that were read
// but cannot be used.
TEST(CertificateFile, MissingFileIsAReadingFailure) {
  EntraSettings settings;
  settings.mode = "entra-service-principal";
  settings.tenant_id = "contoso";
  settings.user = "app";
  settings.certificate_path = "/nonexistent/cert.pem";
  EXPECT_THAT([&] { NewEntraAuth(settings)->Token(Context(), "https://db.example/", ""); },
              ::testing::ThrowsMessage<std::exception>(
                  ::testing::StartsWith("reading the certificate file: ")));
}

TEST(CertificateFile, AssertionNamesTheClientAndTheAudience) {
  ks::testing::TempDir dir;
  const TestCertificate cert = ks::testing::MakeTestCertificate(dir.path());
  // This PEM file holds an unencrypted key, so the password is empty.
  const ClientCertificate loaded = LoadClientCertificate(ReadFile(cert.pem), "");
  const std::string jwt =
      SignedAssertion(loaded, "app-1", "https://login.example/t/oauth2/v2.0/token",
                      absl::FromUnixSeconds(1700000000));
  const std::vector<std::string> parts = absl::StrSplit(jwt, '.');
  // A signed JWT has three parts, header, claims and signature, joined by dots. Stopping here on
  // another count keeps parts[1] from reading past the end.
  ASSERT_EQ(parts.size(), 3u);
  std::string claims;
  // JWT parts use the URL-safe base64 alphabet, which the plain decoder would not accept
  // throughout.
  ASSERT_TRUE(absl::WebSafeBase64Unescape(parts[1], &claims));
  EXPECT_THAT(claims, HasSubstr(R"("aud":"https://login.example/t/oauth2/v2.0/token")"));
  EXPECT_THAT(claims, HasSubstr(R"("iss":"app-1","sub":"app-1")"));
  EXPECT_THAT(claims, HasSubstr(R"("nbf":1700000000)"));
  // The assertion lives ten minutes from the time passed in: 1700000000 + 600 = 1700000600. A
  // fixed time keeps the claims the same on each run.
  EXPECT_THAT(claims, HasSubstr(R"("exp":1700000600)"));
}

}  // namespace
}  // namespace ks::live::entra
