/*
 * Checks the replay of a proposed fix against recent questions that only the AI model can read.
 * Asked stores the questions, Script sets how the fake model replies, and CheckFix has the model
 * read the affected ones without and with the fix and counts the readings that changed. Script
 * must run before the check whose replies it sets. The later tests cover the time budget, the
 * estimate shown before a check, and the helpers that choose which questions to ask.
 */
#include "learn/model_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "learn/app_fixture.h"
#include "learn/check.h"

namespace ks::learn {
namespace {

constexpr char kChat[] = "/api/chat";

// The model reads every question as the total amount, and as last month's once the prompt
// carries the rule about "lately"; `slow` delays every reply.
class ModelCheckTest : public testing::PublishTest {
 protected:
  ModelCheckTest() { with_model_ = true; }

  void Script(std::chrono::milliseconds slow = std::chrono::milliseconds(0)) {
    server_.Respond(kChat, [this, slow](const ks::testing::RecordedRequest& request) {
      const std::string prompt = request.body;
      nlohmann::json reading = {{"table", table_},
                                {"measures", {{{"column", "amount"}, {"agg", "sum"}}}},
                                {"output", "number"}};
      // Both parts are needed: the first comes from one question's text, the second from the
      // sentence of the fix. So that question changes between the prompts without and with the
      // fix, while the widget question reads the same in both.
      if (prompt.find("did we do lately") != std::string::npos &&
          prompt.find("means last month") != std::string::npos) {
        reading["period"] = {{"phrase", "last month"}};
      }
      return ks::testing::ScriptedReply{
          .body = ks::testing::FakeModelServer::OllamaChat(reading.dump()), .delay = slow};
    });
  }

