/*
 * Checks running an expert's query on a review item: what is refused, what is compared and what is
 * stored. ExpertRun checks the text first, then the item, then runs the expert's query beside the
 * answer's own and says whether the results agree. A run that succeeds is stored on the item as an
 * ExpertState, which Stored reads back, while one that fails stores nothing. The last tests check
 * the two parts this rests on, SameViews for the comparison and the JSON form of ExpertState.
 */
#include "learn/expert_run.h"

#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "base/text.h"
#include "learn/expert_schema.h"
#include "learn/review_items.h"
#include "store/verified.h"

namespace ks::learn {
namespace {

// Provides items with a chosen query and reads the expert state back through Detail, the way a
// caller would see it.
class ExpertRunTest : public testing::PublishTest {
 protected:
  // A waiting item whose answer ran `sql` (none when empty).
  int64_t ItemWithSql(const std::string& sql) {
    nlohmann::json assumed = {{"question", "total amount"}};
    // The key is left out when there is no query, so the item looks like one whose answer never
    // ran SQL.
    if (!sql.empty()) assumed["sql"] = sql;
    store::ReviewItem item{.source_id = source_.id, .assumed = assumed.dump()};
    store::AddReviewItem(app_->store(), item);
    return item.id;
  }

  std::string Sum() const { return "SELECT SUM(amount) AS total FROM " + table_; }

  ExpertRunResult Run(int64_t review_id, std::string_view sql) {
    return ExpertRun(*learner_, Context(), admin_, "s1", review_id, sql);
  }

