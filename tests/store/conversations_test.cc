/*
 * Conversations, their questions and the answers to them are stored and read back, with attention
 * to who may see what. A question may belong to a conversation, an answer belongs to a question,
 * and the asker of an answer is found through its question. Id 0 stands for "none" in these links,
 * and lists put the newest first except inside an opened conversation. The fixture's clock stands
 * still unless advanced, so ties on time are settled by id.
 */
#include "store/conversations.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class ConversationsTest : public testing::StoreTest {
 protected:
  // AddQuestion fills in the id that is returned. A conversation_id of 0 asks outside any
  // conversation.
  int64_t Ask(int64_t conversation_id, int64_t user_id, std::string text) {
    Question question{.conversation_id = conversation_id, .user_id = user_id, .text = text};
    AddQuestion(store(), question);
    return question.id;
  }
  // Each call adds one more answer, so repeated calls for one question build up its history.
  int64_t Answered(int64_t question_id, std::string headline = "") {
    Answer answer{.question_id = question_id, .headline = std::move(headline), .status = "ok"};
    AddAnswer(store(), answer);
    return answer.id;
  }
};

TEST_F(ConversationsTest, TitlesAreTrimmedAndCut) {
  const User ann = AddUser("ann");
  const int64_t blank = CreateConversation(store(), ann.id, "   ");
  const int64_t long_title = CreateConversation(store(), ann.id, std::string(300, 'x'));
  EXPECT_EQ(GetConversation(store(), blank, ann.id).title, "");
  EXPECT_EQ(GetConversation(store(), long_title, ann.id).title, std::string(200, 'x'));
  RenameConversation(store(), blank, ann.id, "  sales  ");
  // A rename that changes nothing must still count as found and not be taken for a missing
  // conversation.
  RenameConversation(store(), blank, ann.id, "sales");  // the same title again
  EXPECT_EQ(GetConversation(store(), blank, ann.id).title, "sales");
}

TEST_F(ConversationsTest, AnotherUsersConversationIsNotFound) {
  const User ann = AddUser("ann");
  const User bob = AddUser("bob");
  const int64_t id = CreateConversation(store(), ann.id, "mine");
  EXPECT_THROW(GetConversation(store(), id, bob.id), NotFound);
  EXPECT_THROW(RenameConversation(store(), id, bob.id, "x"), NotFound);
  EXPECT_THROW(DeleteConversations(store(), id, bob.id), NotFound);
  // Id 0 means all conversations of this user, so having none gives a count of 0 and not NotFound
  // as a specific id does. Ann's conversation survives, as the next line proves by deleting it.
  EXPECT_EQ(DeleteConversations(store(), 0, bob.id), 0);
  EXPECT_EQ(DeleteConversations(store(), id, ann.id), 1);
}

