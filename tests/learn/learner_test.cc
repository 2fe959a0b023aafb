/*
 * Checks how a learner matches a question to the verified answers of its source: first by the
 * normalised text, then by embedding vectors, or by shared words when the model is off or failing.
 * Most tests store answers with Verify, build a learner over the same store and ask a differently
 * worded question. They then read the result back from the match, the stored row, the log or the
 * number of embedding requests. Examples and a person's pending corrections are checked over the
 * same data. Time moves only when a test advances the fake clock.
 */
#include <gtest/gtest.h>

#include "learn/learn_fixture.h"
#include "store/review.h"

namespace ks::learn {
namespace {

using testing::LearnTest;

// The model is switched on here, so zero requests show that the learner stops when the source has
// no answers, and not that it had no model to ask.
TEST_F(LearnTest, NoVerifiedAnswersMeansNoMatchNoLogAndNoModelCall) {
  auto learner = MakeLearner();
  EXPECT_FALSE(learner->Lookup(ctx_, source_, "sales by region"));
  EXPECT_TRUE(learner->Examples(ctx_, source_, "sales by region", 2).empty());
  EXPECT_EQ(EmbedCalls(), 0u);
  EXPECT_EQ(log_.text(), "");
}

TEST_F(LearnTest, SameQuestionInOtherCaseAndSpacingMatchesExactlyAndCountsTheUse) {
  const store::VerifiedAnswer kept = Verify("Sales by region");
  auto learner = MakeLearner();
  // Normalising has to drop the case, the outer and doubled spaces and the question mark before
  // this equals the stored text.
  std::optional<answer::VerifiedMatch> match =
      learner->Lookup(ctx_, source_, "  SALES  by region?");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->id, kept.id);
  ASSERT_TRUE(match->choices);
  EXPECT_EQ(match->choices->table, "invoices");
  EXPECT_EQ(match->checked_by, "your admin");
  // The count is read from the store again, since `kept` is a copy taken before the lookup.
  EXPECT_EQ(store::Verified(store(), kept.id).usage_count, 1);
  EXPECT_NE(log_.text().find(R"("method":"exact")"), std::string::npos) << log_.text();
  EXPECT_EQ(EmbedCalls(), 0u);  // an exact match needs no model
}

// The stored answer starts without a vector. The first lookup that gets past the exact text embeds
// it and writes the vector and the model's name to its row.
TEST_F(LearnTest, ByMeaningIndexesStoredAnswersOnceAndMatches) {
  const store::VerifiedAnswer kept = Verify("sales by region");
  auto learner = MakeLearner();
  ASSERT_TRUE(learner->Lookup(ctx_, source_, "what are sales per region")) << log_.text();
  const store::VerifiedAnswer indexed = store::Verified(store(), kept.id);
  EXPECT_EQ(indexed.embedding_model, "ollama/nomic-embed-text") << log_.text();
  EXPECT_EQ(indexed.embedding.size(), 4u);
  // The first request carries the stored question, not the one asked. The prefix holds none of the
  // words VectorOf looks for, so it does not change the vector.
  EXPECT_EQ(server_.Requests("/api/embed").front().Json()["input"][0],
            "search_query: sales by region");
  const size_t calls = EmbedCalls();
  ASSERT_TRUE(learner->Lookup(ctx_, source_, "what are sales per region"));
  EXPECT_EQ(EmbedCalls(), calls);  // the question and the stored vector are both kept
}

TEST_F(LearnTest, CutOrForeignStoredVectorsAreIndexedAgainNotRanked) {
  const store::VerifiedAnswer kept = Verify("sales by region");
  struct Case {
    std::string blob;
    const char* model;
  };
  // A good vector here is 4 floats, 16 bytes. Seven bytes are not a whole number of floats, eight
  // make only two, and sixteen have the right length but belong to another model, whose vectors
  // cannot be compared with this one's.
  const Case cases[] = {{std::string(7, '\x01'), "ollama/nomic-embed-text"},  // cut blob
                        {std::string(8, '\x01'), "ollama/nomic-embed-text"},  // wrong length
                        {std::string(16, '\x01'), "ollama/other"}};
  for (const Case& c : cases) {
    store().Write([&](store::Conn& conn) {
      store::Stmt stmt =
          conn.Prepare("UPDATE verified_answers SET embedding = ?, embedding_model = ?");
      stmt.BindBlob(1, c.blob);
      stmt.Bind(2, c.model);
      stmt.Run();
    });
    // A new learner for each case, so that it reads the row just spoiled and not answers kept from
    // the case before.
    auto learner = MakeLearner();
    ASSERT_TRUE(learner->Lookup(ctx_, source_, "what are sales per region")) << c.blob.size();
    const store::VerifiedAnswer indexed = store::Verified(store(), kept.id);
    EXPECT_EQ(indexed.embedding, VectorOf("sales by region")) << c.blob.size();
    EXPECT_FALSE(indexed.embedding_cut);
  }
}

TEST_F(LearnTest, WhyNamesTheBestScoreAndTheVetoedCandidates) {
  Verify("top customers by invoice count");
  Verify("late invoices of Acme");
  // Shares nearly all its words with the question asked below, so it scores above the 0.45
  // threshold, and only the differing period rules it out.
  const store::VerifiedAnswer kept = Verify("sales by region and customer last month");
  auto learner = MakeLearner({}, false);
  Matcher matcher = learner->NewMatcher(ctx_, source_, false);
  EXPECT_FALSE(matcher.Find(ctx_, "sales by region and customer this month"));
  const std::string prefix = "words: best ";
  EXPECT_TRUE(matcher.why().starts_with(prefix)) << matcher.why();
  // The asked period comes first: "this month" is June 2025 and the stored "last month" is May,
  // each written with an exclusive end.
  EXPECT_NE(matcher.why().find(" (needs 0.45); close but #" + std::to_string(kept.id) +
                               ": different periods (2025-06-01..2025-07-01 / "
                               "2025-05-01..2025-06-01)"),
            std::string::npos)
      << matcher.why();

  // why() tells of the latest Find only: the veto from the first question must be gone.
  EXPECT_FALSE(matcher.Find(ctx_, "zzz qqq"));
  EXPECT_EQ(matcher.why(), "words: best 0 (needs 0.45)");
  EXPECT_TRUE(learner->Lookup(ctx_, source_, "sales by region and customer for last month"));
}

// Both rows hold the same question and so score the same; their SQL plays no part in the order.
TEST_F(LearnTest, EqualScoresTryTheSmallerIdFirst) {
  const store::VerifiedAnswer first = Verify("sales by region");
  Verify("sales by region", true, "SELECT 2");
  auto learner = MakeLearner({}, false);
  std::optional<answer::VerifiedMatch> match = learner->Lookup(ctx_, source_, "sales per region");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->id, first.id);
}

