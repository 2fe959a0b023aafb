// The engine's provider seams: a language model's reading (a fake reader behind a fake chat
// model), verified answers, a person's own waiting correction and follow-ups.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "app/model_status.h"
#include "base/errors.h"
#include "engine_fixture.h"
#include "llm/model.h"

namespace ks::answer {
namespace {

using testing::EngineTest;

// Complete returns an empty response, so nothing a test sees is worked out by a model. This class
// supplies a provider for the engine to pass on, and the name "fake-model", which FakeReader::Read
// copies into its reading. Name gives the same text that SeamsTest stores under "model.provider".
class FakeModel : public llm::Provider {
 public:
  llm::Response Complete(const Context&, const llm::Request&) const override { return {}; }
  std::string Model() const override { return "fake-model"; }
  std::string Name() const override { return "ollama"; }
};

// Reads every question as the choices, the verdict or the SQL it was given.
class FakeReader : public ModelReader {
 public:
  Reading reading;
  std::string sql;
  // Checked before the reading is copied, so a set flag wins over whatever outcome or choices the
  // test also left in reading.
  bool fail = false;

  Reading Read(const Context&, const llm::Provider& model, const Vocab&, std::string_view,
               const Parsed&, const Calendar&, const std::vector<VerifiedMatch>&) override {
    if (fail) throw Unavailable("the model said nothing useful");
    Reading out = reading;
    // Taken from the provider handed in rather than written here, so "fake-model" on a card shows
    // that the engine passed the reader the model built by the SetModel factory.
    out.model = model.Model();
    out.llm_ms = 7;
    return out;
  }
  Written WriteSql(const Context&, const llm::Provider&, const OpenedSource&, const Vocab&,
                   const RunSql& run, std::string_view, std::string_view,
                   const std::vector<VerifiedMatch>&) override {
    // The SQL goes through the engine's own run callback, so the rows on the card come from the
    // loaded table. The writer's name differs from the reader's, which lets a test tell whose name
    // the card took, and its 5 ms can be told apart from the reader's 7.
    return {.sql = sql, .ran = run(sql), .model = "fake-writer", .llm_ms = 5};
  }
};

// One object stands behind three interfaces, and the fixture hands it over with a single
// SetVerified call. With the optionals left empty it offers nothing, so a question it is asked
// about goes on to the reader.
class FakeVerified : public Verified, public PendingCorrections, public FollowUps {
 public:
  std::optional<VerifiedMatch> match;
  std::optional<VerifiedMatch> pending;
  std::optional<VerifiedMatch> follow_up;
  // Written on a FollowUp call and otherwise untouched, so a test that sets it to 0 can tell
  // afterwards whether the engine asked for a follow-up.
  int64_t follow_up_conversation = 0;

  std::vector<VerifiedMatch> Examples(const Context&, int64_t, std::string_view, int) override {
    return {};
  }
  std::optional<VerifiedMatch> Lookup(const Context&, int64_t, std::string_view) override {
    return match;
  }
  std::optional<VerifiedMatch> Pending(const Context&, int64_t, int64_t,
                                       std::string_view) override {
    return pending;
  }
  std::optional<VerifiedMatch> FollowUp(const Context&, int64_t conversation_id, int64_t,
                                        std::string_view) override {
    follow_up_conversation = conversation_id;
    return follow_up;
  }
};

class SeamsTest : public EngineTest {
 protected:
  SeamsTest() {
    app_->store().SetSetting("model.provider", "ollama", "test");
    // The factory builds a new FakeModel on a call, and a test may replace it to make getting a
    // model fail.
    app_->models().SetModel([](const Context&) { return std::make_unique<FakeModel>(); });
    reader_ = std::make_shared<FakeReader>();
    engine_->SetModelReader(reader_);
    verified_ = std::make_shared<FakeVerified>();
    engine_->SetVerified(verified_);
  }

  // Sums amount over the fixture's table. A phrase adds a relative period with its start and end
  // left empty; a test that wants stale dates fills them in itself.
  Choices Amount(const std::string& phrase = "") {
    Choices choices{.v = 1, .table = table_};
    choices.measures.push_back({.column = "amount", .agg = "sum"});
    if (!phrase.empty()) choices.period = Period{.phrase = phrase, .relative = true};
    return choices;
  }

