// Turning a live source's form settings into connector settings, and the sign-in rules.
#include "plugins/live/settings.h"

#include <gtest/gtest.h>

#include "brand/brand.h"
#include "plugin/errors.h"
#include "plugins/live/sign_in.h"

namespace ks::plugins::live {
namespace {

// A configuration that is accepted as it stands, so a test case needs to give only the settings it
// changes. The blanks around the host and the password are deliberate test data: the host must
// lose them and the password must keep them.
plugin::Config Base(std::map<std::string, std::string> extra = {}) {
  plugin::Config config;
  config.name = "shop";
  config.settings = {{"host", " db.local "}, {"database", "shop"}, {"user", "reader"}};
  for (auto& [key, value] : extra) config.settings[key] = value;
  config.secrets = {{"password", " s3cret "}};
  return config;
}

// The id must be one that FindKind knows, because its result is dereferenced without a check.
const Kind& K(std::string_view id) { return *FindKind(id); }

// The field and reason of the refusal, or "" when the settings are accepted.
std::string Refusal(std::string_view kind, const plugin::Config& config) {
  // Only plugin::Invalid counts as a refusal; an exception of another type escapes and fails the
  // test. The text compared has the form "field: reason".
  try {
    ConnectorConfig(K(kind), config);
    return "";
  } catch (const plugin::Invalid& e) {
    return e.what();
  }
}

TEST(LiveSettingsTest, BuildsTheConnectorSettings) {
  // The kind "mariadb" runs on the "mysql" engine, and its port and limits come from defaults
  // because Base sets none. The blank item between the commas in the schemas is dropped.
  const connectors::Config cc = ConnectorConfig(K("mariadb"), Base({{"schemas", " a, ,b "}}));
  EXPECT_EQ(cc.engine, "mysql");
  EXPECT_EQ(cc.host, "db.local");
  EXPECT_EQ(cc.port, 3306);
  EXPECT_EQ(cc.password, " s3cret ");  // secrets are used untrimmed
  EXPECT_EQ(cc.schemas, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(cc.limits.max_rows, 5000);
  EXPECT_EQ(cc.limits.max_concurrent, 2);
  EXPECT_EQ(cc.limits.full_scan_row_limit, 1000000);
  EXPECT_EQ(cc.limits.query_timeout, absl::Seconds(30));
}

TEST(LiveSettingsTest, RefusesUnusableSettings) {
  struct Case {
    // The rows for the "windows" sign-in and for "strict" encryption expect the wording given on a
    // system that is not Windows and uses the FreeTDS driver, so they depend on where the test
    // runs.
    std::string kind;
    // Laid over Base, so one row may change several settings. Oracle with an empty host shows why
    // that matters: "ORCLPDB1" is refused, but "db1:1521/ORCLPDB1" carries its own server and
    // passes.
    std::map<std::string, std::string> settings;
    // Empty when the settings must be accepted.
    std::string refusal;
  } cases[] = {
      {"postgres", {{"host", " "}}, "host: the server address is required"},
      {"mssql", {{"host", ""}}, "host: the server address is required"},
      {"postgres", {{"database", ""}}, "database: the database name is required"},
      {"oracle",
       {{"database", ""}},
       "database: the service name, SID or connect string is required"},
      // A plain service name needs the host; a connect string names its own server.
      {"oracle",
       {{"host", ""}, {"database", "ORCLPDB1"}},
       "database: the host is required with a service name or SID (or give an EZConnect string, "
       "a connect descriptor, or a tnsnames.ora alias from an uploaded wallet)"},
      {"oracle", {{"host", ""}, {"database", "db1:1521/ORCLPDB1"}}, ""},
      {"oracle",
       {{"database", "(DESCRIPTION=(ADDRESS=(HOST=h))"}},
       "database: the connect descriptor's parentheses do not match"},
      {"postgres", {{"port", "0"}}, "port: the port must be a number between 1 and 65535"},
      {"postgres", {{"port", "65536"}}, "port: the port must be a number between 1 and 65535"},
      {"postgres", {{"port", "+5"}}, "port: the port must be a number between 1 and 65535"},
      {"postgres", {{"params", "# note\n\n=x"}}, "params: line 3 is not key=value"},
      {"postgres", {{"params", "novalue"}}, "params: line 1 is not key=value"},
      {"postgres",
       {{"params", "db_Password=x"}},
       "params: \"db_Password\" looks like a secret: put it in a password field, never in the "
       "driver parameters"},
      {"postgres",
       {{"params", "client_secret_x=1"}},
       "params: \"client_secret_x\" looks like a secret: put it in a password field, never in "
       "the driver parameters"},
      {"postgres",
       {{"params", "authToken=1"}},
       "params: \"authToken\" looks like a secret: put it in a password field, never in the "
       "driver parameters"},
      {"mssql", {{"params", "UID=x"}}, "params: \"UID\" is set by the sign-in choice; remove it"},
      {"postgres", {{"params", "UID=x"}}, ""},
      {"postgres", {{"encryption", "strict"}}, "encryption: not one of the choices offered"},
      {"mysql", {{"encryption", "true"}}, ""},
      {"oracle", {{"connect_by", "tns"}}, "connect_by: choose service name, SID or connect string"},
      {"postgres", {{"user", ""}}, "user: the user name is required"},
      {"postgres",
       {{"max_rows", "-1"}},
       "query_timeout_seconds: limits must be 0 (the default) or more"},
      {"postgres", {{"max_rows", "lots"}}, "max_rows: must be a whole number"},
      {"postgres",
       {{"max_concurrent", "17"}},
       "max_concurrent: must be from 1 to 16 (0 or blank = the default, 2)"},
      {"postgres",
       {{"max_concurrent", "-1"}},
       "max_concurrent: must be from 1 to 16 (0 or blank = the default, 2)"},
      {"mssql", {{"auth", "magic"}}, "auth: unknown authentication \"magic\""},
      {"mssql",
       {{"auth", "windows"}},
       "auth: \"Use this computer's Windows sign-in\" needs " + brand::Product() +
           " to run on Windows; from macOS or Linux use a Windows account with its password, or "
           "Kerberos"},
      {"mssql",
       {{"auth", "windows-password"}, {"user", "ana"}},
       "user: a Windows account is written DOMAIN\\user (for a local account of the database "
       "server, SERVERNAME\\user)"},
      {"mssql",
       {{"auth", "kerberos"}, {"user", ""}, {"keytab", "/etc/svc.keytab"}},
       "user: Kerberos needs the principal, user or user@REALM"},
      {"mssql",
       {{"encryption", "strict"}},
       "encryption: encryption \"strict\" (TDS 8) cannot be used: this system's SQL Server "
       "driver (FreeTDS 1.3) does not speak it; choose \"true\" (encrypted, the server's "
       "certificate checked)"},
      {"mssql",
       {{"params", "MultiSubnetFailover=yes"}},
       "params: driver parameter \"MultiSubnetFailover\" is not one the SQL Server driver "
       "understands; remove it from the driver parameters"},
      {"mssql",
       {{"user", "CORP\\ana"}},
       "user: a SQL Server login cannot contain \"\\\"; for a Windows account (DOMAIN\\user) "
       "choose a Windows sign-in"},
  };
  for (const Case& c : cases) {
    // The label shows the first key in alphabetical order, which in a row with several settings
    // need not be the one refused.
    EXPECT_EQ(Refusal(c.kind, Base(c.settings)), c.refusal)
        << c.kind << " " << c.settings.begin()->first;
  }
}

// A saved address can only name the server the form shows: no text that the connection
// string would read as something else, and no driver parameter that replaces the server,
// port or account. Link-local and metadata addresses are warned about in the form, not refused.
TEST(LiveSettingsTest, TheServerAddressIsTheOneInTheForm) {
  // Meant for blanks and control characters inside the address; those around it are trimmed first
  // and do no harm.
  const std::string spaces =
      "host: the server address must not contain spaces or control characters";
  const std::string not_host = "host: the server address must be a host name or an IP address";
  // Starts with a space because each row puts the quoted parameter name in front, spelled as the
  // user wrote it.
  const std::string overrides = " would override the server, port or user of the form; remove it";
  // The row with the zero byte passes an explicit length of 4; a plain literal would end at "db"
  // and be accepted. The characters "/", "?" and "@" have a meaning in connection URLs, and a
  // comma would name two servers. A backslash is accepted for SQL Server, where it separates the
  // instance name.
  struct Case {
    std::string kind;
    // Parameter names are matched without regard to case, so "Host" is refused like "host".
    // Parameters that leave the address alone, such as sslmode, pass.
    std::map<std::string, std::string> settings;
    std::string refusal;
  } cases[] = {
      {"postgres", {{"host", "db\nevil"}}, spaces},
      {"postgres", {{"host", "db.local\n"}}, ""},  // surrounding blanks are trimmed
      {"mysql", {{"host", "db local"}}, spaces},
      {"mysql", {{"host", std::string("db\0x", 4)}}, spaces},
      {"mssql", {{"host", "db\tx"}}, spaces},
      {"postgres", {{"host", "db.local/other?hostaddr=10.0.0.1"}}, not_host},
      {"postgres", {{"host", "evil@db.local"}}, not_host},
      {"postgres", {{"host", "a,b"}}, not_host},
      {"mssql", {{"host", "db\\SQLEXPRESS"}}, ""},  // a named instance
      {"postgres",
       {{"host", "0.0.0.0"}},
       "host: 0.0.0.0 names no server: give the database server's name or IP address"},
      {"mysql",
       {{"host", "::"}},
       "host: :: names no server: give the database server's name or IP address"},
      {"postgres", {{"host", "169.254.169.254"}}, ""},
      {"postgres", {{"host", "fe80::1%eth0"}}, ""},
      {"postgres", {{"host", "::1"}}, ""},
      {"postgres", {{"params", "hostaddr=169.254.169.254"}}, "params: \"hostaddr\"" + overrides},
      {"postgres", {{"params", "Host=other"}}, "params: \"Host\"" + overrides},
      {"postgres", {{"params", "port=1"}}, "params: \"port\"" + overrides},
      {"postgres", {{"params", "user=postgres"}}, "params: \"user\"" + overrides},
      {"postgres", {{"params", "service=prod"}}, "params: \"service\"" + overrides},
      {"postgres", {{"params", "servicefile=/tmp/x"}}, "params: \"servicefile\"" + overrides},
      {"mysql", {{"params", "host=other"}}, "params: \"host\"" + overrides},
      {"postgres", {{"params", "sslmode=disable\napplication_name=x"}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Refusal(c.kind, Base(c.settings)), c.refusal)
        << c.kind << " " << c.settings.begin()->second;
  }
}

TEST(LiveSettingsTest, PasswordRulesFollowTheSignIn) {
  // One configuration is changed step by step, so the order of the checks matters: each refusal
  // depends on what the earlier steps left in place.
  plugin::Config config = Base({{"auth", "kerberos"}});
  // Base supplies a password, which would hide the rules tested here. Kerberos does without one.
  config.secrets.clear();
  EXPECT_EQ(Refusal("mssql", config), "");
  config.settings["auth"] = "entra-service-principal";
  EXPECT_EQ(Refusal("mssql", config),
            "password: a Microsoft Entra service principal needs a client secret (or a "
            "certificate file)");
  // A certificate file takes the place of the client secret.
  config.settings["certificate_path"] = "/etc/app.pem";
  EXPECT_EQ(Refusal("mssql", config), "");
  // The certificate path is still set, but it does not stand in for the password of a SQL Server
  // login. The mode is recognised in capitals too.
  config.settings["auth"] = "SQL";
  EXPECT_EQ(Refusal("mssql", config), "password: a SQL Server login needs a password");
  // PostgreSQL asks for its password in its own words, whatever the leftover "auth" setting says.
  EXPECT_EQ(Refusal("postgres", config), "password: the password is required");
}

TEST(LiveSettingsTest, ParamsEncryptionAndLimits) {
  // Blanks around parameter names and values are trimmed, and a parameter written twice takes its
  // last value: application_name goes from "ks" to "kestrel".
  const connectors::Config pg = ConnectorConfig(
      K("postgres"),
      Base({{"encryption", "require"},
            {"params", "  sslmode = disable \napplication_name = ks\napplication_name=kestrel"},
            {"full_scan_row_limit", "-5"},
            {"max_concurrent", "0"},
            {"query_timeout_seconds", "7"},
            {"max_rows", "10"},
            {"read_uncommitted", "yes"}}));
  EXPECT_EQ(pg.params.at("sslmode"), "disable");  // a written parameter wins over the choice
  EXPECT_EQ(pg.params.at("application_name"), "kestrel");
  // The negative value -5 is stored as -1, unlike a negative max_rows, which is refused.
  EXPECT_EQ(pg.limits.full_scan_row_limit, -1);
  // Zero means the default, not a limit of none.
  EXPECT_EQ(pg.limits.max_concurrent, 2);
  EXPECT_EQ(pg.limits.query_timeout, absl::Seconds(7));
  EXPECT_EQ(pg.limits.max_rows, 10);
  EXPECT_FALSE(pg.read_uncommitted);  // SQL Server only

  const connectors::Config ms =
      ConnectorConfig(K("mssql"), Base({{"read_uncommitted", " TRUE "}, {"encryption", "true"}}));
  // The flag is read after trimming and without regard to case.
  EXPECT_TRUE(ms.read_uncommitted);
  // For SQL Server the form's choice travels as the driver parameter "encrypt"; for PostgreSQL the
  // matching one is "sslmode".
  EXPECT_EQ(ms.params.at("encrypt"), "true");
  EXPECT_EQ(ms.port, 1433);
}

TEST(LiveSettingsTest, RedactSecretMasksEveryForm) {
  // The secret "a b&c" appears plain, as "a+b%26c" and as "a%20b&c". Each becomes the same six
  // dots, so neither the encoding nor the length shows. Masking only the plain form would leave
  // the secret readable in URLs.
  EXPECT_EQ(RedactSecret("password for a b&c failed; url a+b%26c, a%20b&c", "a b&c"),
            "password for •••••• failed; url ••••••, ••••••");
  EXPECT_EQ(RedactSecret("login ab failed", "ab"), "login ab failed");  // too short to mask
}

TEST(LiveSettingsTest, SignInModes) {
  // The SQL login is the default mode and is represented by an empty string, so code that compares
  // modes must not look for "sql".
  EXPECT_EQ(ParseAuthMode(" SQL "), "");
  EXPECT_EQ(ParseAuthMode("Entra-Password"), "entra-password");
  // An empty result means the sign-in can be used; otherwise the text is the reason it cannot. The
  // operating system is passed in as an argument, so the rules for Windows and Linux can both be
  // checked on one machine.
  EXPECT_EQ(AuthAvailable("mssql", "windows", "windows", false), "");
  EXPECT_NE(AuthAvailable("mssql", "kerberos", "windows", false), "");
  EXPECT_EQ(AuthAvailable("mssql", "kerberos", "linux", false), "");
  EXPECT_NE(AuthAvailable("mssql", "entra-interactive", "linux", false), "");
  // The final flag alone turns the interactive sign-in from refused to available on Linux.
  EXPECT_EQ(AuthAvailable("mssql", "entra-interactive", "linux", true), "");
  // Names match regardless of case, whether their words are joined by a space or an underscore.
  EXPECT_TRUE(IsDriverAuthKey("Integrated Security"));
  EXPECT_TRUE(IsDriverAuthKey("TRUSTED_CONNECTION"));
  EXPECT_FALSE(IsDriverAuthKey("encrypt"));
  // Keeps the fields that the chosen sign-in uses and blanks the others: Kerberos needs the spn
  // and realm, so a tenant_id left over from another choice is dropped.
  const SignIn kept = Normalized("kerberos", {.spn = "s", .realm = "R", .tenant_id = "t"});
  EXPECT_EQ(kept.spn, "s");
  EXPECT_EQ(kept.realm, "R");
  EXPECT_EQ(kept.tenant_id, "");
}

}  // namespace
}  // namespace ks::plugins::live
