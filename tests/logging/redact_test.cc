#include "logging/redact.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::logging {
namespace {

struct RedactCase {
  std::string in;
  std::string want;
};

TEST(RedactText, Cases) {
  const std::vector<RedactCase> cases = {
      {"", ""},
      {"compass=north", "compass=north"},
      {"basic_auth=on", "basic_auth=on"},
      {"PGPASSWORD=s3cret psql", "PGPASSWORD=[REDACTED] psql"},
      {R"(password="my secret" next)", R"(password="[REDACTED]" next)"},
      {R"({"password": "a b", "user": "x"})", R"({"password": "[REDACTED]", "user": "x"})"},
      {"password='a b' x", "password=[REDACTED] x"},
      {"Authorization: Bearer abcdefgh12345", "Authorization: Bearer [REDACTED]"},
      {"auth basic QWxhZGRpbjpvcGVu", "auth basic [REDACTED]"},
      {"postgres://bob:pa55@db.local:5432/x", "postgres://bob:[REDACTED]@db.local:5432/x"},
      {"bob:pa55@tcp(db:3306)/app", "bob:[REDACTED]@tcp(db:3306)/app"},
      {"connect scott/tiger@orcl", "connect scott/[REDACTED]@orcl"},
      {R"(connect scott/"ti ger"@orcl)", "connect scott/[REDACTED]@orcl"},
      {"sqlplus -s scott/tiger", "sqlplus -s scott/[REDACTED]"},
      {"mysql -u root -phunter2 app", "mysql -u root -p[REDACTED] app"},
      {"--password --verbose", "--password --verbose"},
      {"--password hunter2 --verbose", "--password [REDACTED] --verbose"},
      {"tool --db-pass=abc", "tool --db-pass=[REDACTED]"},
      {"GET /s/abcdefghijklmnop1234", "GET /s/[REDACTED]"},
      {"GET /api/shares/abcdefghijklmnop1234", "GET /api/shares/[REDACTED]"},
      {"key sk-abcdefghijkl0123 here", "key [REDACTED] here"},
      {"AKIAABCDEFGHIJKLMNOP", "[REDACTED]"},
      {"x AIzaSyA0123456789012345678901234567890 y", "x [REDACTED] y"},
      {"cookie=abc; other=1", "cookie=[REDACTED]; other=1"},
      {"redirect=//example.org", "redirect=//example.org"},
      {"authorization=Bearer", "authorization=Bearer"},
      {"session_token=abc123", "session_token=[REDACTED]"},
      {"plain words only", "plain words only"},
      // A name and value kept whole must not hide a secret named inside
      // its value, nor a flag that follows a flag without a value.
      {"login failed: cookie=abc", "login failed: cookie=[REDACTED]"},
      {"login failed: Authorization: abc", "login failed: Authorization: [REDACTED]"},
      {"retry: access_key=abc next", "retry: access_key=[REDACTED] next"},
      {R"(failed: "pass":"abc")", R"(failed: "pass":"[REDACTED]")"},
      {"state=open cookie = abc", "state=open cookie = [REDACTED]"},
      {"url=//host/x?db_pass=abc", "url=//host/x?db_pass=[REDACTED]"},
      {"run -v --db-pass abc", "run -v --db-pass [REDACTED]"},
      {"run --quiet --passphrase abc -x", "run --quiet --passphrase [REDACTED] -x"},
      {"a=b=c=d", "a=b=c=d"},
      // User-info with or without a user.
      {"redis://:pw55word@cache:6379/0", "redis://:[REDACTED]@cache:6379/0"},
      {"postgres://app:Secr3t@db.example.com/x", "postgres://app:[REDACTED]@db.example.com/x"},
      {"jdbc:oracle:thin:scott/tiger@db:1521/orcl",
       "jdbc:oracle:thin:scott/[REDACTED]@db:1521/orcl"},
      // Authorization headers keep their scheme word and lose what it carries.
      {"Authorization: Token 9944b09199c62bcf9418ad846dd0e4bbdfc6ee4b",
       "Authorization: Token [REDACTED]"},
      {R"(Authorization: Digest username="bob", realm="x", response="6629fae49393a05397450978507c4ef1")",
       "Authorization: Digest [REDACTED]"},
      {R"(Digest username="bob", nonce="abc", response="6629fae49393a05397450978507c4ef1", qop=auth)",
       R"(Digest username="bob", nonce="abc", response=[REDACTED], qop=auth)"},
      {R"({"Authorization":"Token abcdef123456"})", R"({"Authorization":"Token [REDACTED]"})"},
      {"Authorization: Negotiate", "Authorization: Negotiate"},
      // Braced values run to their closing brace, doubled braces included.
      {"Driver={ODBC 18};PWD={My;Pa55}word};UID=sa", "Driver={ODBC 18};PWD=[REDACTED];UID=sa"},
      {"PWD={a}}b;c};Server=x", "PWD=[REDACTED];Server=x"},
      // Signatures and account keys.
      {"GET /blob?sv=2022&sig=Zm9vYmFy%2Bc2ln&se=2030", "GET /blob?sv=2022&sig=[REDACTED]&se=2030"},
      {"SignedHeaders=host, Signature=fe5f80f77d5fa3beca038a248ff027d0",
       "SignedHeaders=host, Signature=[REDACTED]"},
      {"AccountName=acct;AccountKey=Zm9vYmFyYmF6cXV4==;EndpointSuffix=core",
       "AccountName=acct;AccountKey=[REDACTED];EndpointSuffix=core"},
      {"signed=true", "signed=true"},
      // Well-known token prefixes, wherever they stand.
      {"stripe sk_live_4eC39HqLyjWDarjtT1zdp7dc ok", "stripe [REDACTED] ok"},
      {"bot xoxb-123456789012-abcdefABCDEF ok", "bot [REDACTED] ok"},
      {"gh ghp_abcdefghijklmnopqrstuvwxyz0123456789", "gh [REDACTED]"},
      {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTYifQ.c2lnbmF0dXJl", "[REDACTED]"},
      {"post to https://hooks.slack.com/services/T000/B000/XXXXXXXXXXXXXXXXXXXXXXXX now",
       "post to https://hooks.slack.com/services/[REDACTED] now"},
      // Command lines.
      {"curl -u admin:hunter2 https://x", "curl -u admin:[REDACTED] https://x"},
      {"curl --user 'admin:hunter 2' https://x", "curl --user 'admin:[REDACTED] 2' https://x"},
      {"sshpass -p 'hunter2' ssh host", "sshpass -p [REDACTED] ssh host"},
      {"sudo -u postgres psql", "sudo -u postgres psql"},
      // Key blocks, whole or cut short.
      {"key -----BEGIN RSA PRIVATE KEY-----\nMIIEpAIB\nAAKC\n-----END RSA PRIVATE KEY----- done",
       "key -----BEGIN RSA PRIVATE KEY-----[REDACTED]-----END RSA PRIVATE KEY----- done"},
      {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1r",
       "-----BEGIN OPENSSH PRIVATE KEY-----[REDACTED]"},
      {"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----",
       "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RedactText(c.in), c.want) << c.in;
  }
}

TEST(IsSensitiveKey, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"db_password", true},   {"x-api-key", true},
      {"Authorization", true}, {"session_token", true},
      {"max_tokens", true},    {"pass", true},
      {"db_pass", true},       {"PWD", true},
      {"key_hash", true},      {"private-key", true},
      {"compass", false},      {"sessionid", false},
      {"username", false},     {"bypass", false},
      {"monkey", false},       {"", false},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(IsSensitiveKey(name), want) << name;
  }
}

TEST(CredName, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"--password", true}, {"DB.Pass", true},    {"x-pw", true},       {"compass", false},
      {"maxtoken", false},  {"max_token", false}, {"access_key", true}, {"", false},
      {"--", false},        {"user", false},      {"sig", true},        {"X-Amz-Signature", true},
      {"AccountKey", true}, {"design", false},    {"signed", false},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(CredName(name), want) << name;
  }
}