TEST_F(LearnTest, FailingModelIsHeldBackAndItsRecoveryLoggedOnce) {
  Verify("sales by region");
  server_.Always("/api/embed", {.status = 500, .body = "down"});
  server_.Respond("/api/embed", [](const auto&) {
    return ks::testing::ScriptedReply{.status = 500, .body = "down"};
  });
  auto learner = MakeLearner();
  EXPECT_TRUE(learner->Lookup(ctx_, source_, "sales per region"));  // by words
  const size_t calls = EmbedCalls();
  // Only a lower bound, so the test does not depend on how often a failing request is tried.
  EXPECT_GT(calls, 0u);
  for (int i = 0; i < 3; ++i) {
    clock_.Advance(absl::Minutes(1));
    EXPECT_TRUE(learner->Lookup(ctx_, source_, "sales per region"));
  }
  EXPECT_EQ(EmbedCalls(), calls);  // held back: no call within the 5 minutes
  EXPECT_EQ(Count(log_.text(), "the embedding model is not answering"), 1u) << log_.text();
  const nlohmann::ordered_json down = learner->MatchingStatus(ctx_, false);
  EXPECT_EQ(down["by"], "words");
  EXPECT_TRUE(down["down"].get<bool>());

  // Three steps of one minute and these three make six minutes since the failure. That is past the
  // five-minute hold, so the next lookup asks the model again, and it is the "6m0s" expected in
  // the log.
  clock_.Advance(absl::Minutes(3));
  server_.Respond("/api/embed", [](const ks::testing::RecordedRequest& request) {
    const nlohmann::json body = request.Json();
    std::vector<std::vector<float>> vectors;
    for (const auto& input : body["input"]) vectors.push_back(VectorOf(input));
    return ks::testing::ScriptedReply{.body =
                                          ks::testing::FakeModelServer::OllamaEmbeddings(vectors)};
  });
  EXPECT_TRUE(learner->Lookup(ctx_, source_, "sales per region"));
  // A second success after the recovery, to show that the message is not written again.
  EXPECT_TRUE(learner->Lookup(ctx_, source_, "sales per region please"));
  EXPECT_GT(EmbedCalls(), calls);
  EXPECT_EQ(Count(log_.text(), "the embedding model is answering again"), 1u) << log_.text();
  EXPECT_NE(log_.text().find(R"("words_for":"6m0s")"), std::string::npos) << log_.text();
  EXPECT_EQ(learner->MatchingStatus(ctx_, false)["by"], "meaning");
}

