/*
 * Gives feedback on answers in a real application opened on a temporary data folder, and reads the
 * results back from the store. A test first asks a question through the engine, then passes the
 * answer's id to Feedback, and finally looks at the feedback rows and review items that came of
 * it. Alternatives and Feedback share one OfferedReadings object held by the fixture, so a reading
 * can be picked by its id after an earlier call in the same test has offered it. Refusals are
 * compared as error id plus detail, which pins the wording that users see.
 */
#include "answer/engine/feedback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answer/engine/alternatives.h"
#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/source_cache.h"
#include "base/json.h"
#include "errcodes/error.h"
#include "plugins/files/source.h"
#include "settings/settings.h"
#include "store/conversations.h"
#include "store/feedback.h"
#include "store/review.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::answer {
namespace {

using Json = nlohmann::ordered_json;

// Summed by region this gives North 100 + 40 + 300 = 440 and South 250 + 120 = 370. The cancelled
// row gives the offer "Excluding cancelled" something to exclude.
constexpr char kOrdersCsv[] =
    "order_date,region,status,amount\n"
    "2025-12-03,North,shipped,100\n"
    "2025-12-10,South,shipped,250\n"
    "2025-12-20,North,cancelled,40\n"
    "2026-01-02,North,shipped,300\n"
    "2026-01-05,South,returned,120\n";

// An application with one loaded file of orders, its engine, and two plain users.
class FeedbackTest : public ::testing::Test {
 protected:
  // The settings are built from dir_, so dir_ has to be declared before cfg_: members are
  // initialized in the order of their declaration, not in the order of this list.
  FeedbackTest() : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})) {
    // The fixture is constructed anew for each test, but a static local is initialized once per
    // process, so the plugin is registered a single time.
    static const bool kRegistered = [] {
      plugins::files::RegisterFilesPlugin();
      return true;
    }();
    (void)kRegistered;
    // The application receives a pointer to cfg_, which is declared before app_ and is therefore
    // destroyed after it.
    app_ = app::App::Open({.settings = &cfg_});
    store::SourceSave form{.name = "Orders", .enabled = true};
    // Ann and Bob have the role "user", so the source is opened to that role; Bob's refusal later
    // is then about whose answer it is, not about the source.
    form.visibility.min_role = "user";
    source_ = app_->sources().AddFile(Context(), kOrdersCsv, "orders.csv", "", form, "admin").first;
    engine_ = std::make_unique<Engine>(app::EngineServicesOf(*app_));
    ann_ = AddUser("ann");
    bob_ = AddUser("bob");
  }
  // The engine was built from the application's services, so it goes first. The data folder is
  // still there while the application closes, because members are destroyed after this body has
  // run.
  ~FeedbackTest() override {
    engine_.reset();
    app_->Close();
  }

  store::User AddUser(const std::string& name) {
    return store::CreateUser(app_->store(),
                             {.username = name, .password = "password-123456", .role = "user"});
  }

  // The table name is written out, so these choices fit as long as the fixture's one source gets
  // exactly this name.
  Choices ByRegion() const {
    return ParseChoices(R"({"table":"ds_1_orders","measures":[{"column":"amount","agg":"sum"}],)"
                        R"("groupings":[{"column":"region"}],"output":"ranking"})");
  }

  // Ann's answer of amount by region.
  int64_t Asked() {
    // The choices are handed over ready-made and the session key is the one that Give and the
    // Alternatives calls use too. Each call asks the engine again.
    Request request{.user = ann_,
                    .session_key = "s1",
                    .question = "amount by region",
                    .source_id = source_.id,
                    .choices = ByRegion(),
                    .asked_by = "build"};
    return engine_->Ask(Context(), request).answer_id;
  }

  // A null `who` means Ann. Passing offered_ lets the feedback see what Alternatives offered
  // earlier in the test.
  Json Give(int64_t answer_id, FeedbackIn in, const store::User* who = nullptr) {
    return Feedback(*engine_, offered_, Context(), who ? *who : ann_, "s1", answer_id, in);
  }

  // The detail of the coded error `fn` throws.
  template <class Fn>
  std::string Refusal(Fn&& fn) {
    // Another type of exception passes through and fails the test by itself. If nothing is thrown,
    // the failure is recorded and the empty string makes the caller's comparison fail too.
    try {
      fn();
    } catch (const Error& e) {
      return StrCat(e.id(), " ", e.detail());
    }
    ADD_FAILURE() << "expected a coded error";
    return "";
  }

  // As a member, this is the function that the unqualified call in Refusal finds.
  std::string StrCat(std::string_view a, std::string_view b, std::string_view c) {
    return std::string(a) + std::string(b) + std::string(c);
  }

  ks::testing::TempDir dir_;
  settings::Settings cfg_;
  std::unique_ptr<app::App> app_;
  store::Source source_;
  std::unique_ptr<Engine> engine_;
  OfferedReadings offered_;
  store::User ann_, bob_;
};