  // Each test checks its own fix: checks are kept for the whole process.
  Fix Lately() const {
    // The leading `::` is needed, since inside this namespace plain `testing` finds
    // ks::learn::testing. The name goes into the sentence and so makes the fix differ from test to
    // test.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Fix fix{.kind = "rule", .sentence = "\u201clately\u201d means last month (" + test + ")."};
    fix.rule = answer::RuleMachine{.kind = "word", .word = "lately", .phrase = "last month"};
    return fix;
  }
  size_t Calls() const { return server_.Requests(kChat).size(); }
};

TEST_F(ModelCheckTest, NothingToCheckWithoutQuestionsOnlyTheModelReads) {
  // The built-in reader can read this question, so it is replayed but is no candidate for the
  // model, and no chat request is made.
  Asked("total amount");
  Script();
  const Replay replay =
      CheckFix(*learner_, Context(), source_.id, "", Check{.model_check = true}, Lately());
  EXPECT_EQ(replay.summary,
            "1 replayed, 1 same, 0 changed; no recent question needs the AI model: nothing to "
            "check");
  EXPECT_EQ(Calls(), 0u);
}

TEST_F(ModelCheckTest, ChangedReadingsAreCountedAndASecondCheckIsKept) {
  Asked("how did we do lately ok");
  Asked("what about the widget thing");
  Script();
  const Check check{.model_check = true};
  const Replay first = CheckFix(*learner_, Context(), source_.id, "", check, Lately());
  ASSERT_TRUE(first.model_check);
  const nlohmann::ordered_json& model = *first.model_check;
  EXPECT_EQ(model["candidates"], 2);
  EXPECT_EQ(model["affected"], 2) << model.dump();
  EXPECT_EQ(model["asked"], 2);
  // Only the "lately" question gains a period from the rule; the widget question is the one
  // counted as the same.
  EXPECT_EQ(model["changed"], 1) << model.dump();
  EXPECT_EQ(model["same"], 1);
  EXPECT_EQ(model["budget_seconds"], 300);
  // One changed reading is enough for the replay not to pass.
  EXPECT_FALSE(Passes(first));
  const size_t calls = Calls();
  EXPECT_GE(calls, 5u);  // two pairs, and the changed one read once more

  // Same fix, questions and settings as the first check, so the kept result is given back, equal
  // to the last character of its JSON.
  const Replay second = CheckFix(*learner_, Context(), source_.id, "", check, Lately());
  EXPECT_EQ(Calls(), calls);  // the kept check, no model call
  EXPECT_EQ(second.model_check->dump(), model.dump());
}

TEST_F(ModelCheckTest, BudgetRunsOutAndSuchACheckIsNeverKept) {
  Asked("how did we do lately ok");
  Asked("what about the widget thing");
  Script(std::chrono::milliseconds(700));
  const Check check{.model_check = true, .budget = absl::Seconds(1)};
  const Replay replay = CheckFix(*learner_, Context(), source_.id, "", check, Lately());
  const nlohmann::ordered_json& model = *replay.model_check;
  EXPECT_EQ(model["out_of_time"], true) << model.dump();
  // Each affected question is either asked or reported as not checked, so the two add up to 2. How
  // many finish within the second depends on timing, hence a lower bound on the next line and not
  // an exact number.
  EXPECT_EQ(model["asked"].get<int>() + model["not_checked"].get<int>(), 2);
  EXPECT_GE(model["not_checked"].get<int>(), 1);
  EXPECT_NE(replay.summary.find("not checked (time budget)"), std::string::npos);
  const size_t calls = Calls();
  CheckFix(*learner_, Context(), source_.id, "", check, Lately());
  // Had the unfinished result been kept, this second check would have made no new calls.
  EXPECT_GT(Calls(), calls);
}

TEST_F(ModelCheckTest, NoModelChosenOrNotAnswering) {
  Asked("what about the widget thing");
  // The learner already exists, so the choice of model is looked up when a check runs and not
  // fixed when the learner is made.
  with_model_ = false;
  const Check check{.model_check = true};
  EXPECT_NE(CheckFix(*learner_, Context(), source_.id, "", check, Lately())
                .summary.find("; no model check (No AI model is chosen"),
            std::string::npos);
  const ModelCheckEstimate estimate =
      EstimateModelCheck(*learner_, Context(), source_.id, "", Lately());
  EXPECT_TRUE(estimate.no_model);
  store::ReviewItem item{.source_id = source_.id, .assumed = R"({"question":"sales lately"})"};
  store::AddReviewItem(app_->store(), item);
  EXPECT_EQ(EstimateItem(*learner_, Context(), item.id, Lately()).to_ask, 1);
  // The estimate still counts what would be asked, although no model is there to ask.
  EXPECT_EQ(estimate.to_ask, 1);
  // That is 13800 ms, or 13.8 s, which rounds to 14.
  EXPECT_EQ(estimate.seconds, 14);  // 2.3 x 1 x 6000 ms, rounded
  EXPECT_EQ(ToJson(estimate).dump(),
            "{\"available\":false,\"problem\":\"No AI model is chosen (Admin \u2192 AI model): "
            R"(only the built-in reader reads questions, and the safety replay checks it; there )"
            R"(is no model check","no_model":true,"candidates":1,"unaffected":0,"to_ask":1,)"
            R"("seconds":14,"budget_seconds":300})");
}

TEST(ModelCheckParts, BudgetAndSpread) {
  // Zero stands for the default of 300 seconds; a longer wish is cut to 1200, and 60 lies within
  // the limit and stays.
  EXPECT_EQ(CheckBudget(absl::ZeroDuration()), absl::Seconds(300));
  EXPECT_EQ(CheckBudget(absl::Seconds(5000)), absl::Seconds(1200));
  EXPECT_EQ(CheckBudget(absl::Seconds(60)), absl::Seconds(60));

  // 55 affected questions, 10 related: the related first, then 30 spread over the tables.
  std::vector<CheckQuestion> questions;
  for (int question_idx = 0; question_idx < 55; ++question_idx) {
    CheckQuestion q;
    q.read.id = question_idx;
    // Ids run through the tables in turn, a, b, c, so the 45 unrelated questions, 0 to 44, are 15
    // for each table.
    q.read.table = question_idx % 3 == 0 ? "a" : (question_idx % 3 == 1 ? "b" : "c");
    q.related = question_idx >= 45;
    questions.push_back(q);
  }
  const std::vector<CheckQuestion> chosen = Spread(questions);
  ASSERT_EQ(chosen.size(), 40u);
  for (int idx = 0; idx < 10; ++idx) EXPECT_EQ(chosen[idx].read.id, 45 + idx);
  // After the related ones the tables take turns, each giving its earliest question first: ids 0,
  // 1 and 2 from a, b and c, then 3 from a again.
  EXPECT_EQ(chosen[10].read.table, "a");
  EXPECT_EQ(chosen[11].read.table, "b");
  EXPECT_EQ(chosen[12].read.table, "c");
  EXPECT_EQ(chosen[13].read.id, 3);

  // The word is put in lower case and the schema "main." is dropped. Names with underscores are
  // given with spaces as well, since a question may use either form. The brackets around the set
  // keep its commas from splitting the macro's arguments.
  EXPECT_EQ(
      TouchedBy(Fix{
          .kind = "word", .word = "Lately", .table = "main.order_lines", .column = "unit_price"}),
      (std::set<std::string>{"lately", "order lines", "order_lines", "unit price", "unit_price"}));
}

}  // namespace
}  // namespace ks::learn
