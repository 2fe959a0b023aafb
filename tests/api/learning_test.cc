// The learner behind the answer road: a person's own correction answers their later asking of
// the same question, and a verified answer answers everyone.
#include <gtest/gtest.h>

#include "answer/question_compare.h"
#include "api/sources_fixture.h"
#include "store/verified.h"

namespace ks::api::source_testing {
namespace {

// Asks questions through POST /api/ask and checks in read_by where each reading came from: the
// parser, the person's own correction or a verified answer. The constructor uploads one CSV file
// as the power user, and every question goes to that source, so its id is kept in source_id_. Both
// tests first ask a question that the parser reads, then add a correction or a verified answer,
// and then ask again.
class LearningApiTest : public SourcesApiTest {
 protected:
  LearningApiTest() {
    Reply added = Upload(power_, {{"file", kCsv, "sales.csv"}});
    EXPECT_EQ(added.status, 200) << added.json;
    source_id_ = added.json["source"]["id"];
    // Matching stays by words: no model server in these tests.
    app_->store().SetSetting("learn.embeddings", "off", "test");
  }

  Reply Ask(const std::string& token, const std::string& question) {
    return Send("POST", "/api/ask", token,
                nlohmann::json{{"question", question}, {"source_id", source_id_}}.dump());
  }

  int64_t source_id_ = 0;
};

TEST_F(LearningApiTest, APersonsCorrectionChangesOnlyTheirLaterAnswers) {
  const Reply first = Ask(user_, "amount by region");
  ASSERT_EQ(first.status, 200) << first.json;
  EXPECT_EQ(first.json["read_by"], "parser");
  const int64_t answer_id = first.json["answer_id"];
  const Reply offered = Send(
      "GET", "/api/answers/" + std::to_string(answer_id) + "/alternatives?problem=chart", user_);
  ASSERT_EQ(offered.status, 200) << offered.json;
  // The id is taken from the offered list because the feedback below has to name an alternative
  // that this answer really has.
  const std::string alternative = offered.json["alternatives"][0]["id"];
  const Reply corrected =
      Send("POST", "/api/answers/" + std::to_string(answer_id) + "/feedback", user_,
           nlohmann::json{{"verdict", "down"}, {"problem", "chart"}, {"alternative", alternative}}
               .dump());
  ASSERT_EQ(corrected.status, 200) << corrected.json;
  const int64_t review_id = corrected.json["review_item_id"];

  // Different case, extra spaces and a question mark must not matter: the correction is found by
  // the normalised question, not by the exact text.
  const Reply again = Ask(user_, "  AMOUNT   by Region?");
  ASSERT_EQ(again.status, 200) << again.json;
  EXPECT_EQ(again.json["read_by"], "user");
  EXPECT_EQ(again.json["not_reviewed"], true);
  // The id of the review item doubles as the id of the correction, so the answer can be traced
  // back to the feedback that caused it.
  EXPECT_EQ(again.json["correction_id"], review_id);

  const std::string bob = SignedIn("bob", "user");
  const Reply other = Ask(bob, "  AMOUNT   by Region?");
  ASSERT_EQ(other.status, 200) << other.json;
  EXPECT_EQ(other.json["read_by"], "parser");
  // The field may be missing or false for an answer that rests on no correction; value covers
  // both.
  EXPECT_NE(other.json.value("not_reviewed", false), true);
}

TEST_F(LearningApiTest, AVerifiedAnswerAnswersAMatchingQuestionAndCountsItsUse) {
  const Reply read = Ask(user_, "amount by region");
  ASSERT_EQ(read.status, 200) << read.json;
  // The choices come from a real reading of this source, so they name columns it has.
  store::VerifiedAnswer kept{.source_id = source_id_,
                             .question = "Total amount by region",
                             .question_norm = answer::NormaliseQuestion("Total amount by region"),
                             .choices = read.json["choices"].dump(),
                             .sql = "SELECT 1"};
  // The id is read from kept below, so AddVerified has to fill it in.
  store::AddVerified(app_->store(), kept);

  const Reply answered = Ask(user_, "total amount by region");
  ASSERT_EQ(answered.status, 200) << answered.json;
  EXPECT_EQ(answered.json["read_by"], "verified");
  EXPECT_EQ(store::Verified(app_->store(), kept.id).usage_count, 1);

  const Reply unrelated = Ask(user_, "amount");
  ASSERT_EQ(unrelated.status, 200) << unrelated.json;
  EXPECT_NE(unrelated.json["read_by"], "verified");
  // The count stays at 1: a question that does not match must not be counted as a use.
  EXPECT_EQ(store::Verified(app_->store(), kept.id).usage_count, 1);
}

}  // namespace
}  // namespace ks::api::source_testing
