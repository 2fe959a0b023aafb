/*
 * Checks how an expert's answer reaches the person who asked. An item is made for Ann's question,
 * ExpertRun stores a query on it, and ExpertSend or Publish runs that query as Ann and adds the
 * answer to her conversation. The item remembers what was sent, and while it waits the engine
 * answers the same question from the same user out of it through PendingExpert. The tests
 * therefore follow a fixed order: ask, run, send, ask again.
 */
#include "learn/expert_send.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app_fixture.h"
#include "learn/expert_run.h"
#include "learn/publish.h"
#include "learn/review_items.h"
#include "store/conversations.h"
#include "store/dictionary.h"
#include "support/error_text.h"

namespace ks::learn {
namespace {

using ks::testing::CodeOf;

// Wires the learner back into the engine and marks a column as personal, so that what the
// administrator sees and what the asker sees differ.
class ExpertSendTest : public testing::PublishTest {
 protected:
  // This is done in the constructor, so it relies on the base fixture having made the app, the
  // source, the engine and the learner in its own constructor.
  ExpertSendTest() {
    // Regions are personal here: a user sees them masked, an administrator does not.
    store::PutDictEntry(
        app_->store(),
        {.source_id = source_.id, .table_ref = table_, .column = "region", .personal = true});
    // The engine asks the learner about the asker's waiting items, as the server wires it.
    engine_->SetVerified(std::shared_ptr<answer::Verified>(learner_.get(), [](auto*) {}));
  }

  // Ann's answer to "total amount" and a waiting expert item about it.
  int64_t AnnsItem() {
    // asked_ always holds the latest question, so a test that makes two items loses the card of
    // the first.
    asked_ = engine_->Ask(Context(), Typed("total amount", user_));
    store::ReviewItem item{
        .answer_id = asked_.answer_id,
        .source_id = source_.id,
        .assumed =
            nlohmann::json{{"question", "total amount"}, {"answer_id", asked_.answer_id}}.dump()};
    store::AddReviewItem(app_->store(), item);
    // The asker is set on the stored row, and it is this user who receives the answer. The sending
    // test clears the same column to take the asker away.
    app_->store().Write([&](store::Conn& conn) {
      conn.Run("UPDATE review_items SET user_id = ? WHERE id = ?", user_.id, item.id);
    });
    return item.id;
  }

  ExpertState Stored(int64_t id) {
    return ExpertStateFromJson(Detail(*learner_, Context(), id).stored.expert);
  }

  std::string ByRegion() const {
    return "SELECT region, SUM(amount) AS total FROM " + table_ + " GROUP BY region ORDER BY total";
  }

