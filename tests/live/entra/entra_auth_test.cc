/*
 * Runs the token source for its non-interactive modes against a fake directory and metadata
 * endpoint that record what they are asked. A test fills EntraSettings, builds an EntraAuth, calls
 * Token with a resource and the authority the server named, then looks at the token, the recorded
 * request or the failure text. Further tests cover the tenant rules, the sign-in mark on the
 * context and the masking of secrets.
 */
#include "live/entra/entra_auth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "live/entra/fake_entra.h"
#include "support/temp_dir.h"

namespace ks::live::entra {
namespace {

using ks::testing::FakeEntra;
using ks::testing::SeenRequest;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kResource = "https://database.windows.net/";
// The double slash is intended: the resource ends in a slash and "/.default" is added to it
// unchanged.
constexpr const char* kScope = "https://database.windows.net//.default";

// Fills in only what each test needs to reach the fake. Tenant, user and secrets stay at their
// defaults until a test sets them.
EntraSettings SettingsFor(const FakeEntra& fake, std::string mode) {
  EntraSettings settings;
  settings.mode = std::move(mode);
  settings.endpoints = fake.endpoints();
  settings.http = FakeEntra::Client();
  return settings;
}

// A field that was not sent reads "<absent>", which lets a table row demand that it is missing.
std::string Field(const SeenRequest& seen, const std::string& name) {
  const auto it = seen.fields.find(name);
  return it == seen.fields.end() ? "<absent>" : it->second;
}

// Turns a failure into text that can be compared. A call that succeeds gives "<no failure>", so a
// missing refusal shows up as a mismatch.
std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no failure>";
}

// A configured tenant wins over the one in the server's authority: "contoso" with ".../other" asks
// /contoso. Without one, the last part of the authority is used: ".../learnt" asks /learnt.
// Managed identity asks the metadata path instead and takes no tenant from either place.
TEST(EntraToken, EachKindAsksItsEndpointWithItsGrant) {
  ks::testing::TempDir dir;
  const ks::testing::TestCertificate cert = ks::testing::MakeTestCertificate(dir.path());
  struct Case {
    std::string name;
    std::string mode, tenant, app_id, certificate_path, user, password;
    std::string authority;  // what the server names
    std::string path;       // where the token request goes
    // Only the fields that matter for the row. Others may be sent without failing the test.
    std::map<std::string, std::string> fields;
  };
  const std::vector<Case> cases = {
      {"client secret",
       "entra-service-principal",
       "contoso",
       "",
       "",
       FakeEntra::kClientId,
       FakeEntra::kSecret,
       "https://login.example/other",
       "/contoso/oauth2/v2.0/token",
       {{"grant_type", "client_credentials"},
        {"client_id", FakeEntra::kClientId},
        {"client_secret", FakeEntra::kSecret},
        {"scope", kScope}}},
      {"certificate, PEM",
       "entra-service-principal",
       "contoso",
       "",
       cert.pem.string(),
       FakeEntra::kClientId,
       "",
       "",
       "/contoso/oauth2/v2.0/token",
       {{"grant_type", "client_credentials"},
        {"client_secret", "<absent>"},
        {"client_assertion_type", "urn:ietf:params:oauth:client-assertion-type:jwt-bearer"}}},
      {"certificate, encrypted PEM",
       "entra-service-principal",
       "contoso",
       "",
       cert.encrypted_pem.string(),
       FakeEntra::kClientId,
       ks::testing::TestCertificate::kPassword,
       "",
       "/contoso/oauth2/v2.0/token",
       {{"grant_type", "client_credentials"}}},
      {"certificate, PKCS#12",
       "entra-service-principal",
       "",
       "",
       cert.p12.string(),
       FakeEntra::kClientId,
       ks::testing::TestCertificate::kPassword,
       "https://login.example/learnt",
       "/learnt/oauth2/v2.0/token",
       {{"grant_type", "client_credentials"}}},
      {"password, tenant learnt, public client",
       "entra-password",
       "",
       "",
       "",
       FakeEntra::kUser,
       FakeEntra::kPassword,
       "https://login.example/learnt-tenant",
       "/learnt-tenant/oauth2/v2.0/token",
       {{"grant_type", "password"},
        {"client_id", std::string(kPublicClientId)},
        {"username", FakeEntra::kUser},
        {"password", FakeEntra::kPassword}}},
      {"password, own application",
       "entra-password",
       "fabrikam",
       "my-app",
       "",
       FakeEntra::kUser,
       FakeEntra::kPassword,
       "https://login.example/ignored",
       "/fabrikam/oauth2/v2.0/token",
       {{"client_id", "my-app"}}},
      {"managed identity, system-assigned",
       "entra-managed-identity",
       "",
       "",
       "",
       "",
       "",
       "https://login.example/some-tenant",
       "/metadata/identity/oauth2/token",
       {{"resource", kResource}, {"client_id", "<absent>"}, {"api-version", "2018-02-01"}}},
      {"managed identity, user-assigned",
       "entra-managed-identity",
       "",
       "",
       "",
       "mi-client",
       "",
       "https://login.example/some-tenant",
       "/metadata/identity/oauth2/token",
       {{"resource", kResource}, {"client_id", "mi-client"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each row, so the counts and the token numbering start afresh: "token-1" and
    // one seen request show that the row needed a single request.
    FakeEntra fake;
    // The test certificate is made at run time, so the fake has to be given it for the rows that
    // sign with it.
    fake.TrustCertificate(cert.cert_pem);
    EntraSettings settings = SettingsFor(fake, c.mode);
    settings.tenant_id = c.tenant;
    settings.app_id = c.app_id;
    settings.certificate_path = c.certificate_path;
    // For a managed identity the user is the client ID of a user-assigned identity. Left empty, no
    // client_id is sent and the machine's own identity is meant.
    settings.user = c.user;
    settings.password = c.password;
    std::unique_ptr<EntraAuth> auth = NewEntraAuth(settings);
    EXPECT_EQ(auth->Token(Context(), kResource, c.authority), "token-1");
    // Stops the test when nothing was recorded, since front() on an empty list is undefined.
    ASSERT_EQ(fake.seen().size(), 1u);
    const SeenRequest seen = fake.seen().front();
    EXPECT_EQ(seen.path, c.path);
    for (const auto& [name, value] : c.fields) EXPECT_EQ(Field(seen, name), value) << name;
    if (c.mode == "entra-managed-identity") {
      // Azure's instance metadata service refuses requests that do not carry the header "Metadata:
      // true".
      EXPECT_EQ(seen.metadata_header, "true");
    }
  }
}

// "/.default" is added even behind a trailing slash, which gives "//.default", but not a second
// time when the resource already ends in it.
TEST(EntraToken, ScopeIsTheResourceWithDefaultOnce) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://database.windows.net/", "https://database.windows.net//.default"},
      {"https://db.example", "https://db.example/.default"},
      {"https://db.example/.default", "https://db.example/.default"},
  };
  for (const auto& [resource, scope] : cases) {
    FakeEntra fake;
    EntraSettings settings = SettingsFor(fake, "entra-service-principal");
    settings.tenant_id = "contoso";
    settings.user = FakeEntra::kClientId;
    settings.password = FakeEntra::kSecret;
    NewEntraAuth(settings)->Token(Context(), resource, "");
    EXPECT_EQ(Field(fake.seen().at(0), "scope"), scope) << resource;
  }
}

// A token good for 3600 seconds is kept, so two calls make one request. One good for 60 seconds is
// already too near its end to be reused, so the second call asks again.
TEST(EntraToken, KeptUntilShortlyBeforeExpiry) {
  for (const auto& [expires_in, requests] :
       std::vector<std::pair<int, size_t>>{{3600, 1}, {60, 2}}) {
    FakeEntra fake;
    fake.SetExpiresIn(expires_in);
    EntraSettings settings = SettingsFor(fake, "entra-managed-identity");
    std::unique_ptr<EntraAuth> auth = NewEntraAuth(settings);
    const std::string first = auth->Token(Context(), kResource, "");
    const std::string second = auth->Token(Context(), kResource, "");
    EXPECT_EQ(fake.seen().size(), requests) << expires_in;
    // With two requests nothing is said about the values; only a kept token has to be the same
    // string.
    if (requests == 1) {
      EXPECT_EQ(first, second);
    }
  }
}

// A service principal must know its directory, so without a tenant it fails and does not fall back
// to a general endpoint as the password mode does.
TEST(EntraToken, ServicePrincipalWithoutTenantFailsAndTheNextLoginTriesAgain) {
  FakeEntra fake;
  EntraSettings settings = SettingsFor(fake, "entra-service-principal");
  settings.user = FakeEntra::kClientId;
  settings.password = FakeEntra::kSecret;
  std::unique_ptr<EntraAuth> auth = NewEntraAuth(settings);
  // Three authorities that yield no tenant: no path, nothing at all, and a path with a query
  // behind it.
  for (const char* authority : {"https://login.example/", "", "https://login.example/a?b"}) {
    EXPECT_EQ(MessageOf([&] { auth->Token(Context(), kResource, authority); }),
              "the server did not name its directory (tenant); enter the tenant ID")
        << authority;
  }
  // The same object is used after three failures, so a failure must not be remembered. "token-1"
  // and the first recorded path show that the failed logins never reached the directory.
  EXPECT_EQ(auth->Token(Context(), kResource, "https://login.example/t2"), "token-1");
  EXPECT_EQ(fake.seen().at(0).path, "/t2/oauth2/v2.0/token");
}

// A refusal has to stay useful, with HTTP status, error code and description, while the secret is
// taken out wherever the service repeats it.
TEST(EntraToken, RefusalsAndOutagesSayWhatHappenedWithoutTheSecret) {
  FakeEntra fake;
  EntraSettings settings = SettingsFor(fake, "entra-service-principal");
  settings.tenant_id = "contoso";
  settings.user = FakeEntra::kClientId;
  settings.password = FakeEntra::kSecret;
  // A service that echoes what it was sent, as typed and form-encoded.
  fake.RefuseWith("invalid_client", std::string("AADSTS7000215: Invalid client secret ") +
                                        FakeEntra::kSecret + " / s3cret+value%26more");
  const std::string refused =
      MessageOf([&] { NewEntraAuth(settings)->Token(Context(), kResource, ""); });
  EXPECT_THAT(refused, HasSubstr("refused the token request (HTTP 401): invalid_client: "
                                 "AADSTS7000215: Invalid client secret"));
  // This piece is common to the typed and the encoded spelling, so one check covers both.
  EXPECT_THAT(refused, Not(HasSubstr("s3cret")));
  // Entra descriptions usually go on with trace details behind the message; these are not passed
  // on.
  EXPECT_THAT(refused, Not(HasSubstr("Trace ID")));

  settings.endpoints.authority = "http://127.0.0.1:1";  // nothing listens there
  // The settings still hold tenant and secret, so only the unreachable address can be the cause.
  // The message names the full URL that was tried, tenant included.
  const std::string down =
      MessageOf([&] { NewEntraAuth(settings)->Token(Context(), kResource, ""); });
  EXPECT_THAT(down, HasSubstr("Microsoft Entra ID did not answer at "
                              "http://127.0.0.1:1/contoso/oauth2/v2.0/token"));

  EntraSettings managed = SettingsFor(fake, "entra-managed-identity");
  managed.endpoints.metadata = "http://127.0.0.1:1/metadata";
  // The word ManagedIdentityCredential matters beyond this message: ExplainMssqlLogin looks for
  // it, in the managed identity mode, to choose its explanation.
  EXPECT_THAT(
      MessageOf([&] { NewEntraAuth(managed)->Token(Context(), kResource, ""); }),
      HasSubstr("ManagedIdentityCredential: the instance metadata endpoint did not answer"));
}

// The authority comes from the server and ends up in the path of a request that carries a
// password, so text that does not look like a tenant must not be put there.
TEST(EntraToken, TenantFromTheServerCannotChangeTheAddress) {
  FakeEntra fake;
  EntraSettings settings = SettingsFor(fake, "entra-password");
  settings.user = FakeEntra::kUser;
  settings.password = FakeEntra::kPassword;
  // Not a tenant: ignored, so the public "organizations" endpoint is asked.
  NewEntraAuth(settings)->Token(Context(), kResource, "https://login.example/..%2Fevil#x");
  EXPECT_EQ(fake.seen().at(0).path, "/organizations/oauth2/v2.0/token");
}

// The empty mode is shown as "sql" in the message. The interactive mode is refused here because
// the settings leave desktop unset.
TEST(EntraAuth, RefusesKindsThatAreNotEntra) {
  FakeEntra fake;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "sql is not a Microsoft Entra mode"},
      {"kerberos", "kerberos is not a Microsoft Entra mode"},
      {"entra-interactive",
       "browser sign-in needs the desktop edition: on a server nobody is at the machine to sign "
       "in; use a service principal or a managed identity"},
  };
  for (const auto& [mode, message] : cases) {
    // Only NewEntraAuth is called, so these modes must be refused when the object is built and not
    // at the first login.
    EXPECT_EQ(MessageOf([&] { NewEntraAuth(SettingsFor(fake, mode)); }), message) << mode;
  }
  // An unknown name with the "entra-" prefix may pass the first check, so Token is called too; the
  // text is the same wherever the refusal comes from.
  EXPECT_EQ(MessageOf([&] {
              NewEntraAuth(SettingsFor(fake, "entra-bogus"))->Token(Context(), kResource, "t");
            }),
            "entra-bogus is not a Microsoft Entra mode");
}

