// The SQL Server driver's encryption against the scripted server with a test certificate: a
// required encryption checks the certificate's CA and host name and never falls back; without
// "encrypt" the sign-in still travels encrypted; and the settings file db-lib reads it from.
#include <absl/strings/match.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "base/errors.h"
#include "live/connectors/mssql.h"
#include "live/connectors/tds_settings.h"
#include "support/tds_responder/tds_responder.h"
#include "support/tds_responder/test_certs.h"

namespace ks::live::connectors {
namespace {

using ks::testing::TdsResponder;
using ks::testing::TdsTls;
using ks::testing::TdsType;
using ks::testing::TestCerts;

const TestCerts& Certs() { return TestCerts::Shared(); }

Config TlsSource(unsigned short port, std::map<std::string, std::string> params) {
  return Config{.name = "Sales DB",
                .engine = "mssql",
                .host = "127.0.0.1",
                .port = port,
                .database = "Sales",
                .user = "reader",
                .password = "secret",
                .params = std::move(params)};
}

// The first SELECT of a source through the connector, or the failure's text.
std::string FirstRead(const Config& cfg) {
  try {
    auto connector = OpenMssql(cfg);
    const Result result = connector->Query(Context(), "SELECT id FROM t", false);
    return result.rows.size() == 1 ? "read" : "no rows";
  } catch (const std::exception& e) {
    return e.what();
  }
}

// What the connector checks before it reads: the plan of one SELECT, and the open transaction.
void ScriptReads(TdsResponder& server) {
  server.Plans(
      {"<ShowPlanXML xmlns=\"http://schemas.microsoft.com/sqlserver/2004/07/showplan\">"
       "<BatchSequence><Batch><Statements><StmtSimple StatementType=\"SELECT\"/>"
       "</Statements></Batch></BatchSequence></ShowPlanXML>"});
  server.Answer("@@TRANCOUNT", {.columns = {{"", TdsType::kBigInt}}, .rows = {{int64_t{1}}}});
  server.Answer("FROM t", {.columns = {{"id", TdsType::kBigInt}}, .rows = {{int64_t{7}}}});
}

TEST(MssqlTlsTest, RequiredEncryptionChecksTheCertificate) {
  struct Case {
    const char* name;
    std::optional<std::string> server_cert;  // none: the server cannot encrypt
    std::map<std::string, std::string> params;
    bool reads;
  };
  const std::string ca = Certs().ca();
  const Case cases[] = {
      {"right CA and host", "loopback", {{"encrypt", "true"}, {"certificate", ca}}, true},
      {"yes, in capitals", "loopback", {{"Encrypt", "YES"}, {"certificate", ca}}, true},
      {"wrong host name", "other", {{"encrypt", "true"}, {"certificate", ca}}, false},
      {"unknown CA",
       "loopback",
       {{"encrypt", "mandatory"}, {"certificate", Certs().stranger()}},
       false},
      {"system bundle lacks the test CA", "loopback", {{"encrypt", "true"}}, false},
      {"server cannot encrypt", std::nullopt, {{"encrypt", "true"}, {"certificate", ca}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TdsTls> tls;
    if (c.server_cert) tls = Certs().Server(*c.server_cert);
    TdsResponder server("secret", tls);
    ScriptReads(server);
    const std::string outcome = FirstRead(TlsSource(server.port(), c.params));
    if (c.reads) {
      EXPECT_EQ(outcome, "read");
      ASSERT_FALSE(server.logins().empty());
      EXPECT_TRUE(server.logins()[0].over_tls);
    } else {
      EXPECT_NE(outcome, "read");
      EXPECT_TRUE(absl::StrContains(outcome, "could not sign in to SQL Server at 127.0.0.1:"))
          << outcome;
      EXPECT_TRUE(absl::StrContains(outcome, "encryption is required")) << outcome;
      EXPECT_FALSE(absl::StrContains(outcome, "kssource")) << outcome;
      // Nothing is signed in over a connection that fell short.
      for (const auto& login : server.logins()) EXPECT_TRUE(login.over_tls);
      EXPECT_FALSE(absl::StrContains(outcome, "secret")) << outcome;
    }
  }
}

// The login's password as it travels unencrypted: UTF-16LE, each byte's halves swapped and
// XOR-ed with 0xA5.
std::string Scrambled(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    for (unsigned char byte : {static_cast<unsigned char>(c), static_cast<unsigned char>(0)}) {
      out += static_cast<char>((((byte & 0x0F) << 4) | (byte >> 4)) ^ 0xA5);
    }
  }
  return out;
}

TEST(MssqlTlsTest, WithoutEncryptTheSignInStillTravelsEncrypted) {
  TdsResponder server("s3cret-Pa55", Certs().Server("other"));
  ScriptReads(server);
  Config cfg = TlsSource(server.port(), {});
  cfg.password = "s3cret-Pa55";
  // The certificate is not checked here (it names another host): only the sign-in is hidden.
  EXPECT_EQ(FirstRead(cfg), "read");
  const auto logins = server.logins();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].password, "s3cret-Pa55");
  EXPECT_TRUE(logins[0].over_tls);
  EXPECT_FALSE(absl::StrContains(logins[0].wire, Scrambled("s3cret-Pa55")));
  EXPECT_FALSE(absl::StrContains(logins[0].wire, "s3cret"));
  // The batches after the sign-in went in the clear, as the server agreed.
  EXPECT_FALSE(server.batches().empty());
}

TEST(MssqlTlsTest, SettingsFileIsOwnerOnlyWithASectionPerSource) {
  TdsResponder server("secret", Certs().Server("loopback"));
  ScriptReads(server);
  ASSERT_EQ(
      FirstRead(TlsSource(server.port(), {{"encrypt", "true"}, {"certificate", Certs().ca()}})),
      "read");
  Config other = TlsSource(server.port(), {});
  other.name = "Stock DB";
  ASSERT_EQ(FirstRead(other), "read");

  const char* path = std::getenv("FREETDSCONF");
  ASSERT_NE(path, nullptr);
  struct stat info {};
  ASSERT_EQ(::stat(path, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  const MssqlTarget sales{.source = "Sales DB",
                          .host = "127.0.0.1",
                          .port = server.port(),
                          .keys = {{"encrypt", "true"}, {"certificate", Certs().ca()}}};
  const MssqlTarget stock{.source = "Stock DB", .host = "127.0.0.1", .port = server.port()};
  EXPECT_TRUE(absl::StrContains(text.str(), TdsSectionFor(sales).text)) << text.str();
  EXPECT_TRUE(absl::StrContains(text.str(), TdsSectionFor(stock).text)) << text.str();
  EXPECT_FALSE(absl::StrContains(text.str(), "secret"));
}

}  // namespace
}  // namespace ks::live::connectors