// Each call breaks one rule, and the last check shows that none of them left a row behind.
TEST_F(FeedbackTest, RefusalsComeBeforeAnythingIsStored) {
  const int64_t answer = Asked();
  EXPECT_EQ(Refusal([&] { Give(answer, {.verdict = "meh"}); }),
            "KS3-5002 verdict is up, down, looks_right, still_wrong or withdraw");
  EXPECT_EQ(
      Refusal([&] { Give(answer, {.verdict = "down", .problem = "colour"}); }),
      "KS3-5002 problem is one of time_period, measure, word, missing, chart, numbers, other");
  // Nothing has been offered for this answer yet, so "a1" is unknown; an offer that was replaced
  // gets the same message.
  EXPECT_EQ(Refusal([&] { Give(answer, {.verdict = "up", .alternative = "a1"}); }),
            "KS3-5002 that alternative is no longer offered; open the alternatives again");
  EXPECT_EQ(Refusal([&] { Give(answer, {.verdict = "up", .expert = true}); }),
            "KS3-5002 asking an expert goes with verdict down or still_wrong");
  // Here none_of_these counts as a pick among the alternatives, so it cannot go with an expert
  // request.
  EXPECT_EQ(
      Refusal([&] { Give(answer, {.verdict = "down", .none_of_these = true, .expert = true}); }),
      "KS3-5002 ask an expert, or pick an alternative: not both");
  // Bob is told that the answer does not exist, not that it belongs to someone else.
  EXPECT_EQ(Refusal([&] { Give(answer, {.verdict = "down"}, &bob_); }), "KS3-5004 no such answer");
  EXPECT_TRUE(store::FeedbackFor(app_->store(), answer).empty());
}

TEST_F(FeedbackTest, WithdrawTakesBackOnlyPraise) {
  const int64_t answer = Asked();
  // With no feedback stored, a withdrawal still succeeds.
  EXPECT_EQ(Give(answer, {.verdict = "withdraw"}), Json({{"withdrawn", true}}));
  // The sequence ends on a down verdict before the withdrawal, so a withdrawal that removed every
  // row would fail the size check below.
  Give(answer, {.verdict = "up"});
  Give(answer, {.verdict = "down"});
  Give(answer, {.verdict = "withdraw"});
  const auto left = store::FeedbackFor(app_->store(), answer);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].verdict, "down");
}

TEST_F(FeedbackTest, PlainDownFilesACorrectionWithTheMappedProblem) {
  const int64_t answer = Asked();
  // The comment is 100 characters over the 2000 that are kept, and it is cut rather than refused.
  const Json out =
      Give(answer, {.verdict = "down", .problem = "measure", .comment = std::string(2100, 'c')});
  EXPECT_EQ(out["message"],
            "Thanks. Your admin will review this; once approved, everyone gets the corrected "
            "answer.");
  EXPECT_FALSE(out.contains("answer"));
  const auto rows = store::FeedbackFor(app_->store(), answer);
  ASSERT_EQ(rows.size(), 1u);
  // The row stores the mapped problem "numbers", while the review item below keeps the tapped
  // "measure".
  EXPECT_EQ(rows[0].what_wrong, "numbers");
  EXPECT_EQ(rows[0].comment.size(), 2000u);
  // No other reading was given, so nothing is asked again: picked and the item's fix both stay an
  // empty object.
  EXPECT_EQ(rows[0].picked, "{}");
  const store::ReviewDetail item = store::Review(app_->store(), out["review_item_id"]);
  EXPECT_EQ(item.item.kind, "correction");
  EXPECT_EQ(ParseJson(item.item.tapped)["problem"], "measure");
  EXPECT_EQ(ParseJson(item.item.assumed)["question"], "amount by region");
  EXPECT_EQ(item.item.fix, "{}");
  EXPECT_EQ(item.user_id, ann_.id);
}

TEST_F(FeedbackTest, ChipsReadingAsksAgainAndAStillWrongRefreshesTheItem) {
  const int64_t answer = Asked();
  Choices better = ByRegion();
  // Grouping by status instead of region makes this a different reading, so the feedback runs it
  // as a new answer whose parent is the first one.
  better.groupings = {{.column = "status"}};
  const Json out = Give(answer, {.verdict = "down", .problem = "word", .choices = better});
  ASSERT_TRUE(out.contains("answer"));
  const int64_t corrected = out["answer"]["answer_id"];
  EXPECT_TRUE(out["answer"]["not_reviewed"].get<bool>());
  EXPECT_EQ(out["answer"]["parent_answer_id"], answer);
  const Json picked = ParseJson(store::FeedbackFor(app_->store(), answer)[0].picked);
  EXPECT_EQ(picked["label"], "Changed with the chips");
  EXPECT_EQ(picked["answer_id"], corrected);
  const int64_t item = out["review_item_id"];
  EXPECT_EQ(ParseJson(store::Review(app_->store(), item).item.fix)["answer_id"], corrected);

  // The second verdict is on the corrected answer, not the first, and must still reach the same
  // review item.
  const Json again = Give(corrected, {.verdict = "still_wrong", .comment = "still"});
  EXPECT_EQ(again["review_item_id"], item);
  const Json tapped = ParseJson(store::Review(app_->store(), item).item.tapped);
  EXPECT_EQ(tapped["verdict"], "still_wrong");
  // The newer verdict takes the top level and the one before it moves under "earlier", so the
  // reviewer loses neither.
  EXPECT_EQ(tapped["earlier"]["verdict"], "down");
  EXPECT_EQ(store::MyCorrections(app_->store(), ann_.id).size(), 1u);
}

