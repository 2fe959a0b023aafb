/*
 * Replays verified and earlier questions with and without a proposed fix and checks which readings
 * change. Each question ends up as same, changed or skipped because it needs the AI model, and a
 * change counts as intended when it is to the question being fixed. The fixture writes questions
 * and answers straight into the store, and the learner is made without a model, so the results
 * depend on the parser and the stored readings. Other tests check that a fix which cannot be
 * applied is refused, and that a replay leaves the learner's own lookups unchanged.
 */
#include "learn/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "learn/learn_fixture.h"

namespace ks::learn {
namespace {

using ks::testing::CodeOf;

class ReplayTest : public testing::LearnTest {
 protected:
  // A typed question with one good answer that ran `choices` (JSON, "" for none) or `sql`.
  int64_t Asked(const std::string& text, const std::string& choices = "",
                const std::string& sql = "") {
    // Question and answer go in through one Write, and the id is read straight after the first
    // insert, before the second insert replaces it as the last one.
    return store().Write([&](store::Conn& conn) {
      const std::string now = store().Now();
      conn.Run("INSERT INTO questions (source_id, text, created_at) VALUES (?, ?, ?)", source_,
               text, now);
      const int64_t id = conn.LastInsertId();
      // Empty choices are stored as an empty JSON object, so the column still parses as JSON.
      conn.Run(
          "INSERT INTO answers (question_id, source_id, status, choices, sql, created_at) "
          "VALUES (?, ?, 'ok', ?, ?, ?)",
          id, source_, choices.empty() ? std::string("{}") : choices, sql, now);
      return id;
    });
  }

  // The fix most tests use: a rule that gives "lately" the meaning "last month", which lets the
  // parser read questions it could not read before.
  static Fix Lately() {
    Fix fix{.kind = "rule"};
    fix.rule = answer::RuleMachine{.kind = "word", .word = "lately", .phrase = "last month"};
    return fix;
  }
};

TEST_F(ReplayTest, RuleThatChangesOnlyTheQuestionBeingFixed) {
  Verify("sales by region");
  Verify("sales by customer");
  Asked("Sales  by REGION");  // normalises like a verified answer: replayed once
  Asked("sales this month");
  Asked("sales lately");          // the question being fixed, asked before
  Asked("what about the thing");  // only the model reads it
  auto learner = MakeLearner({}, /*with_model=*/false);

  // The four replayed are the two verified questions, "sales this month" and "sales lately". The
  // question being fixed was asked before, so it is not counted twice, and "what about the thing"
  // is skipped because there is no model.
  const Replay replay = RunReplay(*learner, ctx_, source_, "sales lately", Lately());
  EXPECT_EQ(replay.summary,
            "4 replayed, 3 same, 1 changed (1 the question being fixed); 1 need the AI model "
            "and were not replayed");
  EXPECT_EQ(replay.verified, 2);
  EXPECT_EQ(replay.recent, 2);
  EXPECT_EQ(replay.unexpected, 0);
  ASSERT_EQ(replay.items.size(), 1u);
  const ReplayItem& item = replay.items[0];
  EXPECT_TRUE(item.intended);
  // Going from unreadable without a model to read by the parser counts as a change, not as a
  // skipped question.
  EXPECT_EQ(item.before.by, "needs_model");
  EXPECT_EQ(item.after.by, "parser");
  EXPECT_NE(item.after.sql, "");

  // The JSON type keeps insertion order, so this comparison fixes the order of the keys as well as
  // their names.
  const nlohmann::ordered_json json = ToJson(replay);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"source_id", "fix", "replayed", "same", "changed",
                                      "unexpected", "skipped", "verified", "recent", "experts",
                                      "changed_items", "summary", "ran_at", "ms"}));
}

TEST_F(ReplayTest, ChangesToOtherQuestionsAreUnexpected) {
  Verify("sales by customer");  // a verified reading keeps its own choices
  Asked("sales by region");
  Asked("sales by customer this month");
  auto learner = MakeLearner({}, false);
  Fix fix{.kind = "rule"};
  fix.rule = answer::RuleMachine{.kind = "default_period", .phrase = "last month"};
  // The verified question and the one with "this month" stay the same. "sales" was not asked
  // before, so it is added as the fourth question and is the intended change.
  const Replay replay = RunReplay(*learner, ctx_, source_, "sales", fix);
  // "sales by region" gains a period; "this month" names its own; "sales" is the one fixed.
  EXPECT_EQ(replay.summary, "4 replayed, 2 same, 2 changed (1 the question being fixed)");
  EXPECT_EQ(replay.unexpected, 1);
  ASSERT_EQ(replay.items.size(), 2u);
  EXPECT_EQ(replay.items[0].question, "sales by region");
  EXPECT_FALSE(replay.items[0].intended);
  EXPECT_TRUE(replay.items[1].intended);
}