  ExpertState Stored(int64_t review_id) {
    return ExpertStateFromJson(Detail(*learner_, Context(), review_id).stored.expert);
  }
};

TEST_F(ExpertRunTest, ComparesTheExpertsQueryWithTheAnswersOwn) {
  // The cases cover a repeat with extra white space, the same figure from another query (the
  // constants add up to the 890 that the sum gives), a different figure, and no query to compare
  // with. Having nothing to compare counts as not the same.
  const struct {
    const char* name;
    std::string ours;
    std::string expert;
    bool has_ours;
    bool same;
  } cases[] = {
      {"the same query", Sum(), "  " + Sum() + "\n", true, true},
      {"the same figures written otherwise", Sum(),
       "SELECT 100 + 250 + 40 + 300 + 120 + 80 AS total", true, true},
      {"other figures", Sum(), "SELECT SUM(amount) FROM " + table_ + " WHERE region = 'North'",
       true, false},
      {"the answer had no query", "", Sum(), false, false},
  };
  for (const auto& c : cases) {
    const int64_t id = ItemWithSql(c.ours);
    const ExpertRunResult run = Run(id, c.expert);
    EXPECT_EQ(run.item_id, id) << c.name;
    EXPECT_EQ(run.same, c.same) << c.name;
    EXPECT_EQ(run.ours.has_value(), c.has_ours) << c.name;
    // The expert queries here all give a single row, whichever way they compare.
    EXPECT_EQ(run.dba.row_count, 1) << c.name;
    const ExpertState stored = Stored(id);
    // The query is stored without the white space around it, though it was run from the text as
    // typed.
    EXPECT_EQ(stored.sql, std::string(TrimSpace(c.expert))) << c.name;
    EXPECT_EQ(stored.same, c.same) << c.name;
    EXPECT_EQ(stored.by, admin_.id) << c.name;
    EXPECT_EQ(stored.row_count, 1) << c.name;
    // A run that succeeds turns the item into an expert item, which sending and publishing later
    // go by.
    EXPECT_EQ(Detail(*learner_, Context(), id).stored.item.kind, "expert") << c.name;
    EXPECT_TRUE(ToJson(run)["proposals"].is_array()) << c.name;
  }
  const ExpertRunResult without = Run(ItemWithSql(""), Sum());
  EXPECT_TRUE(ToJson(without)["ours"].is_null());
}

TEST_F(ExpertRunTest, AnswersFailedQueryShowsInItsViewNotAsAFailure) {
  const int64_t id = ItemWithSql("SELECT no_such_column FROM " + table_);
  // The expert's query is sound, so the run goes through. The failure of the answer's own query is
  // put into ours, where it leaves no rows and rules out a match.
  const ExpertRunResult run = Run(id, Sum());
  ASSERT_TRUE(run.ours.has_value());
  ASSERT_TRUE(run.ours->error.has_value());
  EXPECT_FALSE(run.ours->error->code.empty());
  EXPECT_TRUE(run.ours->rows.empty());
  EXPECT_FALSE(run.same);
}

TEST_F(ExpertRunTest, RefusesBadQueriesBeforeReadingTheItem) {
  // No item has this id, so an error about the text proves that the text was checked before the
  // item was looked up.
  const int64_t missing = 999;
  // The text starts as a query followed by an SQL comment, which takes in the padding. Counting
  // bytes would reach the limit at about half as many of the padding letters.
  std::string at_limit = "SELECT 1 -- ";
  while (CountRunes(at_limit) < kExpertSqlMostChars) at_limit += "é";  // two bytes each
  const struct {
    std::string sql;
    std::string code;
  } cases[] = {
      {"   ", "KS3-2006 write the query first"},
      {at_limit + "x", "KS3-5002 the query is longer than 20,000 characters"},
      // Exactly the limit in characters passes, though it is longer in bytes.
      {at_limit, "KS3-5004 no such review item"},
  };
  for (const auto& c : cases) {
    // The limit itself is allowed: that case gets past the text checks and fails only on the
    // missing item, while one more character is refused for its length.
    const Error error = ErrorOf([&] { Run(missing, c.sql); });
    EXPECT_EQ(std::string(error.code().id) + " " + error.detail(), c.code);
  }
}

TEST_F(ExpertRunTest, FailedExpertQueryKeepsItsSqlAndStoresNothing) {
  const int64_t id = ItemWithSql(Sum());
  const std::string bad = "SELECT nothing_here FROM " + table_;
  const Error error = ErrorOf([&] { Run(id, bad); });
  // The error carries the query, so the caller can show what was tried even though nothing is
  // stored.
  EXPECT_EQ(error.extra()["sql"], bad);
  EXPECT_TRUE(Stored(id).sql.empty());
  // The item keeps the kind it had before, as only a successful run changes it.
  EXPECT_EQ(Detail(*learner_, Context(), id).stored.item.kind, "correction");
}

TEST_F(ExpertRunTest, OnlyAWaitingItemWithASourceCanBeRun) {
  const int64_t decided = ItemWithSql(Sum());
  const int64_t orphan = ItemWithSql(Sum());
  // Both states are written straight to the store, one item decided and one without its source, so
  // each run below has a single reason to fail.
  app_->store().Write([&](store::Conn& conn) {
    conn.Run("UPDATE review_items SET status = 'dismissed' WHERE id = ?", decided);
    conn.Run("UPDATE review_items SET source_id = NULL WHERE id = ?", orphan);
  });
  const Error done = ErrorOf([&] { Run(decided, Sum()); });
  EXPECT_EQ(done.detail(), "decided by an administrator");
  EXPECT_EQ(done.code().id, "KS3-2012");
  const Error gone = ErrorOf([&] { Run(orphan, Sum()); });
  EXPECT_EQ(gone.code().id, "KS3-3001");
  EXPECT_EQ(gone.detail(), "the item's data source was removed");
}

TEST_F(ExpertRunTest, RunningAgainKeepsWhatWasSent) {
  const int64_t id = ItemWithSql(Sum());
  // The earlier state has another user and a sent answer, so the checks can tell what a new run
  // overwrites from what it must keep.
  const ExpertState sent{.sql = "SELECT 1",
                         .by = 77,
                         .by_name = "Earlier",
                         .sent_answer_id = 42,
                         .sent_at = absl::FromUnixSeconds(1700000000),
                         .sent_sql = "SELECT 1"};
  store::SetReviewExpert(app_->store(), id, ToJson(sent).dump());
  Run(id, Sum());
  const ExpertState stored = Stored(id);
  EXPECT_EQ(stored.sent_answer_id, 42);
  EXPECT_EQ(stored.sent_at, sent.sent_at);
  EXPECT_EQ(stored.sent_sql, "SELECT 1");
  // The query, its author and the time of the run are replaced, while the three sent fields above
  // stay as they were.
  EXPECT_EQ(stored.sql, Sum());
  EXPECT_EQ(stored.by, admin_.id);
  EXPECT_EQ(stored.by_name, "root");
  EXPECT_TRUE(stored.ran_at.has_value());
}

TEST_F(ExpertRunTest, SchemaListsTheSourcesTablesWhateverTheItemsStatus) {
  const int64_t id = ItemWithSql(Sum());
  // A decided item can no longer be run, but its schema can still be read.
  app_->store().Write([&](store::Conn& conn) {
    conn.Run("UPDATE review_items SET status = 'approved' WHERE id = ?", id);
  });
  const nlohmann::ordered_json schema = ToJson(Schema(*learner_, Context(), admin_, id));
  EXPECT_EQ(schema["source_id"], source_.id);
  EXPECT_FALSE(schema["engine"].get<std::string>().empty());
  EXPECT_FALSE(schema["product"].get<std::string>().empty());
  ASSERT_EQ(schema["tables"].size(), 1u);
  EXPECT_EQ(schema["tables"][0]["ref"], table_);
  EXPECT_FALSE(schema["tables"][0].contains("sql"));
  std::vector<std::string> names;
  for (const auto& column : schema["tables"][0]["columns"]) names.push_back(column["name"]);
  // The columns keep the order of the table, so the lists are compared without sorting.
  EXPECT_EQ(names,
            (std::vector<std::string>{"order_id", "order_date", "region", "status", "amount"}));
  EXPECT_TRUE(schema["views"].is_array());

  const int64_t orphan = ItemWithSql(Sum());
  app_->store().Write([&](store::Conn& conn) {
    conn.Run("UPDATE review_items SET source_id = NULL WHERE id = ?", orphan);
  });
  // The item's status does not matter, but its source does: without one there are no tables to
  // list.
  EXPECT_EQ(ErrorOf([&] { Schema(*learner_, Context(), admin_, orphan); }).detail(),
            "the item's data source was removed");
}

TEST(SameViews, NeedsWholeResultsThatAgreeAndNoFailureOrCut) {
  // No rows are set here: the comparison rests on the row count and the fingerprint, so it can
  // tell apart results that are larger than what is kept for display.
  const ResultView base{.sql = "q", .row_count = 500, .fingerprint = "aaaa"};
  // Copies the base and changes one field, so a result of false comes from that field alone.
  const auto with = [&](auto change) {
    ResultView view = base;
    change(view);
    return view;
  };
  const struct {
    const char* name;
    ResultView other;
    bool same;
  } cases[] = {
      {"equal", base, true},
      // The first 200 rows kept for display agree, the rows after them do not.
      {"other rows beyond those kept", with([](ResultView& v) { v.fingerprint = "bbbb"; }), false},
      {"cut by the row cap", with([](ResultView& v) { v.truncated = true; }), false},
      {"other count", with([](ResultView& v) { v.row_count = 501; }), false},
      {"failed",
       with([](ResultView& v) { v.error = ErrorView{.code = "KS3-2004", .detail = "x"}; }), false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameViews(base, c.other), c.same) << c.name;
}

TEST(ExpertState, WritesBothTimesAlwaysAndReadsBackWhatItWrote) {
  const nlohmann::ordered_json empty = ToJson(ExpertState{});
  // A time that is not set is written as the first moment of year 1, while the other empty fields
  // are left out.
  EXPECT_EQ(empty.dump(), R"({"ran_at":"0001-01-01T00:00:00Z","sent_at":"0001-01-01T00:00:00Z"})");
  const ExpertState full{.sql = "SELECT 1",
                         .ran_at = absl::FromUnixSeconds(1700000000),
                         .by = 3,
                         .by_name = "Ann",
                         .columns = {"a", "b"},
                         .row_count = 5,
                         .same = true,
                         .sent_answer_id = 9,
                         .sent_at = absl::FromUnixSeconds(1700000100),
                         .sent_sql = "SELECT 2"};
  // The round trip is compared as JSON text, which covers all the fields ToJson writes at once.
  EXPECT_EQ(ToJson(ExpertStateFromJson(ToJson(full).dump())).dump(), ToJson(full).dump());
  // Text that cannot be parsed reads as an empty state instead of throwing, so an item with a
  // damaged state can still be opened.
  EXPECT_EQ(ToJson(ExpertStateFromJson("not json")).dump(), empty.dump());
}

}  // namespace
}  // namespace ks::learn
