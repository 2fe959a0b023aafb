/*
 * Checks the list of recently typed questions of a source and the typical time its model answers
 * take. The fixture writes questions and answers straight into the tables, so a test decides their
 * status, parent, model time and age. The queries under test then read them back through the
 * store. Times come from the fixture's clock, which the cut-off in Texts uses too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/review.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class RecentQuestionsTest : public testing::StoreTest {
 protected:
  RecentQuestionsTest() {
    store().Write([&](Conn& conn) {
      const std::string now = store().Now();
      for (const char* name : {"Sales", "Stock"}) {
        conn.Run(
            "INSERT INTO sources (name, plugin, created_at, updated_at) VALUES (?, 'files', ?, ?)",
            name, now, now);
      }
    });
    // These ids rest on the insert order above in a fresh store, so no source may be added before
    // the two.
    sales_ = 1;
    stock_ = 2;
  }

  // A question asked `minutes_ago` with the answers given, each {status, parent?, llm_ms}.
  struct AnswerRow {
    // The defaults describe a good top-level answer without model time, which is why the tests can
    // write {} for one.
    std::string status = "ok";
    bool child = false;
    int64_t llm_ms = 0;
  };
  int64_t Ask(int64_t source, std::string text, std::vector<AnswerRow> answers,
              std::string asked_by = "typed", int minutes_ago = 0) {
    return store().Write([&](Conn& conn) {
      const std::string at = FormatStoredTime(clock_.Now() - absl::Minutes(minutes_ago));
      conn.Run("INSERT INTO questions (source_id, text, asked_by, created_at) VALUES (?, ?, ?, ?)",
               source, text, asked_by, at);
      const int64_t question = conn.LastInsertId();
      // Holds the latest top-level answer, and a child row is attached to it. With {{}, {},
      // {.child = true}} the third row gets the second as its parent; a child with none before it
      // is stored with NULL.
      int64_t parent = 0;
      for (const AnswerRow& row : answers) {
        conn.Run(
            "INSERT INTO answers (question_id, parent_answer_id, source_id, status, choices, sql, "
            "llm_ms, created_at) VALUES (?, ?, ?, ?, '{\"table\":\"t\"}', ?, ?, ?)",
            question, row.child && parent != 0 ? std::optional<int64_t>(parent) : std::nullopt,
            source, row.status, "SELECT " + text, row.llm_ms, at);
        if (!row.child) parent = conn.LastInsertId();
      }
      return question;
    });
  }

  // A maximum of 0 means no limit. The default of 24 hours leaves out a question asked 48 hours
  // ago.
  std::vector<std::string> Texts(int maximum, absl::Duration back = absl::Hours(24)) {
    std::vector<std::string> out;
    for (const RecentQuestion& q : RecentQuestions(store(), sales_, clock_.Now() - back, maximum)) {
      out.push_back(q.text);
    }
    return out;
  }

  int64_t sales_ = 0, stock_ = 0;
};

// Questions match regardless of letter case and spacing, and the newest wording is returned as
// typed. A question whose top-level answer failed stays out even when a child answer went well.
TEST_F(RecentQuestionsTest, NewestTypingOfEachQuestionWithItsLatestGoodAnswer) {
  Ask(sales_, "Sales by region", {{}});
  Ask(sales_, "old question", {{}}, "typed", 60 * 48);  // before `since`
  Ask(sales_, "tapped chip", {{}}, "tap");
  Ask(sales_, "never ran", {{.status = "failed"}});
  Ask(sales_, "only a changed chip ran", {{.status = "failed"}, {.child = true}});
  Ask(stock_, "other source", {{}});
  const int64_t newest = Ask(sales_, "  sales   BY region ", {{}, {}, {.child = true}});
  Ask(sales_, "top products", {{}});

  EXPECT_EQ(Texts(0), (std::vector<std::string>{"top products", "  sales   BY region "}));
  EXPECT_EQ(Texts(1), (std::vector<std::string>{"top products"}));

  // Starting from the epoch lets the two-day-old question in, so three remain.
  const std::vector<RecentQuestion> all = RecentQuestions(store(), sales_, absl::UnixEpoch(), 0);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].question_id, newest);
  EXPECT_EQ(all[1].choices, R"({"table":"t"})");
  EXPECT_EQ(all[1].sql, "SELECT   sales   BY region ");
  // The latest top-level answer, not the changed chip after it.
  EXPECT_EQ(all[1].answer_id, QueryInt("SELECT MAX(id) FROM answers WHERE question_id = ? AND "
                                       "parent_answer_id IS NULL",
                                       newest));
  EXPECT_EQ(all[2].text, "old question");
}

TEST_F(RecentQuestionsTest, TypicalModelMillisAveragesTheNewestHundredThatUsedTheModel) {
  EXPECT_EQ(TypicalModelMillis(store(), sales_), 0);
  Ask(sales_, "built-in reader only", {{}, {}});
  EXPECT_EQ(TypicalModelMillis(store(), sales_), 0);

  // These slow answers must fall outside the window: one more row would let in a 100000 and lift
  // the average from 1009 to about 1990.
  std::vector<AnswerRow> old(100, AnswerRow{.llm_ms = 100000});
  Ask(sales_, "old model answers", old);
  std::vector<AnswerRow> rows(99, AnswerRow{.llm_ms = 1000});
  rows.push_back({.llm_ms = 1999});  // 100 newest: average 1009.99, cut to 1009
  Ask(sales_, "newest", rows);
  EXPECT_EQ(TypicalModelMillis(store(), sales_), 1009);
  EXPECT_EQ(TypicalModelMillis(store(), stock_), 0);
}

}  // namespace
}  // namespace ks::store
