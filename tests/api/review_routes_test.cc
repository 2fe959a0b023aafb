// The review routes over a loaded file: a replay asked to check with the AI model reads the
// questions only the model reads (a model server on loopback), and without a chosen model it
// says so instead of failing; a published rule asks for the source's brief again.
#include <gtest/gtest.h>

#include <string>

#include "api/sources_fixture.h"
#include "store/review.h"
#include "support/model_server/fake_model_server.h"

namespace ks::api::source_testing {
namespace {

constexpr char kChat[] = "/v1/chat/completions";

// Each test starts from an uploaded file, a past question with its answer, and an open review item
// about "amount lately". The replay tests need the past question, while publishing acts on the
// item.
class ReviewRoutesTest : public SourcesApiTest {
 protected:
  ReviewRoutesTest() {
    Reply added = Upload(power_, {{"file", kCsv, "sales.csv"}});
    EXPECT_EQ(added.status, 200) << added.json;
    source_id_ = added.json["source"]["id"];
    table_ = added.json["load"]["table"];
    app_->store().SetSetting("learn.embeddings", "off", "test");
    // A typed question the built-in reader cannot read, answered before.
    app_->store().Write([&](store::Conn& conn) {
      // One reading of the clock serves both rows, so question and answer are stored with equal
      // times.
      const std::string now = app_->store().Now();
      conn.Run("INSERT INTO questions (source_id, text, created_at) VALUES (?, ?, ?)", source_id_,
               "what about the widget thing", now);
      // Ties the answer to the question inserted just before; another insert in between would
      // change what LastInsertId returns.
      conn.Run(
          "INSERT INTO answers (question_id, source_id, status, created_at) VALUES (?, ?, 'ok', ?)",
          conn.LastInsertId(), source_id_, now);
    });
    store::ReviewItem item{.source_id = source_id_,
                           .assumed = nlohmann::json{{"question", "amount lately"}}.dump()};
    // The item is passed by reference and gets its id here. The routes below are addressed with
    // that id.
    store::AddReviewItem(app_->store(), item);
    item_ = item.id;
  }

  // The one fix that both replay and publish send, so the two routes are tested with the same
  // rule: the word "lately" is read as "last month".
  static nlohmann::json Lately() {
    return {{"kind", "rule"},
            {"rule", {{"kind", "word"}, {"word", "lately"}, {"phrase", "last month"}}}};
  }

  Reply Replay() {
    return Send("POST", "/api/admin/review/" + std::to_string(item_) + "/replay", admin_,
                nlohmann::json{{"fix", Lately()}, {"model_check", true}}.dump());
  }

  int64_t source_id_ = 0;
  std::string table_;
  int64_t item_ = 0;
};

TEST_F(ReviewRoutesTest, WithoutAChosenModelTheReplaySaysNoCheckRan) {
  app_->store().SetSetting("model.provider", "none", "test");
  const Reply replay = Replay();
  ASSERT_EQ(replay.status, 200) << replay.json;
  // The reply still succeeds, but without the model_check key. The summary carries the reason, and
  // the test matches just the start of that sentence.
  EXPECT_FALSE(replay.json.contains("model_check"));
  EXPECT_NE(replay.json["summary"].get<std::string>().find("no model check (No AI model is chosen"),
            std::string::npos)
      << replay.json["summary"];
}

TEST_F(ReviewRoutesTest, TheChosenModelReadsTheQuestionsOnlyItReads) {
  ::ks::testing::FakeModelServer model;
  // The reply is built when the request arrives and names the uploaded table through the fixture.
  // It asks for the sum of amount as a single number, in the shape of a chat completion.
  model.Respond(kChat, [this](const ::ks::testing::RecordedRequest&) {
    const nlohmann::json reading = {{"table", table_},
                                    {"measures", {{{"column", "amount"}, {"agg", "sum"}}}},
                                    {"output", "number"}};
    return ::ks::testing::ScriptedReply{
        .body = ::ks::testing::FakeModelServer::OpenAIChat(reading.dump())};
  });
  // The app is already running here, so the choice of model has to take effect from the stored
  // settings, without a restart.
  app_->store().SetSetting("model.provider", "lm_studio", "test");
  app_->store().SetSetting("model.base_url", model.url(), "test");
  const Reply replay = Replay();
  ASSERT_EQ(replay.status, 200) << replay.json;
  ASSERT_TRUE(replay.json.contains("model_check")) << replay.json["summary"];
  // The question from the fixture is one that the built-in reader cannot read, so at least one has
  // to go to the model.
  EXPECT_GE(replay.json["model_check"]["asked"].get<int>(), 1) << replay.json["model_check"];
  EXPECT_FALSE(model.Requests(kChat).empty());
}

TEST_F(ReviewRoutesTest, APublishedRuleAsksForTheSourcesBriefAgain) {
  // Takes out the requests that are already waiting, such as one the upload may have left.
  // Otherwise the Next call after publishing could return an older request and the test would look
  // at the wrong one.
  while (app_->briefs().Next()) {
  }
  const Reply published =
      Send("POST", "/api/admin/review/" + std::to_string(item_) + "/publish", admin_,
           nlohmann::json{{"fix", Lately()}, {"accept_changes", true}}.dump());
  ASSERT_EQ(published.status, 200) << published.json;
  EXPECT_EQ(published.json["kind"], "rule");
  // Next hands out a request and removes it, so the result is kept and its fields are checked from
  // this copy.
  const std::optional<app::BriefScheduler::Request> asked = app_->briefs().Next();
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->source_id, source_id_);
  // The reason tells a request made by publishing a rule from one made for another cause.
  EXPECT_EQ(asked->reason, "rule_published");
}

}  // namespace
}  // namespace ks::api::source_testing