TEST_F(LearnTest, SilentModelEndsTheLookupByWords) {
  Verify("sales by region");
  // Declared before the learner, so it is destroyed after it and its address stays valid for the
  // learner's whole life.
  ks::testing::SilentServer silent;
  // The limit of one second bounds the wait for the model; the lookup must then still find its
  // match by words.
  auto learner = MakeLearner({.embed_limit = absl::Seconds(1)}, true, silent.url());
  std::optional<answer::VerifiedMatch> match = learner->Lookup(ctx_, source_, "sales per region");
  ASSERT_TRUE(match);
  EXPECT_NE(log_.text().find(R"("method":"words")"), std::string::npos) << log_.text();
}

TEST_F(LearnTest, ExamplesKeepTheirCaps) {
  Verify("sales by region");
  Verify("Sales by region?");
  Verify("sales by each region");
  auto learner = MakeLearner({}, false);
  struct Case {
    int wanted;
    size_t given;
  };
  // Asking for 0 gives two examples and not none, and asking for 5 still gives two of the three
  // stored answers.
  for (const Case& c : {Case{0, 2}, Case{1, 1}, Case{5, 2}}) {
    EXPECT_EQ(learner->Examples(ctx_, source_, "sales per region", c.wanted).size(), c.given)
        << c.wanted;
  }
}

TEST_F(LearnTest, AnExampleFilteringAPersonalColumnByValueIsNeverGiven) {
  struct Case {
    const char* column;
    size_t given;
  };
  for (const Case& c : {Case{"customer", 1}, Case{"email", 0}}) {
    // Leaves one stored answer per case, so the number of examples depends on that answer alone.
    store().Write([](store::Conn& conn) { conn.Run("DELETE FROM verified_answers"); });
    const store::VerifiedAnswer kept = Verify("sales by region");
    answer::Choices choices = *answer::ChoicesFromJSON(kept.choices);
    // The value is the same in both cases and only the column differs. The address under
    // `customer` is let through, so it is the column's personal mark that decides, not what the
    // value looks like.
    choices.filters.push_back({.column = c.column, .op = "=", .values = {"a@x.in"}});
    store().Write([&](store::Conn& conn) {
      conn.Run("UPDATE verified_answers SET choices = ?", choices.Json());
    });
    auto learner = MakeLearner({}, false);
    EXPECT_EQ(learner->Examples(ctx_, source_, "sales per region", 2).size(), c.given) << c.column;
  }
}

TEST_F(LearnTest, PendingFindsThePersonsOwnCorrectionWhateverTheCaseAndSpacing) {
  const store::User ann = AddUser("ann");
  store().Write([&](store::Conn& conn) { conn.Run("UPDATE sources SET id = id"); });
  store::ReviewItem item{.source_id = source_,
                         .assumed = R"({"question":"Sales by Region"})",
                         .fix = R"({"kind":"choices","choices":{"table":"invoices"}})"};
  store::AddReviewItem(store(), item);
  store().Write([&](store::Conn& conn) {
    // Pending goes by the item's owner, so the row must carry Ann's id before the lookup; the last
    // expectation asks with another id and gets nothing.
    conn.Run("UPDATE review_items SET user_id = ? WHERE id = ?", ann.id, item.id);
  });
  auto learner = MakeLearner({}, false);
  std::optional<answer::VerifiedMatch> pending =
      learner->Pending(ctx_, ann.id, source_, "  sales BY region ?");
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->review_id, item.id);
  // A correction still under review is no verified answer, so `id` stays 0 and `review_id`
  // identifies it.
  EXPECT_EQ(pending->id, 0);
  ASSERT_TRUE(pending->choices);
  EXPECT_EQ(pending->choices->table, "invoices");
  EXPECT_FALSE(learner->Pending(ctx_, ann.id, source_, "sales by customer"));
  EXPECT_FALSE(learner->Pending(ctx_, ann.id + 1, source_, "sales by region"));
}

}  // namespace
}  // namespace ks::learn
