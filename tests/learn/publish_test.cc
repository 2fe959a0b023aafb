/*
 * Publishes fixes against a real store and checks what is left behind: the rule, word or verified
 * answer, the decision on the review item, the stored replay and the audit entry. Publish first
 * replays other questions with the fix and refuses when one changes unexpectedly, unless the
 * caller accepts that. An item can be decided once, and storing the fix and deciding the item
 * succeed or fail together. PublishFix applies a fix without a review item, and MarkVerified
 * starts from an answer that has already run.
 */
#include "learn/publish.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "learn/app_fixture.h"
#include "store/audit.h"
#include "store/review.h"
#include "store/rules_measures.h"
#include "support/error_text.h"
#include "support/memory_log.h"

namespace ks::learn {
namespace {

using ks::testing::CodeOf;
using testing::PublishTest;

TEST_F(PublishTest, RuleChangingOnlyTheFixedQuestionPublishesAndApprovesTheItem) {
  // None of these three questions contains "lately", so the rule must leave them as they are. They
  // make up the "3 same" in the summary.
  Asked("amount by region");
  Asked("amount by status");
  Asked("total amount");
  const int64_t item = Item("amount lately");
  const Fix lately = Rule("word", "lately", "last month");

  const Published done = Publish(*learner_, Context(), admin_, item, lately, "looks good", false);
  // The four are the three questions above plus the item's own, and the item's is the one that
  // changes. An intended change does not block publishing, so false is enough for the accept
  // argument.
  EXPECT_EQ(done.replay.summary, "4 replayed, 3 same, 1 changed (1 the question being fixed)");
  EXPECT_EQ(done.target, "\u201clately\u201d means last month.");
  const std::vector<store::Rule> rules = store::Rules(app_->store(), source_.id);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].id, done.rule_id);
  EXPECT_EQ(rules[0].sentence, done.target);
  // With a single rule stored, this reads the one from_review_id and ties the rule to the item it
  // came from.
  EXPECT_EQ(Count("SELECT from_review_id FROM rules"), item);

  const store::ReviewDetail stored = store::Review(app_->store(), item);
  EXPECT_EQ(stored.item.status, "approved");
  // The item keeps what was published, the replay and the fix as JSON text, so each is parsed
  // before a field is compared.
  EXPECT_EQ(nlohmann::json::parse(stored.published)["rule_id"], done.rule_id);
  EXPECT_EQ(nlohmann::json::parse(stored.safety_replay)["summary"], done.replay.summary);
  EXPECT_EQ(nlohmann::json::parse(stored.item.fix)["kind"], "rule");
  const store::AuditPageResult audit = store::AuditPage(app_->store(), {});
  ASSERT_FALSE(audit.entries.empty());
  EXPECT_EQ(audit.entries[0].action, "rule.publish");
  EXPECT_EQ(audit.entries[0].target, done.target);

  // The item is already approved, so the same fix is refused a second time, and the error says who
  // decided.
  EXPECT_EQ(CodeOf([&] { Publish(*learner_, Context(), admin_, item, lately, "", false); }),
            "KS3-2012 decided by root");
}

TEST_F(PublishTest, ReplayOfAnItemIsKeptOnlyWhileItWaits) {
  Asked("amount by region");
  const int64_t item = Item("amount lately");
  const Fix lately = Rule("word", "lately", "last month");
  // Running the replay by itself saves its result on the item without deciding it.
  const Replay replay = ReplayWith(*learner_, Context(), item, lately, {});
  EXPECT_EQ(replay.summary, "2 replayed, 1 same, 1 changed (1 the question being fixed)");
  EXPECT_EQ(nlohmann::json::parse(store::Review(app_->store(), item).safety_replay)["summary"],
            replay.summary);

  store::DecideReview(app_->store(), item, "dismissed", admin_.id, "", "", "");
  // One more question means a new replay would cover three questions rather than two. The stored
  // summary still has the old count, which shows that the replay after the dismissal did not
  // overwrite what the decision was based on.
  Asked("total amount");
  ReplayWith(*learner_, Context(), item, lately, {});
  EXPECT_EQ(nlohmann::json::parse(store::Review(app_->store(), item).safety_replay)["summary"],
            replay.summary);
}

