/*
 * Exercises the conversation functions against a DuckDB file opened anew for each test. Tests
 * create conversations for numbered owners, log chat entries into them and read the results back
 * through the same free functions, with one store and one context shared by the steps of a test.
 * Pruning, naming, the stored shape of a message and the aggregate figures are checked. The
 * figures test also registers datasets, because exclusions and row counts come from those rather
 * than from the chats.
 */
#include "files/store/conversations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/store/datasets.h"
#include "support/temp_dir.h"

namespace ks::files::store {
namespace {

using nlohmann::json;

class ConversationsTest : public ::testing::Test {
 protected:
  void SetUp() override { store_ = Store::Open((dir_ / "files.duckdb").string()); }

  // Leaves the SQL, error, rows and duration at their defaults, so a test sets just what it is
  // about.
  ChatEntry Entry(int64_t conversation, const std::string& question) {
    ChatEntry e;
    e.conversation_id = conversation;
    e.scope = "sales.csv";
    e.question = question;
    return e;
  }

  // Declared before the store so that it is destroyed after it: members go in reverse order, and
  // the database closes before its directory goes away.
  testing::TempDir dir_;
  Context ctx_;
  std::unique_ptr<Store> store_;
};

TEST_F(ConversationsTest, EachOwnerKeepsTwentyFive) {
  // Owner 1 gets this conversation and then 25 more, so the 26th pushes it out, message included.
  // Owners 2 and 0 hold one each and lose nothing.
  int64_t oldest = CreateConversation(*store_, ctx_, "first", 1);
  LogChat(*store_, ctx_, Entry(oldest, "q"));
  int64_t other = CreateConversation(*store_, ctx_, std::nullopt, 2);
  int64_t unowned = CreateConversation(*store_, ctx_, std::nullopt, 0);
  for (int i = 0; i < 25; i++) CreateConversation(*store_, ctx_, std::nullopt, 1);
  EXPECT_FALSE(GetConversation(*store_, ctx_, oldest).has_value());
  EXPECT_TRUE(ConversationMessages(*store_, ctx_, oldest).empty());
  EXPECT_TRUE(GetConversation(*store_, ctx_, other).has_value());
  EXPECT_TRUE(GetConversation(*store_, ctx_, unowned).has_value());
  EXPECT_EQ(ListConversations(*store_, ctx_, 1, false).size(), 25u);
  // Owner 0 lists nothing although an unowned conversation exists. With the last argument true the
  // owner no longer matters: 25 + 1 + 1 = 27.
  EXPECT_TRUE(ListConversations(*store_, ctx_, 0, false).empty());
  EXPECT_EQ(ListConversations(*store_, ctx_, 0, true).size(), 27u);
}

// A conversation that cannot be pruned (here a row elsewhere still points at
// it) stays whole, messages included, and the new one is made all the same.
TEST_F(ConversationsTest, FailedPruneKeepsTheConversationWhole) {
  int64_t pinned = CreateConversation(*store_, ctx_, "pinned", 1);
  LogChat(*store_, ctx_, Entry(pinned, "q"));
  // The foreign key makes DuckDB refuse to delete the pinned row, which is how the prune is made
  // to fail.
  store_->Exec(ctx_, "CREATE TABLE pin (conversation INTEGER REFERENCES _meta_conversations(id))");
  store_->Exec(ctx_, "INSERT INTO pin VALUES (?)", {pinned});
  int64_t newest = 0;
  for (int i = 0; i < 25; i++) newest = CreateConversation(*store_, ctx_, std::nullopt, 1);
  EXPECT_TRUE(GetConversation(*store_, ctx_, newest).has_value());
  EXPECT_TRUE(GetConversation(*store_, ctx_, pinned).has_value());
  EXPECT_EQ(ConversationMessages(*store_, ctx_, pinned).size(), 1u);
}

TEST_F(ConversationsTest, NamingFromTheFirstQuestion) {
  struct Case {
    std::string text;
    std::string want;
  };
  // Up to 60 characters stay as they are; 61 become 57 plus three dots, 60 again. The last case
  // ends in a two-byte character beyond the cut, and surrounding blanks are trimmed first.
  const Case cases[] = {
      {std::string(61, 'a'), std::string(57, 'a') + "..."},
      {std::string(60, 'b'), std::string(60, 'b')},
      {"  spaced out \t", "spaced out"},
      {std::string(30, 'x') + std::string(31, 'e') + "\xc3\xa9",
       std::string(30, 'x') + std::string(27, 'e') + "..."},
  };
  for (const Case& c : cases) {
    int64_t id = CreateConversation(*store_, ctx_, std::nullopt, 5);
    NameConversationIfUnset(*store_, ctx_, id, c.text);
    // Must change nothing, as the name is already set.
    NameConversationIfUnset(*store_, ctx_, id, "second try");
    EXPECT_EQ(GetConversation(*store_, ctx_, id).value()["name"], c.want) << c.text;
  }
}

TEST_F(ConversationsTest, LoggingAndTheLatestAnswer) {
  int64_t id = CreateConversation(*store_, ctx_, std::nullopt, 1);
  std::string created = GetConversation(*store_, ctx_, id).value()["updated_at"];
  ChatEntry answered = Entry(id, "how many");
  answered.sql = "SELECT 1";
  answered.row_count = 80;
  answered.columns = {"n"};
  for (int i = 0; i < 80; i++) answered.rows.push_back({i});
  // An empty chart object is stored as null, not as "{}".
  answered.chart = json::object();
  answered.duration_ms = 120;
  LogChat(*store_, ctx_, answered);
  ChatEntry failed = Entry(id, "broken");
  failed.sql = "SELECT x";
  failed.error = "no such column";
  LogChat(*store_, ctx_, failed);
  LogChat(*store_, ctx_, Entry(id, "no sql"));

  std::vector<RowMap> messages = ConversationMessages(*store_, ctx_, id);
  ASSERT_EQ(messages.size(), 3u);
  // Rows are capped at 50 when stored, while row_count keeps the full 80, as the latest answer
  // below shows.
  EXPECT_EQ(json::parse(messages[0]["rows_json"].get<std::string>()).size(), 50u);
  EXPECT_TRUE(messages[0]["chart_json"].is_null());
  EXPECT_EQ(GetConversation(*store_, ctx_, id).value()["updated_at"], messages[2]["created_at"]);
  EXPECT_GE(messages[2]["created_at"].get<std::string>(), created);
  // The two later entries are passed over: one failed and one has no SQL. Comparing the dumped
  // text also fixes the order of the keys.
  EXPECT_EQ(LatestAnswer(*store_, ctx_, id).dump(),
            R"({"sql":"SELECT 1","question":"how many","scope_label":"sales.csv","row_count":80})");
  EXPECT_EQ(LatestAnswer(*store_, ctx_, 99).dump(), "{}");
  EXPECT_TRUE(DeleteConversation(*store_, ctx_, id));
  EXPECT_FALSE(DeleteConversation(*store_, ctx_, id));
  EXPECT_TRUE(ConversationMessages(*store_, ctx_, id).empty());
}

TEST_F(ConversationsTest, Figures) {
  EXPECT_FALSE(MedianAnswerMs(*store_, ctx_).has_value());
  int64_t id = CreateConversation(*store_, ctx_, std::nullopt, 1);
  for (int64_t ms : {120, 80, 100}) {
    ChatEntry e = Entry(id, "q");
    e.duration_ms = ms;
    LogChat(*store_, ctx_, e);
  }
  // The middle of 80, 100 and 120. Once 200 is added the count is even, so the two middle values
  // are averaged: (100 + 120) / 2 = 110.
  EXPECT_EQ(MedianAnswerMs(*store_, ctx_), 100);
  ChatEntry e = Entry(id, "q");
  e.duration_ms = 200;
  LogChat(*store_, ctx_, e);
  EXPECT_EQ(MedianAnswerMs(*store_, ctx_), 110);
  EXPECT_EQ(QuestionsAskedSince(*store_, ctx_, absl::Now() - absl::Hours(1)), 4);

  EXPECT_EQ(ExclusionsSummary(*store_, ctx_).dump(),
            R"({"files":0,"filenames":[],"rows_removed":0,"measures":[]})");
  {
    // The braces give back the write lock and the connection before the store is read again.
    auto write = store_->Lock();
    Conn conn = store_->Connect();
    for (int64_t d : {1, 2}) {
      DatasetRecord r;
      r.id = d;
      r.table_name = SafeTableName("f.csv", d);
      r.original_filename = d == 1 ? "a.csv" : "b.csv";
      r.row_count = 10 * d;
      r.columns_json = "[]";
      r.excluded_row_count = d;
      r.excluded_totals = {{"amount", {{"before", 100}, {"after", 90}, {"removed", 10}}},
                           {"qty", {{"before", 5}, {"after", 4}, {"removed", 1}}}};
      RegisterDataset(conn, r);
    }
  }
  EXPECT_EQ(
      ExclusionsSummary(*store_, ctx_).dump(),
      R"({"files":2,"filenames":["a.csv","b.csv"],"rows_removed":3,"measures":[{"column":"amount","before":200.0,"after":180.0},{"column":"qty","before":10.0,"after":8.0}]})");
  // An empty list of ids means every dataset, 10 + 20 rows.
  EXPECT_EQ(RowsInScope(*store_, ctx_, {}), 30);
  EXPECT_EQ(RowsInScope(*store_, ctx_, {2}), 20);
  EXPECT_EQ(TotalRowCount(*store_, ctx_), 30);
  // Gives 2 although 77 was never created, so the result is not the number of conversations found.
  EXPECT_EQ(DeleteConversations(*store_, ctx_, {id, 77}), 2);
  EXPECT_TRUE(ConversationMessages(*store_, ctx_, id).empty());
}

}  // namespace
}  // namespace ks::files::store
