// The audit trail's page and CSV export: filters, the cell guard and quoting of the file, paging
// that neither repeats nor skips rows while entries arrive, and a store that fails before the
// head (an error reply) or after it (a cut transfer, never a whole-looking file).
#include "store/audit.h"

#include <absl/strings/str_split.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "api/api_fixture.h"
#include "base/strings.h"

namespace ks::api {
namespace {

using nlohmann::json;
using testing::Reply;
using testing::SendOptions;

// Sends the audit page and its CSV export through the whole handler as a signed-in administrator.
// Tests seed entries, send a request with the token the fixture holds and compare the reply. The
// streaming tests change the store from on_chunk, which runs while the reply is being sent, so the
// change lands in the middle of one export. An export writes an entry of its own, so tests pick
// their rows by action or target prefix.
class AuditApiTest : public testing::ApiTest {
 protected:
  AuditApiTest() {
    AddReadyUser("ada", "admin");
    token_ = SignIn("ada");
  }

  // `count` entries "<prefix>-N" in one statement.
  void AddRows(std::string_view prefix, int count) {
    // The recursion starts at 1 and goes on while i < count, so 3 gives "-1" to "-3" and 0 would
    // still give one row. All the rows share one time.
    store().Write([&](store::Conn& conn) {
      conn.Exec(StrCat("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ",
                       count,
                       ") INSERT INTO audit (at, actor, action, target, detail, ip) SELECT "
                       "'2026-01-01T00:00:00.000000000Z', 'system', 'test.row', '",
                       prefix, "-' || i, '{\"n\":' || i || '}', '' FROM n"));
    });
  }

  Reply Export(std::string query = "", SendOptions options = {}) {
    options.cookie = token_;
    return Send("GET", StrCat("/api/admin/audit/export", query), "", std::move(options));
  }

  static std::vector<std::string> Lines(const std::string& body) {
    return absl::StrSplit(body, '\n', absl::SkipEmpty());
  }

  std::string token_;
};

TEST_F(AuditApiTest, TheCsvGuardsEveryCellThatASpreadsheetWouldRun) {
  store::Audit(store(), "@bob", "user.create", "=SUM(A1)", {{"reason", "a, b"}}, "10.0.0.1");
  store::Audit(store(), "system", "user.update", "-3", nullptr, "");
  store::Audit(store(), "system", "user.update", " lead", {{"b", 1}, {"a", "<x>"}}, "");
  Reply reply = Export("?action=user.&q=");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_FALSE(reply.aborted);
  EXPECT_EQ(reply.Header("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_TRUE(reply.Header("Content-Disposition").starts_with("attachment; filename=\"audit-"));
  std::vector<std::string> lines = Lines(reply.body);
  // The head and three entries, newest first; the export's own entry has another action and is
  // filtered out.
  ASSERT_EQ(lines.size(), 4u) << reply.body;
  EXPECT_EQ(lines[0], "when,who,action,target,detail,ip");
  EXPECT_EQ(
      lines[1],
      R"(2026-01-01T00:00:00Z,system,user.update," lead","{""a"":""\u003cx\u003e"",""b"":1}",)");
  // A leading minus gets an apostrophe but no quotes, and a null detail is written as {}.
  EXPECT_EQ(lines[2], "2026-01-01T00:00:00Z,system,user.update,'-3,{},");
  EXPECT_EQ(lines[3],
            R"(2026-01-01T00:00:00Z,'@bob,user.create,'=SUM(A1),"{""reason"":""a, b""}",10.0.0.1)");
  // The export itself is audited with the filter it used, keys sorted.
  EXPECT_EQ(QueryText("SELECT detail FROM audit WHERE action = 'audit.export'"),
            R"({"filter":"action=user.\u0026q="})");
}

TEST_F(AuditApiTest, TheExportListsItselfAndEveryRowOnceWhileEntriesArrive) {
  AddRows("row", 1500);
  bool added = false;
  Reply reply = Export("", {.on_chunk = [&](std::string_view) {
                         if (added) return;
                         added = true;
                         AddRows("late", 600);
                       }});
  ASSERT_EQ(reply.status, 200);
  // If no chunk was seen, nothing arrived during the export and the counts below would prove
  // nothing.
  ASSERT_TRUE(added);
  EXPECT_FALSE(reply.aborted);
  std::map<std::string, int> seen;
  for (const std::string& line : Lines(reply.body)) {
    std::vector<std::string> cells = absl::StrSplit(line, ',');
    // Splitting at each comma finds the target of a seeded row because the three cells before it
    // hold no comma.
    if (cells.size() > 3) ++seen[cells[3]];
  }
  int rows = 0;
  for (const auto& [target, count] : seen) {
    if (!target.starts_with("row-") && !target.starts_with("late-")) continue;
    EXPECT_EQ(count, 1) << target;
    // Entries written after the export began are left out altogether, not merely listed once.
    EXPECT_FALSE(target.starts_with("late-")) << target;
    if (target.starts_with("row-")) ++rows;
  }
  EXPECT_EQ(rows, 1500);
  EXPECT_TRUE(Lines(reply.body)[1].find("audit.export") != std::string::npos);
}

TEST_F(AuditApiTest, AStoreFailureBeforeTheHeadIsAnErrorAndAfterItCutsTheTransfer) {
  AddRows("row", 3000);
  bool broken = false;
  Reply cut = Export(
      "", {.on_chunk = [&](std::string_view) {
        if (broken) return;
        broken = true;
        // The table stays renamed, so this breaks both the rest of this export and the whole of
        // the next one.
        store().Write([](store::Conn& conn) { conn.Exec("ALTER TABLE audit RENAME TO gone"); });
      }});
  EXPECT_TRUE(broken);
  EXPECT_TRUE(cut.aborted);
  // The first seeded row is the oldest, so a full export would list it after the others; the comma
  // keeps "row-10" from matching.
  EXPECT_EQ(cut.body.find("row-1,"), std::string::npos);
  EXPECT_TRUE(Logged("audit export failed"));

  Reply failed = Export();
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.Code(), "KS3-5001");
  EXPECT_FALSE(failed.aborted);
}

TEST_F(AuditApiTest, ThePageFiltersByActionPrefixActorWordsAndDays) {
  store::Audit(store(), "olga", "user.create", "paul", nullptr, "");
  store::Audit(store(), "olga", "user.update", "paul", {{"role", "admin"}}, "");
  clock_.Advance(absl::Hours(24 * 10));
  store::Audit(store(), "ada", "source.create", "sales", nullptr, "");
  token_ = SignIn("ada");  // the first session has lapsed meanwhile
  // The action is matched from its start: "create" finds nothing, while "%25.create" decodes to
  // "%.create" and finds user.create and source.create. A days value that is no number is ignored,
  // so the last case counts both old entries.
  struct Case {
    std::string query;
    int total;
  } cases[] = {
      {"?action=user.", 2},
      {"?action=create", 0},
      {"?action=%25.create", 2},
      {"?actor=olga", 2},
      {"?q=ADMIN", 1},
      {"?action=source&days=7", 1},
      {"?action=user&days=7", 0},
      {"?action=user&days=word", 2},
  };
  for (const Case& c : cases) {
    Reply page = Send("GET", StrCat("/api/admin/audit", c.query), "", {.cookie = token_});
    ASSERT_EQ(page.status, 200) << c.query;
    EXPECT_EQ(page.Json()["total"], c.total) << c.query;
    EXPECT_EQ(page.Json()["entries"].size(), static_cast<size_t>(c.total)) << c.query;
  }
}

}  // namespace
}  // namespace ks::api
