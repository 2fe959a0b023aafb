// The network endpoints a configured live source contacts.
#include <gtest/gtest.h>

#include "plugins/live/plugin.h"

namespace ks::plugins::live {
namespace {

// The given settings are laid over the base ones and replace them even when empty, so {"host", ""}
// really tests a blank host. A password is always included here.
std::vector<plugin::Endpoint> EndpointsOf(std::string_view kind,
                                          std::map<std::string, std::string> settings) {
  plugin::Config config;
  config.settings = {{"database", "shop"}, {"user", "reader"}};
  for (auto& [key, value] : settings) config.settings[key] = value;
  config.secrets = {{"password", "pw"}};
  return LivePlugin(*FindKind(kind)).Endpoints(config);
}

TEST(LiveEndpointsTest, DatabaseEndpointAndItsEncryption) {
  auto pg = EndpointsOf("postgres", {{"host", "db1"}, {"encryption", "require"}});
  ASSERT_EQ(pg.size(), 1u);
  EXPECT_EQ(pg[0].host, "db1");
  // No port was given, so this is the default of the kind.
  EXPECT_EQ(pg[0].port, 5432);
  EXPECT_EQ(pg[0].proto, "tcp");
  EXPECT_EQ(pg[0].service, "PostgreSQL");
  EXPECT_EQ(pg[0].purpose, "the database");
  EXPECT_EQ(pg[0].encryption, "sslmode=require");
  // An sslmode written in the driver parameters wins over the form's encryption choice, and the
  // endpoint reports the one that takes effect.
  EXPECT_EQ(EndpointsOf(
                "postgres",
                {{"host", "db1"}, {"encryption", "require"}, {"params", "sslmode=verify-full"}})[0]
                .encryption,
            "sslmode=verify-full");
  EXPECT_EQ(EndpointsOf("mariadb", {{"host", "db1"}})[0].encryption,
            "driver default (tls not set)");
  // Settings that do not convert still give the database endpoint.
  auto broken = EndpointsOf("mysql", {{"host", ""}});
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken[0].host, "");
  EXPECT_EQ(broken[0].port, 3306);
}

TEST(LiveEndpointsTest, TheMapAsksWithoutSecretsAndStillGetsTheAddress) {
  // Built by hand because EndpointsOf would add a password.
  plugin::Config config;
  config.settings = {{"host", "db7"}, {"port", "6543"}, {"database", "d"}, {"user", "u"}};
  const std::vector<plugin::Endpoint> pg = LivePlugin(*FindKind("postgres")).Endpoints(config);
  ASSERT_EQ(pg.size(), 1u);
  EXPECT_EQ(pg[0].host, "db7");
  EXPECT_EQ(pg[0].port, 6543);

  // There is no host setting: host, port and encryption are all taken from the connect string in
  // "database".
  config.settings = {{"database", "tcps://adb.example:2484/sales"}, {"user", "u"}};
  const std::vector<plugin::Endpoint> ora = LivePlugin(*FindKind("oracle")).Endpoints(config);
  ASSERT_EQ(ora.size(), 1u);
  EXPECT_EQ(ora[0].host, "adb.example");
  EXPECT_EQ(ora[0].port, 2484);
  EXPECT_EQ(ora[0].encryption, "TLS (TCPS)");
}

TEST(LiveEndpointsTest, SqlServerInstancesAndSignIns) {
  // The part before the backslash is the host and the part after it the instance. The instance's
  // port is not known in advance, so it is given as 0, and a second endpoint covers the UDP lookup
  // that finds it.
  auto named = EndpointsOf("mssql", {{"host", "sql1\\SALES"}});
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0].host, "sql1");
  EXPECT_EQ(named[0].port, 0);
  EXPECT_EQ(named[1].port, 1434);
  EXPECT_EQ(named[1].proto, "udp");
  EXPECT_EQ(named[1].purpose, "finds the port of the named instance SALES");

  // The sign-in adds its own endpoint after the database. The realm from the settings appears only
  // in the note, since krb5.conf decides which servers are contacted.
  auto kerberos = EndpointsOf("mssql", {{"host", "sql1"}, {"auth", "kerberos"}, {"realm", "CORP"}});
  ASSERT_EQ(kerberos.size(), 2u);
  EXPECT_EQ(kerberos[1].port, 88);
  EXPECT_EQ(kerberos[1].proto, "tcp+udp");
  EXPECT_EQ(kerberos[1].purpose, "Kerberos ticket");
  EXPECT_EQ(kerberos[1].note, "the KDCs of the realm CORP, as krb5.conf names them");

  auto principal = EndpointsOf(
      "mssql", {{"host", "sql1"}, {"auth", "entra-service-principal"}, {"user", "app"}});
  ASSERT_EQ(principal.size(), 2u);
  EXPECT_EQ(principal[1].port, 443);
  EXPECT_EQ(principal[1].encryption, "TLS");
  EXPECT_EQ(principal[1].purpose,
            "Microsoft Entra ID sign-in (a Microsoft Entra service principal)");

  // This sign-in uses port 80, unlike the service principal above with 443, so the two need
  // different network openings.
  auto identity = EndpointsOf("mssql", {{"host", "sql1"}, {"auth", "entra-managed-identity"}});
  ASSERT_EQ(identity.size(), 2u);
  EXPECT_EQ(identity[1].port, 80);
  // With no "auth" setting the sign-in contacts nothing beyond the database.
  EXPECT_EQ(EndpointsOf("mssql", {{"host", "sql1"}}).size(), 1u);
}

}  // namespace
}  // namespace ks::plugins::live