// The wildcard stands only while no tenant is configured. Setting one empties the list, so an
// empty list must not be read as "any".
TEST(EntraAuth, AllowedTenantsFollowTheConfiguredOne) {
  FakeEntra fake;
  EntraSettings settings = SettingsFor(fake, "entra-managed-identity");
  EXPECT_EQ(NewEntraAuth(settings)->Allowed(), std::vector<std::string>{"*"});
  settings.tenant_id = "contoso";
  EXPECT_TRUE(NewEntraAuth(settings)->Allowed().empty());
}

// The mark is off by default, and WithSignIn leaves the context it was given unmarked. A context
// derived from a marked one, here through WithJob, must keep the mark, or the connection test
// would lose its right to open a browser on the way down.
TEST(EntraAuth, SignInMarkIsCarriedByTheContext) {
  const Context plain;
  EXPECT_FALSE(SignInAllowed(plain));
  EXPECT_TRUE(SignInAllowed(WithSignIn(plain)));
  EXPECT_TRUE(SignInAllowed(WithSignIn(plain).WithJob("test")));
  SignIn(nullptr, WithSignIn(plain));  // a connector without a token source: nothing to do
}

// Both spellings are found: "a b&c" as typed and "a+b%26c" as a form sends it. Each becomes six
// bullets, although they are five and seven characters long, so the mask does not give away the
// length.
TEST(MaskSecret, MasksTypedAndFormEncodedForms) {
  EXPECT_EQ(MaskSecret("a b&c and a+b%26c", "a b&c"),
            "\u2022\u2022\u2022\u2022\u2022\u2022 and \u2022\u2022\u2022\u2022\u2022\u2022");
  // A secret of two characters is left alone, as masking it would also hit ordinary words that
  // contain those letters.
  EXPECT_EQ(MaskSecret("ab in text", "ab"), "ab in text");
}

}  // namespace
}  // namespace ks::live::entra