TEST_F(ReplayTest, EarlierReadingsAndModelReads) {
  // The parser cannot read these texts, but the first has stored choices and the second stored
  // SQL, so both can be replayed without a model. The third has neither and is skipped.
  Asked("the usual numbers",
        R"({"table":"invoices","measures":[{"column":"amount","agg":"sum"}]})");
  Asked("the odd report", "", "SELECT 42");
  Asked("something only a model reads");
  auto learner = MakeLearner({}, false);
  // The empty question means no change can be intended, and so the summary has no part about the
  // question being fixed.
  auto [replay, run] = RunReplayWithRun(*learner, ctx_, source_, "", Lately());
  EXPECT_EQ(replay.summary,
            "2 replayed, 2 same, 0 changed; 1 need the AI model and were not "
            "replayed");
  // All three questions are listed as model reads, the newest first. The last one is therefore the
  // first asked, with its table taken from the stored choices.
  ASSERT_EQ(run.model_reads.size(), 3u);
  EXPECT_EQ(run.model_reads[0].text, "something only a model reads");
  EXPECT_EQ(run.model_reads[2].table, "invoices");
}

TEST_F(ReplayTest, VerifiedFixMatchesTheQuestionBeingFixedOnly) {
  auto learner = MakeLearner({}, false);
  Fix fix{.kind = "verified", .sql = "SELECT 1"};
  const Replay replay = RunReplay(*learner, ctx_, source_, "what about the thing", fix);
  // Nothing was asked before, so the question being fixed is the only one replayed. Without the
  // fix it needs the model; with it, the verified query answers.
  EXPECT_EQ(replay.summary, "1 replayed, 0 same, 1 changed (1 the question being fixed)");
  ASSERT_EQ(replay.items.size(), 1u);
  EXPECT_EQ(replay.items[0].after.by, "verified");
  // The fix is not stored during a replay, so its answer has the placeholder id -1.
  EXPECT_EQ(replay.items[0].after.summary, "verified answer #-1 (its own query)");
}

TEST_F(ReplayTest, AReplaysFixNeverReachesTheLearnersOwnLookups) {
  Verify("total amount by customer");  // the learner keeps this source's answers from here on
  auto learner = MakeLearner({}, false);
  // This lookup comes before the replay so that the learner already holds the source's answers; a
  // replay that added its draft to them would be caught below.
  ASSERT_TRUE(learner->Lookup(ctx_, source_, "total amount by customer"));
  Fix fix{.kind = "verified", .sql = "SELECT 1"};
  RunReplay(*learner, ctx_, source_, "what about the thing", fix);
  // The draft answer must not be found after the replay, while the stored one still is. Checking
  // both rules out a replay that simply emptied what the learner holds.
  EXPECT_FALSE(learner->Lookup(ctx_, source_, "what about the thing"));
  EXPECT_TRUE(learner->Lookup(ctx_, source_, "total amount by customer"));
}

TEST_F(ReplayTest, FixesThatCannotBeAppliedAreRefusedBeforeReplaying) {
  auto learner = MakeLearner({}, false);
  struct Case {
    Fix fix;
    std::string question;
    std::string error;
  };
  // Blank text counts as missing for both the question and the word. A column is checked against
  // the whole source when no table is given, and otherwise within that table, which changes the
  // error text.
  const std::vector<Case> cases = {
      {{.kind = "rule"}, "q", "KS3-5002 a rule needs its machine form (rule.kind \u2026)"},
      {{.kind = "verified", .sql = "SELECT 1"},
       "  ",
       "KS3-5002 a verified answer needs its question"},
      {{.kind = "word", .word = " "}, "q", "KS3-5002 a word fix needs the word"},
      {{.kind = "word", .word = "w", .column = "colour"},
       "q",
       "KS3-2010 no column colour in this source"},
      {{.kind = "word", .word = "w", .table = "stock", .column = "region"},
       "q",
       "KS3-2010 no column region in stock"},
      {{.kind = "word", .word = "w", .measure_id = 9},
       "q",
       "KS3-2010 no published business measure with that id on this source"},
      {{.kind = "nonsense"}, "q", "KS3-5002 fix.kind is verified, rule, word, measure or view"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { RunReplay(*learner, ctx_, source_, c.question, c.fix); }), c.error);
  }
}

TEST(AddWord, AddsOneSynonymToTheNamedColumn) {
  answer::Vocab vocab = testing::Invoices();
  // No table is named here, so the column is found by its name alone. The word is trimmed but
  // keeps its capital.
  AddWord(vocab, Fix{.kind = "word", .word = " Buyer ", .column = "customer"});
  // Naming the table leads to the same column, and the word differs just in case, so nothing is
  // added and the first spelling stays.
  AddWord(vocab, Fix{.kind = "word", .word = "BUYER", .table = "invoices", .column = "customer"});
  const answer::VColumn* column = vocab.Tables()[0].Column("customer");
  EXPECT_EQ(column->synonyms, (std::vector<std::string>{"Buyer"}));
  EXPECT_TRUE(column->from_dict);
}

}  // namespace
}  // namespace ks::learn
