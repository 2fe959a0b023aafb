// The SQL Server connection string: keys, time-outs, driver parameters and their refusals.
#include "live/connectors/mssql_dsn.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace ks::live::connectors {
namespace {

Config SqlLogin(std::map<std::string, std::string> params = {}, Limits limits = {}) {
  return Config{.engine = "mssql",
                .host = "db.example",
                .port = 1433,
                .database = "Sales",
                .user = "reader",
                .password = "p@ss word",
                .params = std::move(params),
                .limits = limits};
}

TEST(MssqlDsnTest, DefaultString) {
  EXPECT_EQ(MssqlDsn("linux", SqlLogin()),
            "sqlserver://reader:p%40ss%20word@db.example:1433?ApplicationIntent=ReadOnly&"
            "app+name=kestrane&connection+timeout=70&database=Sales&dial+timeout=10");
}

TEST(MssqlDsnTest, Keys) {
  const struct {
    std::string name;
    std::map<std::string, std::string> params;
    Limits limits;
    Auth auth;
    std::map<std::string, std::string> want;  // keys that must hold these values
    std::vector<std::string> absent;
  } cases[] = {
      {"a fraction of a second counts in full",
       {},
       {.connect_timeout = absl::Milliseconds(2500)},
       {},
       {{"dial timeout", "3"}, {"connection timeout", "63"}},
       {}},
      {"applicationintent as written is kept",
       {{"applicationintent", "ReadWrite"}},
       {},
       {},
       {{"applicationintent", "ReadWrite"}},
       {"ApplicationIntent"}},
      {"app name replaced in any case",
       {{"App Name", "reports"}},
       {},
       {},
       {{"App Name", "reports"}},
       {"app name"}},
      {"serverspn dropped when the sign-in names one",
       {{"serverspn", "mine"}},
       {},
       {.mode = "windows-password", .spn = "MSSQLSvc/db:1433"},
       {{"ServerSPN", "MSSQLSvc/db:1433"}, {"authenticator", "ntlm"}},
       {"serverspn"}},
      {"serverspn kept otherwise",
       {{"serverspn", "mine"}},
       {},
       {.mode = "windows-password"},
       {{"serverspn", "mine"}},
       {"ServerSPN"}},
  };
  for (const auto& c : cases) {
    Config cfg = SqlLogin(c.params, c.limits);
    cfg.user = c.auth.mode.empty() ? "reader" : "DOM\\reader";
    cfg.auth = c.auth;
    const MssqlTarget target = MssqlTargetFor("linux", cfg);
    for (const auto& [key, value] : c.want) {
      auto found = target.keys.find(key);
      ASSERT_NE(found, target.keys.end()) << c.name << ": " << key;
      EXPECT_EQ(found->second, value) << c.name << ": " << key;
    }
    for (const std::string& key : c.absent) {
      EXPECT_FALSE(target.keys.contains(key)) << c.name << ": " << key;
    }
  }
}

TEST(MssqlDsnTest, WindowsSignInSendsNoUserInformation) {
  Config cfg = SqlLogin();
  cfg.auth.mode = "windows";
  EXPECT_TRUE(MssqlDsn("windows", cfg).starts_with("sqlserver://db.example:1433?"));
}

TEST(MssqlDsnTest, RefusedParameters) {
  const struct {
    std::map<std::string, std::string> params;
    std::string want;
  } cases[] = {
      {{{"PWD", "x"}},
       "driver parameter \"PWD\" is set by the authentication choice; remove it from the driver "
       "parameters"},
      {{{"pwd", "x"}},
       "driver parameter \"pwd\" is set by the authentication choice; remove it from the driver "
       "parameters"},
      {{{"MultiSubnetFailover", "yes"}},
       "driver parameter \"MultiSubnetFailover\" is not one the SQL Server driver understands; "
       "remove it from the driver parameters"},
      {{{"encrypt", "strict"}},
       "encryption \"strict\" (TDS 8) cannot be used: this system's SQL Server driver (FreeTDS "
       "1.3) does not speak it; choose \"true\" (encrypted, the server's certificate checked)"},
      {{{"Encrypt", "maybe"}},
       "encrypt \"maybe\" is not an encryption choice; use true or disable"},
  };
  for (const auto& c : cases) {
    try {
      MssqlTargetFor("linux", SqlLogin(c.params));
      ADD_FAILURE() << c.want;
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(e.what(), c.want);
    }
  }
}

TEST(MssqlDsnTest, EncryptionChoices) {
  EXPECT_EQ(ParseEncryption("true"), MssqlEncryption::kRequired);
  EXPECT_EQ(ParseEncryption("Mandatory"), MssqlEncryption::kRequired);
  EXPECT_EQ(ParseEncryption("yes"), MssqlEncryption::kRequired);
  EXPECT_EQ(ParseEncryption("disable"), MssqlEncryption::kOff);
  EXPECT_THROW(ParseEncryption("STRICT"), InvalidArgument);
}

}  // namespace
}  // namespace ks::live::connectors
