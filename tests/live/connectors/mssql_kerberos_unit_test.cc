// What a Kerberos login asks of libkrb5, read from the SQL Server connection keys, and the
// refusals that need no realm: a missing krb5.conf, a keytab or password without its
// principal, and the Windows sign-in of the program's own account away from Windows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/context.h"
#include "base/errors.h"
#include "live/connectors/mssql_kerberos.h"
#include "live/connectors/tds_driver.h"

namespace ks::live::connectors {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks how SQL Server connection keys turn into a Kerberos request, and which refusals come
// before anything is sent. KerberosTarget builds a target from keys, user and password;
// KerberosRequestFor turns it into a KerberosRequest, and the first three tests look at that
// request's source and fields or at the InvalidArgument thrown instead. The last two go one step
// further, into KerberosTickets::Get and TdsDriver::Connect, where the same missing configuration
// file has to give the same text by either route.
MssqlTarget KerberosTarget(std::map<std::string, std::string> keys, std::string user = "",
                           std::string password = "") {
  // An emplace keeps an entry that is already there, so an "authenticator" passed in by the caller
  // would win over krb5.
  keys.emplace("authenticator", "krb5");
  return MssqlTarget{.source = "k",
                     .host = "db.example.test",
                     .port = 1433,
                     .user = std::move(user),
                     .password = std::move(password),
                     .keys = std::move(keys)};
}

TEST(KerberosRequestTest, KeysChooseWhereTheFirstTicketComesFrom) {
  struct Case {
    const char* name;
    MssqlTarget target;
    KerberosTicketSource source;
  };
  const Case cases[] = {
      {"keytab", KerberosTarget({{"krb5-keytabfile", "/k/a.keytab"}}, "alice"),
       KerberosTicketSource::kKeytab},
      // A keytab wins over a password typed as well: the password is then not used.
      {"keytab and password", KerberosTarget({{"krb5-keytabfile", "/k/a.keytab"}}, "alice", "pw"),
       KerberosTicketSource::kKeytab},
      {"password", KerberosTarget({}, "alice", "pw"), KerberosTicketSource::kPassword},
      {"named cache", KerberosTarget({{"krb5-credcachefile", "/tmp/cc"}}, "alice"),
       KerberosTicketSource::kCache},
      {"named cache, no user", KerberosTarget({{"krb5-credcachefile", "/tmp/cc"}}),
       KerberosTicketSource::kCache},
      {"default cache (kinit)", KerberosTarget({}), KerberosTicketSource::kCache},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KerberosRequestFor(c.target).source(), c.source);
  }
}

TEST(KerberosRequestTest, CarriesTheSourcesFilesAndNamesTheServer) {
  // Each field gets a different value so that a swapped or dropped one shows. The password is
  // carried along although a keytab is named: choosing between them is left to source(), and the
  // request does not blank the loser.
  const KerberosRequest request =
      KerberosRequestFor(KerberosTarget({{"krb5-configfile", "/k/krb5.conf"},
                                         {"krb5-keytabfile", "/k/a.keytab"},
                                         {"krb5-credcachefile", "/k/cc"},
                                         {"krb5-realm", "ALPHA.TEST"}},
                                        "alice", "pw"));
  EXPECT_EQ(request.config_file, "/k/krb5.conf");
  EXPECT_EQ(request.keytab_file, "/k/a.keytab");
  EXPECT_EQ(request.cred_cache, "/k/cc");
  EXPECT_EQ(request.realm, "ALPHA.TEST");
  EXPECT_EQ(request.principal, "alice");
  EXPECT_EQ(request.password, "pw");
  // Without an SPN the server's principal is the one SQL Server registers for its port.
  EXPECT_EQ(request.service, "MSSQLSvc/db.example.test:1433");
  // A ServerSPN replaces the name built from host and port as a whole, and its realm suffix stays
  // as typed.
  EXPECT_EQ(
      KerberosRequestFor(KerberosTarget({{"ServerSPN", "MSSQLSvc/db.alias:1433@B.TEST"}})).service,
      "MSSQLSvc/db.alias:1433@B.TEST");
}

TEST(KerberosRequestTest, KeytabOrPasswordWithoutPrincipalIsRefused) {
  struct Case {
    MssqlTarget target;
    const char* message;
  };
  const Case cases[] = {
      {KerberosTarget({{"krb5-keytabfile", "/k/a.keytab"}}),
       "Kerberos with a keytab needs the principal, user or user@REALM"},
      {KerberosTarget({}, "", "pw"),
       "Kerberos with a password needs the principal, user or user@REALM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      // The result is dropped because only the throw matters; without the failure on the next line
      // an accepted request would pass unnoticed.
      KerberosRequestFor(c.target);
      ADD_FAILURE() << "accepted";
    } catch (const InvalidArgument& e) {
      EXPECT_STREQ(e.what(), c.message);
      // "pw" is the second case's password. The word "password" in the message does not contain
      // it, so a match could only come from the value itself.
      EXPECT_THAT(e.what(), Not(HasSubstr("pw")));
    }
  }
}

TEST(KerberosTicketsTest, UnreadableKrb5ConfFailsBeforeAnyTicket) {
  // The request is built outside the try: naming an absent configuration file is no error yet, and
  // the failure has to come from Get.
  const KerberosRequest request = KerberosRequestFor(
      KerberosTarget({{"krb5-configfile", "/nonexistent/krb5.conf"}}, "alice", "s3cret-word"));
  try {
    KerberosTickets::Get(request);
    ADD_FAILURE() << "no failure";
  } catch (const Unavailable& e) {
    EXPECT_STREQ(e.what(),
                 "the Kerberos sign-in failed: cannot read the Kerberos configuration file "
                 "/nonexistent/krb5.conf");
  }
}

TEST(TdsDriverSignInTest, DriverTakesKerberosAndRefusesTheOwnWindowsAccount) {
  // Both fail before any connection: nothing listens on db.example.test.
  struct Case {
    MssqlTarget target;
    const char* message;
  };
  // KerberosTarget has already stored krb5, so the entry is overwritten by index; an emplace would
  // leave it as it was.
  MssqlTarget windows = KerberosTarget({});
  windows.keys["authenticator"] = "winsspi";
  const Case cases[] = {
      {windows,
       "signing in with the Windows account this program runs under works only on Windows; "
       "here choose Kerberos or a Windows account with its password"},
      {KerberosTarget({{"krb5-configfile", "/nonexistent/krb5.conf"}}, "alice", "s3cret-word"),
       "the Kerberos sign-in failed: cannot read the Kerberos configuration file "
       "/nonexistent/krb5.conf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Construction stands outside the try, so both targets must be accepted here and refused only
    // by Connect.
    TdsDriver driver(c.target, Auth{});
    try {
      driver.Connect(Context());
      ADD_FAILURE() << "connected";
    } catch (const std::exception& e) {
      // Comparing the whole text also shows that the password of the second case is not in it.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace ks::live::connectors
