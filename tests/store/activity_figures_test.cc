#include "store/activity_figures.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/activity.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class ActivityFiguresTest : public testing::StoreTest {
 protected:
  ActivityEntry Add(std::string kind, nlohmann::json detail, int64_t question_id = 0,
                    std::string text = "", int64_t user_id = 0) {
    ActivityEntry entry{.user_id = user_id,
                        .kind = std::move(kind),
                        .question_id = question_id,
                        .text = std::move(text),
                        .detail = std::move(detail)};
    AppendActivity(store(), entry);
    return entry;
  }
  absl::Time Later() const { return clock_.Now() + absl::Seconds(1); }
};

TEST_F(ActivityFiguresTest, QuestionFigures) {
  Add("question", {{"answered_by", "model"},
                   {"ai_calls", {1, 2}},
                   {"sent_to_cloud", true},
                   {"result_values_checked", 3},
                   {"result_values_in_request", {"Pune"}}});
  Add("question", {{"answered_by", "model"},
                   {"ai_calls", {1}},
                   {"result_values_checked", 0},
                   {"result_values_in_request", nlohmann::json::array()}});
  Add("question", nlohmann::json::object());
  Add("download", {{"answered_by", "model"}});
  EXPECT_EQ(QuestionCounts(store(), clock_.Now(), Later()),
            (std::map<std::string, int64_t>{{"", 1}, {"model", 2}}));
  EXPECT_EQ(QuestionsWithAI(store(), clock_.Now(), Later()),
            std::make_pair(int64_t{2}, int64_t{1}));
  EXPECT_EQ(ValueCheck(store(), clock_.Now(), Later()), std::make_pair(int64_t{2}, int64_t{1}));
  EXPECT_EQ(QuestionsWithAI(store(), Later(), Later()), std::make_pair(int64_t{0}, int64_t{0}));
}

TEST_F(ActivityFiguresTest, TrustEventsAndDownloads) {
  const User ann = AddUser("ann");
  const ActivityEntry older = Add("question", {{"answer_id", 4}, {"ai_calls", {1}}}, 9, "q one");
  const ActivityEntry newer =
      Add("question",
          {{"answer_id", 4}, {"ai_calls", {1, 2}}, {"sent_bytes", 70}, {"sent_to_cloud", true}}, 9,
          "q one");
  const ActivityEntry download = Add("download", {{"format", "csv"}}, 9, "", ann.id);
  Add("feedback", {{"verdict", "good"}}, 9);
  Add("download", {{"format", "pdf"}}, 0, "brief");

  EXPECT_TRUE(TrustOfAnswers(store(), {}).empty());
  const auto trust = TrustOfAnswers(store(), {4, 5});
  ASSERT_EQ(trust.size(), 1u);
  EXPECT_EQ(trust.at(4).entry_id, newer.id);
  EXPECT_EQ(trust.at(4).ai_calls, 2);
  EXPECT_EQ(trust.at(4).sent_bytes, 70);
  EXPECT_TRUE(trust.at(4).cloud);
  std::vector<int64_t> many(600, 4);
  EXPECT_EQ(TrustOfAnswers(store(), many).size(), 1u);

  EXPECT_EQ(ActivityQuestionEvents(store(), 9, older.id).size(), 2u);
  EXPECT_EQ(ActivityQuestionEvents(store(), 9, download.id).size(), 1u);

  const DownloadPage all = Downloads(store(), 0, 0, -3);
  ASSERT_EQ(all.total, 2);
  EXPECT_EQ(all.entries[0].question, "brief");
  EXPECT_EQ(all.entries[1].question, "q one");  // from its question entry
  EXPECT_EQ(all.entries[1].detail, R"({"format":"csv"})");
  EXPECT_EQ(Downloads(store(), ann.id, 10, 0).total, 1);
}

}  // namespace
}  // namespace ks::store
