/*
 * These tests record audit entries and read them back as filtered pages. Audit inserts a row and
 * then hands the stored entry to the sink set on the store, while AuditPage turns an AuditFilter
 * into entries plus a total. Expected ids and times depend on the fixture: ids count up from 1 in
 * each test, and the clock moves only when a test advances it.
 */
#include "store/audit.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/store_fixture.h"

namespace ks::store {
namespace {

class AuditTest : public testing::StoreTest {};

TEST_F(AuditTest, WritesARowAndForwardsIt) {
  std::vector<AuditEntry> forwarded;
  store().set_audit_sink([&](const AuditEntry& entry) { forwarded.push_back(entry); });
  Audit(store(), "ann", "source.test", "Sales <DB>", {{"ok", true}, {"n", 3}}, "10.0.0.1");
  Audit(store(), "system", "login", "", nullptr, "");

  EXPECT_EQ(
      QueryText("SELECT at || '|' || actor || '|' || action || '|' || target || '|' || "
                "detail || '|' || ip FROM audit WHERE id = 1"),
      FormatStoredTime(clock_.Now()) + R"(|ann|source.test|Sales <DB>|{"ok":true,"n":3}|10.0.0.1)");
  // A null detail is stored as an empty object, so a reader finds JSON in the column either way.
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
  // The trigger makes the database itself refuse the row, so the test shows that the sink runs
  // only after a successful insert.
  store().Write([](Conn& conn) {
    conn.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON audit BEGIN SELECT RAISE(ABORT, 'full'); END");
  });
  EXPECT_ANY_THROW(Audit(store(), "ann", "login", "", nullptr, ""));
  EXPECT_EQ(forwarded, 0);
}

TEST_F(AuditTest, PagesFilterAndSearch) {
  struct Row {
    std::string actor, action, target;
    nlohmann::ordered_json detail;
  };
  const Row rows[] = {
      {"ann", "user.create", "bob", {{"role", "user"}}},
      {"ann", "user.delete", "carl", nullptr},
      {"Ann", "usage.export", "", {{"rows", 10}}},
      {"system", "source.test", "Sales 100%", {{"note", "a<b"}}},
      {"bob", "login", "", {{"file", "q1_sales"}}},
  };
  for (const Row& row : rows) {
    // Row i is written i seconds after the clock's start, 2026-01-01T00:00:00Z, and gets id i + 1.
    // The "since" case asks for start + 3 seconds and expects ids 4 and 5, so the bound is
    // inclusive.
    Audit(store(), row.actor, row.action, row.target, row.detail, "10.0.0.1");
    clock_.Advance(absl::Seconds(1));
  }
  struct Case {
    std::string name;
    AuditFilter filter;
    std::vector<int64_t> ids;
  };
  const Case cases[] = {
      {"no filter, newest first", {}, {5, 4, 3, 2, 1}},
      {"action prefix", {.action = "user."}, {2, 1}},
      {"short prefix finds more", {.action = "us"}, {3, 2, 1}},
      {"prefix ignores ASCII case", {.action = "USER."}, {2, 1}},
      {"actor is exact", {.actor = "ann"}, {2, 1}},
      {"actor case differs", {.actor = "ANN"}, {}},
      {"since", {.since = absl::FromUnixSeconds(1767225600 + 3)}, {5, 4}},
      {"two words in different columns", {.text = "ANN bob"}, {1}},
      {"a word in the detail", {.text = "role"}, {1}},
      {"escaped characters match in their escaped form", {.text = "a\\u003cb"}, {4}},
      {"percent is literal", {.text = "100%"}, {4}},
      {"underscore is literal", {.text = "q1_sales"}, {5}},
      {"underscore does not match another character", {.text = "q1_"}, {5}},
      {"limit and offset", {.limit = 2, .offset = 1}, {4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AuditPageResult page = AuditPage(store(), c.filter);
    std::vector<int64_t> ids;
    for (const AuditEntry& entry : page.entries) ids.push_back(entry.id);
    EXPECT_EQ(ids, c.ids);
    // The total counts all matches and not the page. With limit 2 and offset 1 the page holds two
    // ids while five rows match, so only cases without a limit can compare the two.
    if (c.filter.limit == 0) {
      EXPECT_EQ(page.total, static_cast<int64_t>(c.ids.size()));
    }
  }
  const AuditPageResult first = AuditPage(store(), {.limit = 1});
  EXPECT_EQ(first.total, 5);
  EXPECT_EQ(first.entries[0].detail.dump(), R"({"file":"q1_sales"})");
  EXPECT_EQ(AuditPage(store(), {.action = "user.delete"}).entries[0].detail.dump(), "{}");
}

TEST_F(AuditTest, PageLimits) {
  // Rows go in by SQL because the detail must be text that does not parse, which reads back as
  // "{}". 600 rows exceed the largest accepted limit tried here, 500.
  store().Write([](Conn& conn) {
    for (int i = 0; i < 600; ++i) {
      conn.Run("INSERT INTO audit (at, actor, action, detail) VALUES (?, 'a', 'x', 'not json')",
               FormatStoredTime(absl::UnixEpoch()));
    }
  });
  // Limits of 0 and 1000 both fall back to 100 entries; a limit that is too large is not cut to
  // the maximum.
  for (int limit : {0, 1000}) EXPECT_EQ(AuditPage(store(), {.limit = limit}).entries.size(), 100u);
  const AuditPageResult page = AuditPage(store(), {.limit = 500});
  EXPECT_EQ(page.entries.size(), 500u);
  EXPECT_EQ(page.entries[0].detail.dump(), "{}");
}

}  // namespace
}  // namespace ks::store