TEST_F(PublishTest, UnexpectedChangeIsRefusedUnlessAccepted) {
  Asked("amount by region");
  const int64_t item = Item("total amount");
  // A default period touches every question that names no period, here both the item's question
  // and "amount by region". The first is the intended change, so one of the two is unexpected.
  const Fix period = Rule("default_period", "", "last month");
  // Caught by hand instead of through CodeOf, because the replay attached to the error is checked
  // as well as its id and detail.
  try {
    Publish(*learner_, Context(), admin_, item, period, "", false);
    ADD_FAILURE() << "published without accepting";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), "KS3-2011");
    EXPECT_EQ(e.detail(), "2 replayed, 0 same, 2 changed (1 the question being fixed)");
    EXPECT_EQ(e.extra()["replay"]["unexpected"], 1);
  }
  // The refusal leaves no rule behind and the item still waiting, so the same item can be
  // published again below.
  EXPECT_TRUE(store::Rules(app_->store(), source_.id).empty());
  EXPECT_EQ(store::Review(app_->store(), item).item.status, "waiting");

  Publish(*learner_, Context(), admin_, item, period, "", /*accept=*/true);
  EXPECT_EQ(store::Rules(app_->store(), source_.id).size(), 1u);
  EXPECT_EQ(store::Review(app_->store(), item).item.status, "approved");
}

TEST_F(PublishTest, ConcurrentPublicationsOfOneItemStoreOneVerifiedAnswer) {
  const int64_t item = Item("total amount");
  // The fix has no question of its own; the verified answer takes it from the item.
  const Fix fix{.kind = "verified", .sql = "SELECT SUM(amount) FROM " + table_};
  // Both threads add to these counters, so they must be atomic.
  std::atomic<int> published{0}, decided{0};
  std::vector<std::thread> threads;
  for (int thread_idx = 0; thread_idx < 2; ++thread_idx) {
    threads.emplace_back([&] {
      const std::string code =
          CodeOf([&] { Publish(*learner_, Context(), admin_, item, fix, "", false); });
      // CodeOf gives "no error" when nothing was thrown. The loser must fail with the already
      // decided error; another failure would add to neither counter and show up below.
      if (code == "no error") ++published;
      if (code.rfind("KS3-2012", 0) == 0) ++decided;
    });
  }
  // Both threads use locals by reference, so they must finish before the counters are read and
  // before the test returns.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(published, 1);
  EXPECT_EQ(decided, 1);
  // Counting all rows, and then those with a review id, rules out a second answer stored without
  // its link to the item.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM verified_answers"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM verified_answers WHERE from_review_id IS NOT NULL"), 1);
}

