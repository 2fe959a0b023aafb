// The model check behind the review routes, against a model server on loopback: a replay asked
// to check with the AI model reads the questions only the model reads, and without a chosen
// model it says so instead of failing.
#include <gtest/gtest.h>

#include <string>

#include "api/sources_fixture.h"
#include "store/review.h"
#include "support/model_server/fake_model_server.h"

namespace ks::api::source_testing {
namespace {

constexpr char kChat[] = "/v1/chat/completions";

// Leaves the store with one loaded table, one question answered earlier and one review item, which
// is what the replay in both tests works on.
class ReviewModelCheckTest : public SourcesApiTest {
 protected:
  ReviewModelCheckTest() {
    Reply added = Upload(power_, {{"file", kCsv, "sales.csv"}});
    EXPECT_EQ(added.status, 200) << added.json;
    source_id_ = added.json["source"]["id"];
    table_ = added.json["load"]["table"];
    app_->store().SetSetting("learn.embeddings", "off", "test");
    // A typed question the built-in reader cannot read, answered before.
    app_->store().Write([&](store::Conn& conn) {
      // Read once, so that the question and its answer carry the same time.
      const std::string now = app_->store().Now();
      conn.Run("INSERT INTO questions (source_id, text, created_at) VALUES (?, ?, ?)", source_id_,
               "what about the widget thing", now);
      // LastInsertId must still be the id of the question, so no other insert may come between
      // these two statements.
      conn.Run(
          "INSERT INTO answers (question_id, source_id, status, created_at) VALUES (?, ?, 'ok', ?)",
          conn.LastInsertId(), source_id_, now);
    });
    store::ReviewItem item{.source_id = source_id_,
                           .assumed = nlohmann::json{{"question", "amount lately"}}.dump()};
    store::AddReviewItem(app_->store(), item);
    // AddReviewItem writes the new id into the item it is given, so the id can be read only after
    // the call.
    item_ = item.id;
  }

  // The fix teaches that "lately" means "last month", and "lately" is the word in the question of
  // the review item. The model_check flag is what asks for the model's reading on top of the
  // replay.
  Reply Replay() {
    const nlohmann::json fix = {
        {"kind", "rule"},
        {"rule", {{"kind", "word"}, {"word", "lately"}, {"phrase", "last month"}}}};
    return Send("POST", "/api/admin/review/" + std::to_string(item_) + "/replay", admin_,
                nlohmann::json{{"fix", fix}, {"model_check", true}}.dump());
  }

  int64_t source_id_ = 0;
  std::string table_;
  int64_t item_ = 0;
};

TEST_F(ReviewModelCheckTest, WithoutAChosenModelTheReplaySaysNoCheckRan) {
  app_->store().SetSetting("model.provider", "none", "test");
  const Reply replay = Replay();
  ASSERT_EQ(replay.status, 200) << replay.json;
  // A check that did not run leaves its key out of the reply altogether, and the reason stands in
  // the summary, so a caller has to test for the key first.
  EXPECT_FALSE(replay.json.contains("model_check"));
  EXPECT_NE(replay.json["summary"].get<std::string>().find("no model check (No AI model is chosen"),
            std::string::npos)
      << replay.json["summary"];
}

TEST_F(ReviewModelCheckTest, TheChosenModelReadsTheQuestionsOnlyItReads) {
  ::ks::testing::FakeModelServer model;
  // The scripted reading must name the table that the upload created, which is known only at run
  // time, hence the capture of this. The server is local to the test and is gone before the
  // fixture that holds table_.
  model.Respond(kChat, [this](const ::ks::testing::RecordedRequest&) {
    const nlohmann::json reading = {{"table", table_},
                                    {"measures", {{{"column", "amount"}, {"agg", "sum"}}}},
                                    {"output", "number"}};
    return ::ks::testing::ScriptedReply{
        .body = ::ks::testing::FakeModelServer::OpenAIChat(reading.dump())};
  });
  app_->store().SetSetting("model.provider", "lm_studio", "test");
  // The address comes from the running fake server, so it has to be stored after the server is
  // built and before the replay is sent.
  app_->store().SetSetting("model.base_url", model.url(), "test");
  const Reply replay = Replay();
  ASSERT_EQ(replay.status, 200) << replay.json;
  ASSERT_TRUE(replay.json.contains("model_check")) << replay.json["summary"];
  EXPECT_GE(replay.json["model_check"]["asked"].get<int>(), 1) << replay.json["model_check"];
  // The count in the reply is the route's own word; the recorded request shows that the model
  // server was really reached.
  EXPECT_FALSE(model.Requests(kChat).empty());
}

}  // namespace
}  // namespace ks::api::source_testing
