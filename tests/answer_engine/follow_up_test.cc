// Typed follow-ups in a conversation are read against the previous answer's choices; other
// questions, and follow-ups outside the conversation, are read fresh.
#include "answer/engine/follow_up.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

using testing::EngineTest;

TEST(FollowUp, LeadWordsMarkAFollowUpAndStayOutOfTheBody) {
  struct Case {
    std::string text;
    bool follow_up;
    std::string body;
  };
  const Case cases[] = {
      {"only for members", true, "for members"},
      {"What about March", true, "March"},
      {"now by payment method", true, "by payment method"},
      {"and for the North", true, "for the North"},
      {"same but for South", true, "for South"},
      {"also by region", true, "by region"},
      {"just cancelled ones", true, "cancelled ones"},
      {"how  about   March", true, "March"},
      {"total amount by region", false, ""},
      {"which region sold most", false, ""},
      {"only " + std::string(130, 'x'), false, ""},  // too long for a follow-up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LooksLikeFollowUp(c.text), c.follow_up);
    if (c.follow_up) {
      EXPECT_EQ(FollowUpBody(c.text), c.body);
    }
  }
}

// The sums of amount per first key of the card's rows.
std::map<std::string, double> Sums(const Card& card) {
  std::map<std::string, double> out;
  for (const plugin::Row& row : card.rows) {
    out[row.front().is_string() ? row.front().get<std::string>() : row.front().dump()] =
        row.back().get<double>();
  }
  return out;
}

TEST_F(EngineTest, TypedFollowUpsCarryThePreviousReading) {
  const Card first = engine_->Ask(Context(), Typed("total amount by status", power_));
  ASSERT_EQ(first.status, "ok");
  EXPECT_EQ(Sums(first), (std::map<std::string, double>{{"cancelled", 120}, {"shipped", 770}}));

  struct Step {
    std::string question;
    std::map<std::string, double> sums;
    std::string period_start;
  };
  // Each step is read against the card before it.
  const Step steps[] = {
      {"only for North", {{"cancelled", 40}, {"shipped", 400}}, ""},
      {"what about December 2025", {{"cancelled", 40}, {"shipped", 100}}, "2025-12-01"},
      {"now by region", {{"North", 140}}, "2025-12-01"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.question);
    Request request = Typed(step.question, power_);
    request.conversation_id = first.conversation_id;
    const Card card = engine_->Ask(Context(), request);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_EQ(card.conversation_id, first.conversation_id);
    EXPECT_EQ(card.read_by, "parser");
    EXPECT_EQ(Sums(card), step.sums);
    ASSERT_TRUE(card.choices.has_value());
    EXPECT_EQ(card.choices->period ? card.choices->period->start : "", step.period_start);
  }

  // The same words outside the conversation carry nothing over: read alone they name no
  // figure, and without a model they are declined.
  EXPECT_EQ(ErrorOf([&] { engine_->Ask(Context(), Typed("only for North", power_)); }).id(),
            "KS3-4004");
}

TEST_F(EngineTest, AFollowUpThatAsksSomethingElseIsReadFresh) {
  const Card first = engine_->Ask(Context(), Typed("total amount by status", power_));
  ASSERT_EQ(first.status, "ok");
  // Names its own measure and grouping: a question of its own, not the previous one narrowed.
  Request request = Typed("for North, count of orders by status", power_);
  request.conversation_id = first.conversation_id;
  const Card card = engine_->Ask(Context(), request);
  ASSERT_TRUE(card.choices.has_value());
  ASSERT_EQ(card.choices->measures.size(), 1u);
  EXPECT_EQ(card.choices->measures[0].agg, "count") << "the previous sum of amount was kept";
}

}  // namespace
}  // namespace ks::answer