TEST_F(PublishTest, FailureAfterTheRuleIsStoredLeavesNoRuleAndTheItemWaiting) {
  const int64_t item = Item("amount lately");
  // The trigger makes the change of the item's status fail. In SQLite, RAISE(ABORT) undoes just
  // the statement that fired it, so a rule inserted earlier disappears only if Publish rolls back
  // the whole transaction around both writes.
  app_->store().Write([](store::Conn& conn) {
    conn.Exec(
        "CREATE TRIGGER fail_decision BEFORE UPDATE OF status ON review_items "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
  });
  EXPECT_NE(ks::testing::ErrorOf([&] {
              Publish(*learner_, Context(), admin_, item, Rule("word", "lately", "last month"), "",
                      false);
            }),
            "no error");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM rules"), 0);
  EXPECT_EQ(store::Review(app_->store(), item).item.status, "waiting");
}

TEST_F(PublishTest, WordsAreNotDuplicatedInOtherLetterCase) {
  // The measure is stored with the synonym in capitals so that the fix below differs from it in
  // case and in the spaces around it.
  const int64_t measure = store::PutMeasure(app_->store(), admin_.id,
                                            {.source_id = source_.id,
                                             .name = "Revenue",
                                             .expression = "SUM(amount)",
                                             .synonyms = {"Takings"},
                                             .status = "published"});
  const Published by_measure =
      PublishFix(*learner_, Context(), admin_, source_.id, {},
                 Fix{.kind = "word", .word = " takings ", .measure_id = measure});
  EXPECT_EQ(by_measure.target, "the measure Revenue");
  // The word was trimmed and matched without regard to case, so the list keeps its one entry in
  // the original spelling.
  EXPECT_EQ(store::Measures(app_->store(), source_.id, false)[0].synonyms,
            (std::vector<std::string>{"Takings"}));

  // No table is given, so the column is looked up by name within the source; the target shows
  // which table was found.
  const Fix buyer{.kind = "word", .word = "Patch", .column = "region"};
  const Published by_column = PublishFix(*learner_, Context(), admin_, source_.id, {}, buyer);
  EXPECT_EQ(by_column.target, "the column region of " + table_);
  PublishFix(*learner_, Context(), admin_, source_.id, {},
             Fix{.kind = "word", .word = "PATCH", .column = "region"});
  // Counting the rows shows that the second word went to the same dictionary entry. Checking the
  // synonyms alone would miss a second entry for the column.
  int rows = 0;
  for (const store::DictEntry& entry : store::Dictionary(app_->store(), source_.id)) {
    if (entry.column != "region") continue;
    ++rows;
    EXPECT_EQ(entry.synonyms, (std::vector<std::string>{"Patch"}));
    EXPECT_TRUE(entry.shown_in_chat);
  }
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(CodeOf([&] {
              PublishFix(*learner_, Context(), admin_, source_.id, {},
                         Fix{.kind = "word", .word = "w", .measure_id = 999});
            }),
            "KS3-2010 no published business measure with that id on this source");
}

TEST_F(PublishTest, MarkVerifiedSavesAnAnswerThatRan) {
  const int64_t question = Asked("Total Amount");
  // Asked returns the question's id, while MarkVerified needs the answer's, so the newest answer
  // is looked up.
  const int64_t answer = Count("SELECT MAX(id) FROM answers");
  // Gives the good answer a query that runs on the test table, then adds a failed answer to the
  // same question. That one is inserted right after the highest id, so it can be reached below as
  // answer + 1.
  app_->store().Write([&](store::Conn& conn) {
    conn.Run("UPDATE answers SET sql = ? WHERE id = ?", "SELECT SUM(amount) FROM " + table_,
             answer);
    conn.Run(
        "INSERT INTO answers (question_id, source_id, status, created_at) VALUES (?, ?, "
        "'failed', ?)",
        question, source_.id, app_->store().Now());
  });
  // With blank text the target is the question as it was asked, capitals included.
  const Published done = MarkVerified(*learner_, Context(), admin_, answer, "  ", false);
  EXPECT_EQ(done.target, "Total Amount");
  const store::VerifiedAnswer saved = store::Verified(app_->store(), done.verified_id);
  EXPECT_EQ(saved.answer_id, answer);
  // A sum without grouping gives exactly one row.
  EXPECT_EQ(nlohmann::json::parse(saved.expected)["rows"], 1);
  // The approved figures are kept as the fingerprint of the rows the SQL gives.
  const store::User system = answer::SystemUser();
  // Runs the same SQL again to get the rows, so the fingerprint is compared with real results and
  // not with a fixed string that would depend on the test data.
  const std::vector<plugin::Row> rows =
      app::RunQuery(*app_, Context(), &system, "t",
                    engine_->vocab().VocabFor(Context(), source_.id).opened,
                    "SELECT SUM(amount) FROM " + table_, 0)
          .rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(saved.expected)["result"], ResultFingerprint(rows));

  // A failed answer exists but has no result to approve, so it gets a different error from an id
  // that is not there at all.
  EXPECT_EQ(CodeOf([&] { MarkVerified(*learner_, Context(), admin_, answer + 1, "", false); }),
            "KS3-5002 only an answer that ran can be marked as verified");
  EXPECT_EQ(CodeOf([&] { MarkVerified(*learner_, Context(), admin_, 999, "", false); }),
            "KS3-5004 no such answer");
}

}  // namespace
}  // namespace ks::learn
