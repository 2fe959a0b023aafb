// The SQL Server sign-in kinds: parsing, availability, the user and secret checks with their
// exact messages, the connection keys each kind adds, and the masking of secrets.
#include "live/connectors/mssql_auth.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/errors.h"
#include "brand/brand.h"

namespace ks::live::connectors {
namespace {

TEST(MssqlAuthTest, ParseAuthMode) {
  const struct {
    std::string_view text;
    std::string want;  // "!" + message: refused
  } cases[] = {
      {"", ""},
      {"sql", ""},
      {"SQL", ""},
      {" Sql ", ""},
      {" Kerberos ", "kerberos"},
      {"Entra-Password", "entra-password"},
      {" NTLM ", "!unknown authentication \"ntlm\""},
  };
  for (const auto& c : cases) {
    if (c.want.starts_with("!")) {
      try {
        ParseAuthMode(c.text);
        ADD_FAILURE() << c.text << " was accepted";
      } catch (const InvalidArgument& e) {
        EXPECT_EQ(e.what(), c.want.substr(1)) << c.text;
      }
    } else {
      EXPECT_EQ(ParseAuthMode(c.text), c.want) << c.text;
    }
  }
  EXPECT_EQ(AuthModeString(""), "sql");
  EXPECT_EQ(AuthModeString("odd"), "odd");
  EXPECT_EQ(AuthModes().size(), 8u);
}

TEST(MssqlAuthTest, AuthAvailable) {
  const std::string product = brand::Product();
  const struct {
    std::string_view engine, mode, os;
    bool desktop;
    std::string want;
  } cases[] = {
      {"postgres", "", "linux", false, ""},
      {"postgres", "kerberos", "linux", false, "kerberos authentication is only for SQL Server"},
      {"mssql", "windows", "windows", false, ""},
      {"mssql", "windows", "linux", false,
       "\"Use this computer's Windows sign-in\" needs " + product +
           " to run on Windows; from macOS or Linux use a Windows account with its password, or "
           "Kerberos"},
      {"mssql", "kerberos", "linux", false, ""},
      {"mssql", "kerberos", "windows", false,
       "on Windows, Kerberos is what \"Use this computer's Windows sign-in\" and \"Windows "
       "account and password\" already use; choose one of those"},
      {"mssql", "entra-interactive", "linux", false,
       "browser sign-in needs the desktop edition: on a server nobody is at the machine to sign "
       "in; use a service principal or a managed identity"},
      {"mssql", "entra-interactive", "linux", true, ""},
      {"mssql", "entra-password", "linux", false, ""},
      {"mssql", "odd", "linux", false, "unknown authentication \"odd\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AuthAvailable(c.engine, c.mode, c.os, c.desktop), c.want) << c.engine << c.mode;
  }
}

TEST(MssqlAuthTest, UserAndSecretChecks) {
  const std::string kWindowsForm =
      "a Windows account is written DOMAIN\\user (for a local account of the database server, "
      "SERVERNAME\\user)";
  const struct {
    Auth auth;
    std::string user, password;
    std::string want;  // ValidateMssqlAuth's refusal, "" passes
  } cases[] = {
      {{}, "", "pw", "a SQL Server login needs the login name"},
      {{}, "sa", "", "a SQL Server login needs a password"},
      {{},
       "DOM\\sa",
       "pw",
       "a SQL Server login cannot contain \"\\\"; for a Windows account (DOMAIN\\user) choose a "
       "Windows sign-in"},
      {{}, "sa", "pw", ""},
      {{.mode = "windows-password"}, "DOMAIN\\user", "pw", ""},
      {{.mode = "windows-password"}, "user", "pw", kWindowsForm},
      {{.mode = "windows-password"}, "\\user", "pw", kWindowsForm},
      {{.mode = "windows-password"}, "DOMAIN\\", "pw", kWindowsForm},
      {{.mode = "windows"}, "", "", ""},
      {{.mode = "kerberos"}, "", "", ""},
      {{.mode = "kerberos", .keytab = "/k.keytab"},
       "",
       "",
       "Kerberos needs the principal, user or user@REALM"},
      {{.mode = "kerberos", .keytab = "/k.keytab"}, "svc", "", ""},
      {{.mode = "entra-service-principal", .certificate_path = "/c.pem"}, "app", "", ""},
      {{.mode = "entra-service-principal"},
       "app",
       "",
       "a Microsoft Entra service principal needs a client secret (or a certificate file)"},
      {{.mode = "entra-managed-identity"}, "", "", ""},
  };
  for (const auto& c : cases) {
    Config cfg{.user = c.user, .password = c.password, .auth = c.auth};
    std::string got;
    try {
      ValidateMssqlAuth(cfg);
    } catch (const InvalidArgument& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.auth.mode << " " << c.user;
  }
}

TEST(MssqlAuthTest, NormalizedKeepsOnlyTheKindsFields) {
  const Auth full{.mode = "windows",
                  .spn = "MSSQLSvc/db:1433",
                  .krb5_config = "/k.conf",
                  .keytab = "/k",
                  .cred_cache = "/c",
                  .realm = "R",
                  .tenant_id = "t",
                  .app_id = "a",
                  .certificate_path = "/p"};
  const Auth windows = full.Normalized();
  EXPECT_EQ(windows.spn, full.spn);
  EXPECT_EQ(windows.realm, "");
  EXPECT_EQ(windows.tenant_id, "");
  Auth kerberos = full;
  kerberos.mode = "kerberos";
  EXPECT_EQ(kerberos.Normalized().cred_cache, "/c");
  EXPECT_EQ(kerberos.Normalized().tenant_id, "");
  Auth principal = full;
  principal.mode = "entra-service-principal";
  EXPECT_EQ(principal.Normalized().certificate_path, "/p");
  EXPECT_EQ(principal.Normalized().app_id, "");
  Auth managed = full;
  managed.mode = "entra-managed-identity";
  EXPECT_EQ(managed.Normalized().tenant_id, "");
}

TEST(MssqlAuthTest, AuthParams) {
  const struct {
    Auth auth;
    std::string os;
    std::map<std::string, std::string> given;
    std::map<std::string, std::string> want;
    bool user_info;
  } cases[] = {
      {{}, "linux", {}, {}, true},
      {{.mode = "windows", .spn = "S"},
       "windows",
       {},
       {{"ServerSPN", "S"}, {"authenticator", "winsspi"}},
       false},
      {{.mode = "windows-password"}, "linux", {}, {{"authenticator", "ntlm"}}, true},
      {{.mode = "windows-password"}, "windows", {}, {{"authenticator", "winsspi"}}, true},
      {{.mode = "kerberos", .krb5_config = "/k.conf", .realm = "EX.ORG"},
       "linux",
       {},
       {{"authenticator", "krb5"}, {"krb5-configfile", "/k.conf"}, {"krb5-realm", "EX.ORG"}},
       true},
      {{.mode = "entra-password"}, "linux", {}, {{"encrypt", "true"}}, false},
      {{.mode = "entra-password"},
       "linux",
       {{"Encrypt", "disable"}},
       {{"Encrypt", "disable"}},
       false},
  };
  for (const auto& c : cases) {
    Config cfg{.user = "u", .password = "p", .auth = c.auth};
    std::map<std::string, std::string> params = c.given;
    const UserInfo info = MssqlAuthParams(c.os, params, cfg);
    EXPECT_EQ(params, c.want) << c.auth.mode;
    EXPECT_EQ(info.user, c.user_info ? "u" : "") << c.auth.mode;
    EXPECT_EQ(info.password, c.user_info ? "p" : "") << c.auth.mode;
  }
}

TEST(MssqlAuthTest, IsDriverAuthKey) {
  EXPECT_TRUE(IsDriverAuthKey("UID"));
  EXPECT_TRUE(IsDriverAuthKey("integrated security"));
  EXPECT_TRUE(IsDriverAuthKey("Pwd"));
  EXPECT_FALSE(IsDriverAuthKey("encrypt"));
  EXPECT_FALSE(IsDriverAuthKey(" uid"));
}

TEST(MssqlAuthTest, RedactSecret) {
  const std::string kMask = "••••••";
  const struct {
    std::string text, secret, want;
  } cases[] = {
      {"login ab failed", "ab", "login ab failed"},
      {"", "", ""},
      {"pw a@b c;", "a@b c", "pw " + kMask + ";"},
      {"q=a%40b+c", "a@b c", "q=" + kMask},
      {"/a@b%20c/", "a@b c", "/" + kMask + "/"},
      {"//u:a%40b%20c@h", "a@b c", "//u:" + kMask + "@h"},
      {"nothing here", "a@b c", "nothing here"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactSecret(c.text, c.secret), c.want) << c.text;
}

TEST(MssqlAuthTest, RedactErrKeepsTheErrorWithoutTheSecret) {
  const std::exception_ptr plain = std::make_exception_ptr(Unavailable("host unreachable"));
  EXPECT_EQ(RedactErr(plain, "secret"), plain);
  EXPECT_EQ(RedactErr(nullptr, "secret"), nullptr);
  const std::exception_ptr leaking =
      std::make_exception_ptr(Unavailable("login failed for sqlserver://sa:s3cret@db"));
  const std::exception_ptr masked = RedactErr(leaking, "s3cret");
  ASSERT_NE(masked, leaking);
  try {
    std::rethrow_exception(masked);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "login failed for sqlserver://sa:••••••@db");
  }
}

}  // namespace
}  // namespace ks::live::connectors