TEST_F(FeedbackTest, NoneOfTheseAndExpertRequests) {
  const int64_t answer = Asked();
  const Json none = Give(answer, {.verdict = "down", .none_of_these = true});
  // The tap is recorded as picked, but it names no better reading, so the item below has no fix.
  EXPECT_EQ(store::FeedbackFor(app_->store(), answer)[0].picked, R"({"none_of_these":true})");
  EXPECT_EQ(store::Review(app_->store(), none["review_item_id"]).item.fix, "{}");

  const int64_t other = Asked();
  const Json expert = Give(other, {.verdict = "down", .expert = true});
  EXPECT_EQ(store::FeedbackFor(app_->store(), other)[0].picked, R"({"expert":true})");
  const store::ReviewDetail item = store::Review(app_->store(), expert["review_item_id"]);
  EXPECT_EQ(item.item.kind, "expert");
  const Json assumed = ParseJson(item.item.assumed);
  EXPECT_EQ(assumed["read_by"], "choices");
  EXPECT_EQ(assumed["asked_by"], ann_.id);
  // "Sent to your expert. " is 21 characters long; what follows it is left open.
  EXPECT_EQ(expert["message"].get<std::string>().substr(0, 21), "Sent to your expert. ");
}

TEST_F(FeedbackTest, ExpertOnAnAnswerThatDidNotRun) {
  const int64_t answer = Asked();
  // A copy of Ann's answer with its id cleared is stored as a new answer. AddAnswer writes the new
  // id into the struct, and the call below uses it.
  store::Answer failed = Owned(app_->store(), ann_, answer).answer;
  failed.id = 0;
  failed.status = "failed";
  store::AddAnswer(app_->store(), failed);
  EXPECT_EQ(Refusal([&] { Give(failed.id, {.verdict = "down", .expert = true}); }),
            "KS3-5002 an expert can be asked about an answer that ran; ask the question again "
            "first");
}

TEST_F(FeedbackTest, OnlyTheLatestOfferIsAccepted) {
  const int64_t answer = Asked();
  const Json first = Alternatives(*engine_, offered_, Context(), ann_, "s1", answer, "missing");
  ASSERT_EQ(first["alternatives"].size(), 2u);
  EXPECT_EQ(first["alternatives"][0]["label"], "Excluding cancelled");
  EXPECT_EQ(first["alternatives"][1]["id"], "a2");
  // The second offer replaces the first, and its ids start again at a1.
  const Json second = Alternatives(*engine_, offered_, Context(), ann_, "s1", answer, "chart");
  ASSERT_EQ(second["alternatives"].size(), 1u);
  EXPECT_EQ(second["alternatives"][0]["label"], "Share of the total");
  // The first offer had an a2, the second has a single entry, so the old id no longer leads
  // anywhere.
  EXPECT_EQ(Refusal([&] { Give(answer, {.verdict = "down", .alternative = "a2"}); }),
            "KS3-5002 that alternative is no longer offered; open the alternatives again");

  // Now a1 means "Share of the total", not "Excluding cancelled". An up verdict files no review
  // item, even with an alternative picked.
  const Json out = Give(answer, {.verdict = "up", .alternative = "a1"});
  EXPECT_EQ(out["message"], "Thanks.");
  EXPECT_FALSE(out.contains("review_item_id"));
  EXPECT_EQ(ParseJson(store::FeedbackFor(app_->store(), answer)[0].alternatives).size(), 1u);
}

TEST_F(FeedbackTest, AnAnswerFromSqlKeepsAnEarlierOffer) {
  const int64_t answer = Asked();
  Alternatives(*engine_, offered_, Context(), ann_, "s1", answer, "chart");
  store::Answer from_sql = Owned(app_->store(), ann_, answer).answer;
  from_sql.id = 0;
  // Without choices there is no reading to vary, so the list comes back empty.
  from_sql.choices = "{}";
  store::AddAnswer(app_->store(), from_sql);
  const Json none = Alternatives(*engine_, offered_, Context(), ann_, "s1", from_sql.id, "");
  EXPECT_TRUE(none["alternatives"].empty());
  // Offers are kept by answer id: the empty result for the new answer leaves the first answer's
  // single offer in place.
  EXPECT_EQ(offered_.Get(answer)->size(), 1u);
}

}  // namespace
}  // namespace ks::answer