  answer::Card asked_;
};

TEST_F(ExpertSendTest, TheAskerGetsTheExpertsAnswerMaskedAndTheirQuestionAnsweredFromIt) {
  const int64_t id = AnnsItem();
  EXPECT_EQ(CodeOf([&] { ExpertSend(*learner_, Context(), admin_, id); }),
            "KS3-5002 run the query first: only a query that ran can be sent");
  const ExpertRunResult run = ExpertRun(*learner_, Context(), admin_, "s1", id, ByRegion());
  // The rows are ordered by total, so East, with the smallest one, comes first.
  EXPECT_EQ(run.dba.rows.at(0).at(0), "East");  // the administrator sees regions

  const answer::Card sent = ExpertSend(*learner_, Context(), admin_, id);
  // The answer is a follow-up to the one Ann got, in the same conversation.
  EXPECT_EQ(sent.parent_answer_id, asked_.answer_id);
  EXPECT_EQ(sent.conversation_id, asked_.conversation_id);
  EXPECT_EQ(sent.asked_by, "expert");
  EXPECT_EQ(sent.read_by, "verified");
  ASSERT_TRUE(sent.verified.has_value());
  EXPECT_TRUE(sent.verified->expert);
  EXPECT_EQ(sent.verified->checked_by, "root");
  // No saved result and no reading come with a sent answer: its rows are in the card, and its
  // query was written rather than read from the question.
  EXPECT_TRUE(sent.result_id.empty());
  EXPECT_TRUE(sent.reading.empty());
  EXPECT_NE(std::find(sent.notes.begin(), sent.notes.end(),
                      "The query for this answer was written by root."),
            sent.notes.end());
  ASSERT_EQ(sent.rows.size(), 3u);
  ASSERT_FALSE(sent.columns.empty());
  EXPECT_TRUE(sent.columns[0].masked);
  // The order by total still puts East's row first, so a value other than East here shows that it
  // was masked for Ann although the administrator wrote the query.
  EXPECT_NE(sent.rows[0][0], "East");
  EXPECT_EQ(store::AnswerById(app_->store(), sent.answer_id).first.expert_by, admin_.id);

  const ExpertState state = Stored(id);
  EXPECT_EQ(state.sent_answer_id, sent.answer_id);
  // The query is kept apart from the state's current sql, so a later run cannot change what Ann
  // was sent.
  EXPECT_EQ(state.sent_sql, ByRegion());
  ASSERT_TRUE(state.sent_at.has_value());

  // Ann's same question, written otherwise, is answered from the sent query while it waits.
  const answer::Card again = engine_->Ask(Context(), Typed("Total  AMOUNT", user_));
  ASSERT_TRUE(again.verified.has_value());
  EXPECT_TRUE(again.verified->pending);
  EXPECT_TRUE(again.verified->expert);
  EXPECT_EQ(again.row_count, 3);
  // Someone else's same question is not.
  const answer::Card other = engine_->Ask(Context(), Typed("total amount", power_));
  // A pending answer has not been approved for everyone, so it is given only to the person it was
  // sent to.
  EXPECT_FALSE(other.verified.has_value());

  // Running again keeps what was sent.
  ExpertRun(*learner_, Context(), admin_, "s1", id, "SELECT SUM(amount) AS total FROM " + table_);
  const ExpertState rerun = Stored(id);
  EXPECT_EQ(rerun.sent_answer_id, state.sent_answer_id);
  EXPECT_EQ(rerun.sent_at, state.sent_at);
  EXPECT_EQ(rerun.sent_sql, state.sent_sql);
  // The new query did replace the stored one, so the sent fields were kept by a run that really
  // wrote the state.
  EXPECT_NE(rerun.sql, state.sql);
}

TEST_F(ExpertSendTest, SendingNeedsTheAskerAndTheirAnswer) {
  const int64_t id = AnnsItem();
  ExpertRun(*learner_, Context(), admin_, "s1", id, ByRegion());
  app_->store().Write([&](store::Conn& conn) {
    conn.Run("UPDATE review_items SET user_id = NULL WHERE id = ?", id);
  });
  // The run is already stored, so the missing asker is the only reason to refuse, and nothing may
  // be recorded as sent.
  EXPECT_EQ(CodeOf([&] { ExpertSend(*learner_, Context(), admin_, id); }),
            "KS3-1009 the person who asked no longer has an account");
  EXPECT_EQ(Stored(id).sent_answer_id, 0);

  EXPECT_EQ(
      CodeOf([&] { engine_->ExpertAnswer(Context(), user_, asked_.answer_id, "  ", admin_); }),
      "KS3-2006 the expert's query is empty");
  // Another user's answer gives the same error as an id that does not exist, so the reply does not
  // tell whether there is such an answer.
  EXPECT_EQ(CodeOf([&] {
              engine_->ExpertAnswer(Context(), power_, asked_.answer_id, ByRegion(), admin_);
            }),
            "KS3-5004 no such answer");
  EXPECT_EQ(CodeOf([&] { engine_->ExpertAnswer(Context(), user_, 9999, ByRegion(), admin_); }),
            "KS3-5004 no such answer");
}

TEST_F(ExpertSendTest, PublishingAnExpertItemSendsItsAnswerOnce) {
  const int64_t id = AnnsItem();
  const ExpertRunResult run = ExpertRun(*learner_, Context(), admin_, "s1", id, ByRegion());
  // The verified proposal comes last in the list, and the ASSERT makes sure of it before the fix
  // is published.
  const Fix fix = FixFromJson(run.proposals.back()["fix"]);
  ASSERT_EQ(fix.kind, "verified");
  const Published done = Publish(*learner_, Context(), admin_, id, fix, "", true);
  EXPECT_NE(done.sent_answer_id, 0);
  // Publishing sends the answer by itself when none went out before, and records it on the item as
  // ExpertSend does.
  EXPECT_EQ(Stored(id).sent_answer_id, done.sent_answer_id);
  EXPECT_NE(done.verified_id, 0);

  // An item whose answer went out before publishing keeps it and sends nothing more.
  const int64_t sent_before = AnnsItem();
  ExpertRun(*learner_, Context(), admin_, "s1", sent_before, ByRegion());
  const int64_t first = ExpertSend(*learner_, Context(), admin_, sent_before).answer_id;
  // Counted after the send, so one more row would mean that publishing sent a second answer.
  const int64_t answers = Count("SELECT COUNT(*) FROM answers");
  const Published again = Publish(*learner_, Context(), admin_, sent_before, fix, "", true);
  EXPECT_EQ(again.sent_answer_id, first);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM answers"), answers);
}

TEST(PendingExpert, MatchesOnlyASentAnswerOfAnExpertItemForTheSameQuestion) {
  const std::string assumed = R"({"question": "Total Amount"})";
  const std::string sent =
      R"({"by": 7, "by_name": "Dee", "sent_sql": "SELECT 1", "sent_at": "2026-01-02T03:04:05Z"})";
  const std::string normal = answer::NormaliseQuestion("total   amount");
  // Each of the cases after the first breaks one condition: the item's kind, a query that was sent
  // rather than only run, the question, or a state that can be read.
  const struct {
    const char* name;
    std::string kind;
    std::string expert;
    std::string question;
    bool match;
  } cases[] = {
      {"sent", "expert", sent, normal, true},
      {"a correction item", "correction", sent, normal, false},
      {"nothing sent", "expert", R"({"sql": "SELECT 1", "by": 7})", normal, false},
      {"another question", "expert", sent, answer::NormaliseQuestion("total orders"), false},
      {"unreadable state", "expert", "not json", normal, false},
  };
  for (const auto& c : cases) {
    const std::optional<answer::VerifiedMatch> match =
        PendingExpert(c.question, assumed, c.kind, c.expert);
    ASSERT_EQ(match.has_value(), c.match) << c.name;
    // The cases without a match end here, before the optional is read.
    if (!match) continue;
    EXPECT_EQ(match->sql, "SELECT 1");
    EXPECT_EQ(match->checked_by, "Dee");
    EXPECT_EQ(match->expert_id, 7);
    EXPECT_TRUE(match->expert);
    // 2026-01-02T03:04:05Z in seconds since 1970: 1767225600 for the start of 2026, plus 86400 for
    // one day and 11045 for 03:04:05.
    EXPECT_EQ(match->checked_at, absl::FromUnixSeconds(1767323045));
  }
  // A sent query is enough for a match. Without a name in the state, a general wording takes its
  // place.
  EXPECT_EQ(PendingExpert(normal, assumed, "expert", R"({"sent_sql": "SELECT 1"})")->checked_by,
            "your expert");
}

}  // namespace
}  // namespace ks::learn
