/*
 * Source secrets are tied to the place they are sent to, and these tests pin down both the text
 * that names that place and the upgrade of secrets sealed without it. Endpoint reduces settings to
 * canonical JSON, SecretContext joins it with plugin and field name, and Store::Open uses the
 * result to seal old secrets again when it is given a vault.
 */
#include <gtest/gtest.h>

#include "store/source_binding.h"
#include "store/store.h"
#include "store/test_db.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::store {
namespace {

namespace fs = std::filesystem;

TEST(Endpoint, LeavesOutTuningKeysAndEmptyValues) {
  struct Case {
    SourceSettings settings;
    std::string want;
  };
  // Keys come out sorted, so port and host given in that order yield host first. The byte 0xff is
  // not valid UTF-8 and becomes U+FFFD, written as ef bf bd.
  for (const Case& c : {
           Case{{}, "{}"},
           Case{{{"max_rows", "10"}, {"schemas", "public"}, {"user", ""}}, "{}"},
           Case{{{"port", "5432"}, {"host", "db<1>&"}, {"tables", "a"}},
                R"({"host":"db\u003c1\u003e\u0026","port":"5432"})"},
           Case{{{"b", "\xff"}, {"a", "x\u2028"}}, "{\"a\":\"x\\u2028\",\"b\":\"\xef\xbf\xbd\"}"},
       }) {
    EXPECT_EQ(Endpoint(c.settings), c.want);
  }
  EXPECT_FALSE(EndpointChanged({{"host", "a"}}, {{"host", "a"}, {"max_rows", "5"}}));
  EXPECT_TRUE(EndpointChanged({{"host", "a"}}, {{"host", "b"}}));
  // The length is explicit because the text holds NUL bytes, at which a plain C string would end:
  // 6 + 1 + 8 + 1 + 8 + 1 + 2 = 27.
  EXPECT_EQ(SecretContext("postgres", "password", "{}"),
            std::string("source\0postgres\0password\0{}", 27));
}

TEST(BindSecrets, OpenReSealsUnboundSourceSecrets) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "app.db";
  const vault::Vault vault = vault::Vault::New(std::string(32, 'k'));
  const std::string legacy = vault.Seal("pw");
  const std::string foreign = vault::Vault::New(std::string(32, 'z')).Seal("other");
  testing::MakeDatabaseAt(db, 14);
  testing::OpenPlain(db).Run(
      "INSERT INTO sources (id, name, plugin, settings, secrets, created_at, updated_at) "
      "VALUES (1, 'pg', 'postgres', ?, ?, 't', 't')",
      R"({"host":"db","max_rows":"5"})",
      R"({"password":")" + legacy + R"(","token":")" + foreign + R"("})");

  // Without a vault nothing changes.
  Store::Open(db, nullptr)->Close();
  EXPECT_EQ(*testing::OpenPlain(db).QueryText("SELECT secrets FROM sources"),
            R"({"password":")" + legacy + R"(","token":")" + foreign + R"("})");

  auto store = Store::Open(db, &vault);
  const SourceSettings secrets = DecodeTextMap(
      *store->Read([](Conn& conn) { return conn.QueryText("SELECT secrets FROM sources"); }));
  ASSERT_EQ(secrets.size(), 2u);
  EXPECT_TRUE(vault::Bound(secrets.at("password")));
  // The context leaves out max_rows although the row has it, so changing that setting later does
  // not make the secret unreadable.
  EXPECT_EQ(vault.OpenFor(secrets.at("password"),
                          SecretContext("postgres", "password", R"({"host":"db"})")),
            "pw");
  EXPECT_EQ(secrets.at("token"), foreign);  // does not open: left as it is
}

}  // namespace
}  // namespace ks::store
