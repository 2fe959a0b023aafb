// File: logging/secret_forms.h (tests)
//
// The secret forms a log text may carry, each with the byte runs that must never come out of
// the log chain, the log file or the syslog copy.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ks::testing {

struct SecretForm {
  std::string text;                  // how the secret shows up in a log text
  std::vector<std::string> secrets;  // byte runs that must not come out
};

inline const std::vector<SecretForm>& SecretForms() {
  static const std::vector<SecretForm> kForms = {
      // Connection addresses with a dotted host, which also read as e-mail addresses.
      {"dial postgres://app:Secr3tPg1@db.example.com/x failed", {"Secr3tPg1"}},
      {"mysql://root:Secr3tMy2@db-1.corp.example.org:3306/app", {"Secr3tMy2"}},
      {"sqlserver://sa:Secr3tMs3@sql.example.com?database=x", {"Secr3tMs3"}},
      {"redis://:Secr3tRd4@cache.example.com:6379/0", {"Secr3tRd4"}},
      {"jdbc:oracle:thin:scott/Secr3tOra5@db.example.com:1521/orcl", {"Secr3tOra5"}},
      {"bob:Secr3tDsn6@tcp(db.example.com:3306)/app", {"Secr3tDsn6"}},
      // Authorization headers.
      {"Authorization: Bearer Secr3tBearer7abc", {"Secr3tBearer7abc"}},
      {"Authorization: Token 9944b09199c62bcf9418ad846dd0e4bb",
       {"9944b09199c62bcf9418ad846dd0e4bb"}},
      {R"(Authorization: Digest username="bob", realm="r", nonce="n", uri="/", response="6629fae49393a05397450978507c4ef1")",
       {"6629fae49393a05397450978507c4ef1"}},
      {"Authorization: AWS4-HMAC-SHA256 "
       "Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
       "SignedHeaders=host;range, "
       "Signature=fe5f80f77d5fa3beca038a248ff027d0445342fe2855ddc963176630326f1024",
       {"fe5f80f77d5fa3beca038a248ff027d0445342fe2855ddc963176630326f1024",
        "AKIAIOSFODNN7EXAMPLE"}},
      // Signed addresses.
      {"GET "
       "https://acct.blob.core.windows.net/c/b?sv=2022-11-02&sig=c2VjcmV0U2lnVmFsdWU%3D&se=2030",
       {"c2VjcmV0U2lnVmFsdWU"}},
      {"GET https://b.s3.amazonaws.com/k?X-Amz-Signature=aa11bb22cc33dd44ee55ff66&X-Amz-Date=1",
       {"aa11bb22cc33dd44ee55ff66"}},
      // Well-known token shapes and key names.
      {"token "
       "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_"
       "adQssw5c",
       {"eyJzdWIiOiIxMjM0NTY3ODkwIn0", "SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c"}},
      {"post https://hooks.slack.com/services/T0AAAAAAA/B0BBBBBBB/SlackSecretPath0123456789",
       {"SlackSecretPath0123456789"}},
      {"bot xoxb-2222222222-SlackBotSecret99", {"SlackBotSecret99"}},
      {"charge with sk_live_StripeSecretKey123456", {"StripeSecretKey123456"}},
      {"key sk-abcdefghijkl0123secret here", {"abcdefghijkl0123secret"}},
      {"x AIzaSyA0123456789012345678901234567890 y", {"SyA0123456789012345678901234567890"}},
      {"DefaultEndpointsProtocol=https;AccountName=acct;AccountKey=QXp1cmVTZWNyZXRLZXk9PQ==;"
       "EndpointSuffix=x",
       {"QXp1cmVTZWNyZXRLZXk9PQ"}},
      {"Driver={ODBC Driver 18};Server=db;UID=sa;PWD={My;Pa55}word};", {"Pa55", "word}"}},
      {"PGPASSWORD=Secr3tPgpw psql -h db.example.com", {"Secr3tPgpw"}},
      {"cookie=Secr3tCookie; theme=dark", {"Secr3tCookie"}},
      {"GET /s/abcdefghijklmnop1234", {"abcdefghijklmnop1234"}},
      // Command lines.
      {"curl -u admin:Secr3tCurl https://api.example.com", {"Secr3tCurl"}},
      {"sshpass -p 'Secr3tSsh' ssh admin@host.example.com", {"Secr3tSsh"}},
      {"mysql -u root -pSecr3tMysql app", {"Secr3tMysql"}},
      {"sqlplus -s scott/Secr3tPlus", {"Secr3tPlus"}},
      {"run --password Secr3tFlag --verbose", {"Secr3tFlag"}},
      // Key blocks.
      {"-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEArsaSecretBody\n-----END RSA PRIVATE "
       "KEY-----",
       {"MIIEowIBAAKCAQEArsaSecretBody"}},
      {"-----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIEcSecretBody\n-----END EC PRIVATE KEY-----",
       {"MHcCAQEEIEcSecretBody"}},
      {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEsshSecretBody\n-----END OPENSSH "
       "PRIVATE KEY-----",
       {"b3BlbnNzaC1rZXktdjEsshSecretBody"}},
  };
  return kForms;
}

// Fails the test for every secret of `form` found in `out`, naming the route it took.
inline void ExpectNoSecret(const std::string& out, const SecretForm& form, std::string_view route) {
  for (const std::string& secret : form.secrets) {
    EXPECT_EQ(out.find(secret), std::string::npos) << route << " let " << secret << " through:\n"
                                                   << out;
  }
}

}  // namespace ks::testing