  // Words the engine makes nothing of by itself, so the answer has to come from one of the fakes.
  static constexpr char kUnread[] = "blorp the fizzbang quarkily";
  std::shared_ptr<FakeReader> reader_;
  std::shared_ptr<FakeVerified> verified_;
};

// The choices are run over the loaded rows, where amount adds up to 890. The model's name has to
// reach the saved answer as well as the card.
TEST_F(SeamsTest, TheModelsReadingIsRunAndNamed) {
  reader_->reading.choices = Amount();
  const Card card = engine_->Ask(Context(), Typed(kUnread, user_));
  EXPECT_EQ(card.read_by, "model");
  EXPECT_EQ(card.model, "fake-model");
  EXPECT_EQ(card.llm_ms, 7);
  EXPECT_EQ(card.rows.at(0).at(0).get<double>(), 890);
  EXPECT_EQ(store::AnswerById(app_->store(), card.answer_id).first.model, "fake-model");
}

// Read gives up with a reason and WriteSql takes over, so the time is the sum of both calls: 7 + 5
// = 12. The card names the writer, its fit is only partial, and the reader's reason becomes the
// last note.
TEST_F(SeamsTest, AReadingThatDoesNotFitHasTheModelWriteSql) {
  reader_->reading.outcome = ModelReader::Reading::Outcome::kDoesNotFit;
  reader_->reading.reason = "it needs a ratio of two sums";
  reader_->sql = "SELECT COUNT(*) AS orders FROM " + table_;
  const Card card = engine_->Ask(Context(), Typed(kUnread, power_));
  EXPECT_EQ(card.read_by, "sql");
  EXPECT_EQ(card.fit, "partial");
  EXPECT_EQ(card.model, "fake-writer");
  EXPECT_EQ(card.llm_ms, 12);
  EXPECT_EQ(card.headline, "Orders: 6.");
  EXPECT_EQ(card.notes.back(), "Why: it needs a ratio of two sums");
  EXPECT_EQ(store::AnswerById(app_->store(), card.answer_id).first.sql, reader_->sql);
}

// A verdict of unanswerable is still a card, saved with that status and with its reason trimmed,
// whereas a reader that throws makes Ask itself fail.
TEST_F(SeamsTest, TheModelsVerdictAndFailures) {
  reader_->reading.outcome = ModelReader::Reading::Outcome::kUnanswerable;
  reader_->reading.reason = "  no weather data here ";
  const Card card = engine_->Ask(Context(), Typed(kUnread, user_));
  EXPECT_EQ(card.status, "unanswerable");
  EXPECT_EQ(card.supporting, "no weather data here");
  EXPECT_FALSE(card.choices.has_value());
  EXPECT_EQ(card.chart->type, "table");
  const nlohmann::ordered_json json = ToJson(card);
  EXPECT_TRUE(json["table"].is_null());
  EXPECT_EQ(store::AnswerById(app_->store(), card.answer_id).first.status, "unanswerable");

  reader_->fail = true;
  EXPECT_EQ(ErrorOf([&] { engine_->Ask(Context(), Typed(kUnread, user_)); }).id(), "KS3-4001");
}

// The factory throws before there is a model to read with. The error must keep its own id and
// carry no suggestions, since rewording the question would not supply a key.
TEST_F(SeamsTest, AModelThatNeedsAKeyIsNotTurnedIntoHelp) {
  app_->models().SetModel(
      [](const Context&) -> std::unique_ptr<llm::Provider> { throw Fail("KS3-4003"); });
  const Error error = ErrorOf([&] { engine_->Ask(Context(), Typed(kUnread, user_)); });
  EXPECT_EQ(error.id(), "KS3-4003");
  EXPECT_FALSE(error.extra().contains("suggestions"));
}

TEST_F(SeamsTest, AVerifiedAnswerIsRenewedForToday) {
  // A real row is inserted so that the id saved with the answer refers to a verified answer that
  // exists.
  const int64_t verified_id = app_->store().Write([&](store::Conn& conn) {
    conn.Run(
        "INSERT INTO verified_answers (source_id, question, sql, verified_at) "
        "VALUES (?, 'amount this month', '', '2025-06-02T00:00:00Z')",
        source_.id);
    return conn.LastInsertId();
  });
  VerifiedMatch match{.id = verified_id,
                      .question = "amount this month",
                      .attention = "totals moved",
                      .checked_by = "vera"};
  // Dates from June 2025 under a relative phrase: the engine must work "this month" out again from
  // its own today, which gives a start of 2026-01-01. Running the stored dates would answer for
  // the wrong month.
  Choices stored = Amount("this month");
  stored.period->start = "2025-06-01";
  stored.period->end = "2025-07-01";
  match.choices = stored;
  verified_->match = match;
  const Card card = engine_->Ask(Context(), Typed(kUnread, user_));
  EXPECT_EQ(card.read_by, "verified");
  ASSERT_TRUE(card.verified.has_value());
  EXPECT_EQ(card.verified->id, verified_id);
  EXPECT_EQ(card.verified->by, "vera");
  EXPECT_EQ(card.choices->period->start, "2026-01-01");
  EXPECT_EQ(card.checks.at(0).key, "expert_attention");
  EXPECT_EQ(store::AnswerById(app_->store(), card.answer_id).first.verified_answer_id, verified_id);
}

// Both matches are set, so read_by shows which was used: "user" for the waiting correction. Its
// review_id of 9 comes out as the card's correction_id.
TEST_F(SeamsTest, APendingCorrectionWinsOverAVerifiedAnswer) {
  verified_->match = VerifiedMatch{.choices = Amount()};
  verified_->pending = VerifiedMatch{.choices = Amount(), .review_id = 9};
  const Card card = engine_->Ask(Context(), Typed(kUnread, user_));
  EXPECT_EQ(card.read_by, "user");
  EXPECT_TRUE(card.not_reviewed);
  EXPECT_EQ(card.correction_id, 9);
  EXPECT_EQ(card.notes.at(0),
            "Your own correction of this question, not yet reviewed by your administrator.");
  EXPECT_TRUE(store::AnswerById(app_->store(), card.answer_id).first.not_reviewed);

  // An expert's SQL written for this person runs as it is.
  verified_->pending = VerifiedMatch{.sql = "SELECT 1 AS one", .checked_by = ""};
  const Card expert = engine_->Ask(Context(), Typed(kUnread, user_));
  // SQL in place of choices changes the label from "user" to "verified", and verified->pending is
  // what still marks it as waiting.
  EXPECT_EQ(expert.read_by, "verified");
  EXPECT_TRUE(expert.verified->pending);
  EXPECT_EQ(expert.notes.at(0).rfind("Written for you by your expert;", 0), 0u);

  // A waiting correction with neither choices nor SQL is passed over.
  verified_->pending = VerifiedMatch{};
  // The match set at the top of the test is still there, so the engine falls back to it instead of
  // stopping at the empty correction.
  EXPECT_EQ(engine_->Ask(Context(), Typed(kUnread, user_)).read_by, "verified");
}

// The first question opens the conversation, and the next request has to carry its id for FollowUp
// to be asked.
TEST_F(SeamsTest, FollowUpsNeedTheAskersOwnConversation) {
  verified_->follow_up = VerifiedMatch{.question = "amount", .choices = Amount()};
  const Card first = engine_->Ask(Context(), Typed("sum of amount by region", user_));
  Request next = Typed("what about the south", user_);
  next.conversation_id = first.conversation_id;
  EXPECT_EQ(engine_->Ask(Context(), next).verified->question, "amount");
  EXPECT_EQ(verified_->follow_up_conversation, first.conversation_id);

  // Another person's conversation id starts a conversation of their own instead.
  verified_->follow_up_conversation = 0;
  Request stranger = Typed("what about the south", power_);
  stranger.conversation_id = first.conversation_id;
  // The stranger's question needs something to answer it once the follow-up is refused. As
  // follow_up is still set, "model" here and an id still at 0 show that FollowUp was not called.
  reader_->reading.choices = Amount();
  EXPECT_EQ(engine_->Ask(Context(), stranger).read_by, "model");
  EXPECT_EQ(verified_->follow_up_conversation, 0);
}

TEST(RefreshRelative, RenewsRelativePeriodsAndTheirComparisons) {
  const Calendar today{.fy_start = 4, .today = absl::CivilDay(2026, 1, 15)};
  Choices choices;
  choices.period = Period{.phrase = "this month",
                          .start = "2025-06-01",
                          .end = "2025-07-01",
                          .relative = true,
                          .from = "verified"};
  // Not marked relative itself; it is renewed because the period it is compared with is. January
  // 2026 gives December 2025, with the end date being the first day after the period.
  choices.compare = Period{.phrase = "previous period", .start = "2025-05-01", .end = "2025-06-01"};
  RefreshRelative(choices, today);
  EXPECT_EQ(choices.period->start, "2026-01-01");
  EXPECT_EQ(choices.period->from, "verified");
  EXPECT_EQ(choices.compare->start, "2025-12-01");
  EXPECT_EQ(choices.compare->end, "2026-01-01");

  // A fixed period and its fixed comparison stay as stored.
  Choices fixed;
  fixed.period = Period{.phrase = "June 2025", .start = "2025-06-01", .end = "2025-07-01"};
  fixed.compare =
      Period{.phrase = "same period last year", .start = "2024-06-01", .end = "2024-07-01"};
  // Copied before the call so that a change to any compared field shows. "same period last year"
  // sounds relative, but its period is not marked so, and both must keep their dates.
  const Choices before = fixed;
  RefreshRelative(fixed, today);
  EXPECT_EQ(fixed, before);
}

}  // namespace
}  // namespace ks::answer
