#include "logging/redact.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::logging {
namespace {

struct Case {
  std::string in;
  std::string want;
};

TEST(RedactText, Cases) {
  const std::vector<Case> cases = {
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RedactText(c.in), c.want) << c.in;
  }
}

TEST(IsSensitiveKey, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"db_password", true}, {"x-api-key", true},   {"Authorization", true}, {"session_token", true},
      {"max_tokens", true},  {"pass", true},        {"db_pass", true},       {"PWD", true},
      {"key_hash", true},    {"private-key", true}, {"compass", false},      {"sessionid", false},
      {"username", false},   {"bypass", false},     {"monkey", false},       {"", false},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(IsSensitiveKey(name), want) << name;
  }
}

TEST(CredName, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"--password", true}, {"DB.Pass", true},   {"x-pw", true},       {"compass", false},
      {"maxtoken", false},  {"max_token", false}, {"access_key", true}, {"", false},
      {"--", false},        {"user", false},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(CredName(name), want) << name;
  }
}

TEST(RedactJSON, RedactsSensitiveMembersAndTexts) {
  nlohmann::json v = nlohmann::json::parse(R"({
    "password": "x", "max_tokens": 256, "password_set": true, "token": null,
    "api_key": {"nested": 1}, "note": "PGPASSWORD=abc", "list": ["Bearer abcdefghijk"],
    "ok": "fine"})");
  EXPECT_TRUE(RedactJSONValue(v));
  EXPECT_EQ(v["password"], "[REDACTED]");
  EXPECT_EQ(v["max_tokens"], 256);
  EXPECT_EQ(v["password_set"], true);
  EXPECT_TRUE(v["token"].is_null());
  EXPECT_EQ(v["api_key"], "[REDACTED]");
  EXPECT_EQ(v["note"], "PGPASSWORD=[REDACTED]");
  EXPECT_EQ(v["list"][0], "Bearer [REDACTED]");
  EXPECT_EQ(v["ok"], "fine");
}

TEST(RedactJSON, AlreadyRedactedIsNoChange) {
  nlohmann::ordered_json v = {{"token", "[REDACTED]"}, {"n", 1}};
  EXPECT_FALSE(RedactJSONValue(v));
}

TEST(MightHoldSecret, MentionsCount) {
  EXPECT_TRUE(MightHoldSecret("password=abc"));
  EXPECT_TRUE(MightHoldSecret("rotate the signing key soon"));
  EXPECT_FALSE(MightHoldSecret("all good"));
}

}  // namespace
}  // namespace ks::logging