TEST_F(ConversationsTest, ListSearchesTitlesAndQuestionsWordByWord) {
  const User ann = AddUser("ann");
  const int64_t north = CreateConversation(store(), ann.id, "North region");
  // "sales" occurs only in this question and "north" only in the title, so finding both words
  // takes a search over titles and questions together.
  Ask(north, ann.id, "total SALES last month");
  const int64_t other = CreateConversation(store(), ann.id, "north only");
  const int64_t literal = CreateConversation(store(), ann.id, "growth 100% sure_thing");
  struct Case {
    const char* search;
    std::vector<int64_t> want;
  };
  // Words are split at any run of blanks or tabs, and each must match. "north only" therefore
  // drops out of the first case, and "%" and "_" find only the title that contains them.
  const Case cases[] = {
      {"north \t SALES", {north}},
      {"", {literal, other, north}},
      {"%", {literal}},
      {"_", {literal}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    // Limit 0 selects the default page size and the offset of -3 acts as 0, so each case sees its
    // full result.
    auto [page, total] = ConversationList(store(), ann.id, c.search, 0, -3);
    std::vector<int64_t> got;
    for (const ConversationRow& row : page) got.push_back(row.conversation.id);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(total, static_cast<int64_t>(c.want.size()));
  }
  // Skipping one of {literal, other, north} and taking one gives other, while the total still
  // counts all three.
  auto [page, total] = ConversationList(store(), ann.id, "", 1, 1);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(page[0].conversation.id, other);
  EXPECT_EQ(ConversationList(store(), ann.id, "north sales", 50, 0).first.at(0).questions, 1);
}

TEST_F(ConversationsTest, ListLimitsAndTiesByNewestId) {
  const User ann = AddUser("ann");
  for (int i = 0; i < 60; ++i) CreateConversation(store(), ann.id, "c");
  struct Case {
    int limit;
    size_t want;
  };
  // Limits outside the range become 50 and are not cut to the nearest bound: 201 gives 50 rows,
  // while 200 is accepted and returns all 60.
  for (const Case& c : {Case{0, 50}, Case{201, 50}, Case{200, 60}, Case{3, 3}}) {
    auto [page, total] = ConversationList(store(), ann.id, "", c.limit, 0);
    EXPECT_EQ(page.size(), c.want) << c.limit;
    EXPECT_EQ(total, 60);
  }
  // Same updated_at everywhere (the clock stands still): higher ids first.
  auto page = ConversationList(store(), ann.id, "", 2, 0).first;
  EXPECT_GT(page[0].conversation.id, page[1].conversation.id);
}

TEST_F(ConversationsTest, QuestionsStampTheirConversationAndAreCut) {
  const User ann = AddUser("ann");
  const int64_t id = CreateConversation(store(), ann.id, "t");
  const absl::Time created = GetConversation(store(), id, ann.id).updated_at;
  // Without this step the question would carry the same time as the conversation, and the stamp
  // could not be seen.
  clock_.Advance(absl::Minutes(1));
  const int64_t question_id = Ask(id, ann.id, std::string(5000, 'q'));
  EXPECT_GT(GetConversation(store(), id, ann.id).updated_at, created);
  EXPECT_EQ(QuestionById(store(), question_id).text.size(), 4000u);
  const int64_t loose = Ask(0, ann.id, "no conversation");
  // The 0 is stored as NULL and read back as 0. IFNULL turns the NULL into text that can be
  // compared.
  EXPECT_EQ(QueryText("SELECT IFNULL(conversation_id, 'null') FROM questions WHERE id = ?", loose),
            "null");
  EXPECT_EQ(QuestionById(store(), loose).conversation_id, 0);
  EXPECT_EQ(ConversationQuestions(store(), id), 1);
  EXPECT_THROW(QuestionById(store(), 999), NotFound);
}

TEST_F(ConversationsTest, AnswersKeepEveryFieldAndEmptyJsonDefaults) {
  const User ann = AddUser("ann", "power_user");
  const int64_t question_id = Ask(0, ann.id, "q");
  Answer parent{.question_id = question_id, .status = "ok"};
  AddAnswer(store(), parent);
  // The chart, chips and next questions are left out on purpose, to see each get the empty JSON of
  // its own kind, an object or a list.
  Answer answer{.question_id = question_id,
                .parent_answer_id = parent.id,
                .choices = R"({"v":1})",
                .sql = "SELECT 1",
                .status = "failed",
                .error_code = "KS3-2004",
                .error_detail = std::string(2500, 'd'),
                .not_reviewed = true,
                .row_count = 7,
                .truncated = true,
                .model = "m",
                .llm_millis = 12,
                .query_millis = 34,
                .expert_by = ann.id};
  AddAnswer(store(), answer);
  // AnswerById returns the answer together with the id of the user who asked the question.
  auto [got, asker] = AnswerById(store(), answer.id);
  EXPECT_EQ(asker, ann.id);
  EXPECT_EQ(got.parent_answer_id, parent.id);
  EXPECT_EQ(got.choices, R"({"v":1})");
  EXPECT_EQ(got.chart, "{}");
  EXPECT_EQ(got.summary_chips, "[]");
  EXPECT_EQ(got.next_questions, "[]");
  EXPECT_EQ(got.error_detail.size(), 2000u);
  EXPECT_TRUE(got.not_reviewed && got.truncated);
  EXPECT_EQ(got.llm_millis, 12);
  // Only expert_by was set; the name is looked up from that user when the answer is read.
  EXPECT_EQ(got.expert_name, "ann");
  const nlohmann::ordered_json json = ToJson(got);
  // The stored text is embedded as parsed JSON; a client would otherwise get a string to decode
  // once more.
  EXPECT_EQ(json["choices"], nlohmann::ordered_json::parse(R"({"v":1})"));
  EXPECT_EQ(json["summary_chips"], nlohmann::ordered_json::array());

  // A deleted parent reads back as 0 and leaves the key out.
  store().Write([&](Conn& conn) { conn.Run("DELETE FROM answers WHERE id = ?", parent.id); });
  const Answer orphan = AnswerById(store(), answer.id).first;
  EXPECT_EQ(orphan.parent_answer_id, 0);
  EXPECT_FALSE(ToJson(orphan).contains("parent_answer_id"));

  Answer bad{.question_id = question_id, .status = "maybe"};
  EXPECT_ANY_THROW(AddAnswer(store(), bad));
  EXPECT_THROW(AnswerById(store(), 999), NotFound);
}

TEST_F(ConversationsTest, AnAnswerOfADeletedAskerHasNoAsker) {
  const User ann = AddUser("ann");
  const int64_t question_id = Ask(0, ann.id, "q");
  const int64_t answer_id = Answered(question_id);
  // Deleting the user leaves the question and its answer in place, so the answer can still be read
  // but its asker becomes 0.
  store().Write([&](Conn& conn) { conn.Run("DELETE FROM users WHERE id = ?", ann.id); });
  EXPECT_EQ(AnswerById(store(), answer_id).second, 0);
}

TEST_F(ConversationsTest, OpenedConversationShowsTheNewest200WithLatestAnswers) {
  const User ann = AddUser("ann");
  const int64_t id = CreateConversation(store(), ann.id, "long");
  std::vector<int64_t> questions;
  // With 250 questions and room for 200, the first 50 are dropped. The rest are listed oldest
  // first, from questions[50] to questions[249].
  for (int i = 0; i < 250; ++i) questions.push_back(Ask(id, ann.id, "q" + std::to_string(i)));
  // The three answers share one time, so the highest id has to decide that "third" is the latest.
  Answered(questions[249], "first");
  Answered(questions[249], "second");
  const int64_t last = Answered(questions[249], "third");
  const std::vector<ConversationItem> items = ConversationItems(store(), id);
  ASSERT_EQ(items.size(), 200u);
  EXPECT_EQ(items.front().question.id, questions[50]);
  EXPECT_EQ(items.back().question.id, questions[249]);
  // A question without an answer still gets its item, with an empty answer, a count of 0 and null
  // in the JSON.
  EXPECT_FALSE(items.front().answer.has_value());
  EXPECT_EQ(items.front().answers, 0);
  EXPECT_TRUE(ToJson(items.front())["answer"].is_null());
  ASSERT_TRUE(items.back().answer.has_value());
  EXPECT_EQ(items.back().answer->id, last);
  EXPECT_EQ(items.back().answer->headline, "third");
  EXPECT_EQ(items.back().answers, 3);
}

}  // namespace
}  // namespace ks::store