TEST(RedactJson, RedactsSensitiveMembersAndTexts) {
  nlohmann::json v = nlohmann::json::parse(R"({
    "password": "x", "max_tokens": 256, "password_set": true, "token": null,
    "api_key": {"nested": 1}, "note": "PGPASSWORD=abc", "list": ["Bearer abcdefghijk"],
    "ok": "fine"})");
  EXPECT_TRUE(RedactJsonValue(v));
  EXPECT_EQ(v["password"], "[REDACTED]");
  EXPECT_EQ(v["max_tokens"], 256);
  EXPECT_EQ(v["password_set"], true);
  EXPECT_TRUE(v["token"].is_null());
  EXPECT_EQ(v["api_key"], "[REDACTED]");
  EXPECT_EQ(v["note"], "PGPASSWORD=[REDACTED]");
  EXPECT_EQ(v["list"][0], "Bearer [REDACTED]");
  EXPECT_EQ(v["ok"], "fine");
}

TEST(RedactJson, AlreadyRedactedIsNoChange) {
  nlohmann::ordered_json v = {{"token", "[REDACTED]"}, {"n", 1}};
  EXPECT_FALSE(RedactJsonValue(v));
}

TEST(MightHoldSecret, MentionsCount) {
  EXPECT_TRUE(MightHoldSecret("password=abc"));
  EXPECT_TRUE(MightHoldSecret("rotate the signing key soon"));
  EXPECT_FALSE(MightHoldSecret("all good"));
}

}  // namespace
}  // namespace ks::logging
