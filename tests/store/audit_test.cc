#include <gtest/gtest.h>

#include <vector>

#include "store/audit.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class AuditTest : public testing::StoreTest {};

TEST_F(AuditTest, WritesARowAndForwardsIt) {
  std::vector<AuditEntry> forwarded;
  store().set_audit_sink([&](const AuditEntry& entry) { forwarded.push_back(entry); });
  Audit(store(), "ann", "source.test", "Sales <DB>", {{"ok", true}, {"n", 3}}, "10.0.0.1");
  Audit(store(), "system", "login", "", nullptr, "");

  EXPECT_EQ(QueryText("SELECT at || '|' || actor || '|' || action || '|' || target || '|' || "
                      "detail || '|' || ip FROM audit WHERE id = 1"),
            FormatStoredTime(clock_.Now()) +
                R"(|ann|source.test|Sales <DB>|{"ok":true,"n":3}|10.0.0.1)");
  EXPECT_EQ(QueryText("SELECT detail FROM audit WHERE id = 2"), "{}");
  ASSERT_EQ(forwarded.size(), 2u);
  EXPECT_EQ(forwarded[0].id, 1);
  EXPECT_EQ(forwarded[1].id, 2);
  EXPECT_EQ(ToJson(forwarded[0]).dump(),
            R"({"id":1,"at":"2026-01-01T00:00:00Z","actor":"ann","action":"source.test",)"
            R"("target":"Sales <DB>","detail":{"ok":true,"n":3},"ip":"10.0.0.1"})");
  EXPECT_EQ(ToJson(forwarded[1])["detail"].dump(), "{}");
}

TEST_F(AuditTest, FailedInsertForwardsNothing) {
  int forwarded = 0;
  store().set_audit_sink([&](const AuditEntry&) { ++forwarded; });
  store().Write([](Conn& conn) {
    conn.Exec("CREATE TRIGGER refuse BEFORE INSERT ON audit BEGIN SELECT RAISE(ABORT, 'full'); END");
  });
  EXPECT_ANY_THROW(Audit(store(), "ann", "login", "", nullptr, ""));
  EXPECT_EQ(forwarded, 0);
}

}  // namespace
}  // namespace ks::store
