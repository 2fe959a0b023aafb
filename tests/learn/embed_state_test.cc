/*
 * Tests the state kept around calls to an embedding model: a cache of vectors by text, and a
 * record of which model is failing and since when. A counting embedder stands in for the model, so
 * a cache hit shows as a call that did not happen. A fake clock moves the hold on a failing model
 * past its end, and the captured log shows that a run of failures is reported once.
 */
#include "learn/embed_state.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/errors.h"
#include "support/memory_log.h"

namespace ks::learn {
namespace {

// Gives each text a one-value vector of its length; fails while `failing` is set.
class CountingEmbedder : public llm::Embedder {
 public:
  std::vector<std::vector<float>> Embed(const Context&,
                                        const std::vector<std::string>& texts) const override {
    // Counted before the failure is thrown, so failed calls are included. The method is const,
    // which is why the counter is mutable.
    ++calls;
    if (failing) throw Unavailable("connection refused");
    std::vector<std::vector<float>> out;
    for (const std::string& text : texts) out.push_back({static_cast<float>(text.size())});
    return out;
  }
  std::string Model() const override { return model; }
  std::string Provider() const override { return "ollama"; }

  std::string model = "nomic-embed-text";
  mutable std::atomic<int> calls{0};
  bool failing = false;
};

class EmbedStateTest : public ::testing::Test {
 protected:
  std::optional<std::vector<Vector>> Embed(std::vector<std::string> texts) {
    return state_.Embed(Context(), embedder_, texts, absl::Seconds(20));
  }

  FakeClock clock_;
  ks::testing::MemoryLog log_;
  // Built from the log and the clock, so both have to be declared before it.
  EmbedState state_{log_.logger(), clock_};
  CountingEmbedder embedder_;
};

TEST_F(EmbedStateTest, CachedTextsAreNeverSentAgain) {
  ASSERT_TRUE(Embed({"a", "bb"}));
  auto again = Embed({"bb", "ccc"});
  ASSERT_TRUE(again);
  EXPECT_EQ(embedder_.calls, 2);
  // The prefix "search_query: " has 14 characters and "bb" has 2, so the embedder's length vector
  // holds 16.
  EXPECT_EQ((*again)[0], Vector{16});  // "search_query: bb" was what the model saw
  ASSERT_TRUE(Embed({"a", "ccc"}));
  // Both texts are in the cache by now, one from each earlier call, so the model is not asked.
  EXPECT_EQ(embedder_.calls, 2);
  EXPECT_TRUE(state_.Tried("ollama/nomic-embed-text"));
}

TEST_F(EmbedStateTest, AFullCacheIsEmptiedBeforeTheNextVectorsAreStored) {
  std::vector<std::string> many;
  // Runs to the limit inclusive, one text more than the cache is meant to hold. A single call can
  // go over the limit, because the emptying waits until the next vectors are to be stored.
  for (size_t i = 0; i <= kMaxCachedVectors; ++i) many.push_back("q" + std::to_string(i));
  ASSERT_TRUE(Embed(many));
  ASSERT_TRUE(Embed({"fresh"}));  // empties the 5001 entries, then keeps "fresh"
  const int calls = embedder_.calls;
  ASSERT_TRUE(Embed({"fresh"}));
  EXPECT_EQ(embedder_.calls, calls);
  // Was among the entries thrown out, so it costs one more call.
  ASSERT_TRUE(Embed({"q0"}));
  EXPECT_EQ(embedder_.calls, calls + 1);
}

TEST_F(EmbedStateTest, DownStateMovesAsFailuresAndSuccessesCome) {
  embedder_.failing = true;
  EXPECT_FALSE(Embed({"a"}));
  const std::string key = "ollama/nomic-embed-text";
  EXPECT_TRUE(state_.HeldBack(key));
  const absl::Time since = clock_.Now();
  clock_.Advance(absl::Minutes(6));
  EXPECT_FALSE(state_.HeldBack(key));
  EXPECT_FALSE(Embed({"a"}));  // same run: the hold is renewed, nothing logged
  EXPECT_TRUE(state_.HeldBack(key));
  // The start of the run stays at the first failure, though the second came six minutes later.
  EXPECT_EQ(state_.Down().since, since);

  embedder_.model = "other";  // another model failing starts a new run
  EXPECT_FALSE(Embed({"a"}));
  EXPECT_EQ(state_.Down().key, "ollama/other");
  EXPECT_EQ(state_.Down().since, clock_.Now());

  embedder_.model = "nomic-embed-text";
  embedder_.failing = false;
  clock_.Advance(absl::Seconds(30));
  EXPECT_TRUE(Embed({"a"}));  // another key succeeding leaves the run alone
  EXPECT_EQ(state_.Down().key, "ollama/other");
  const std::string text = log_.text();
  size_t warnings = 0;
  for (size_t at = text.find("is not answering"); at != std::string::npos;
       at = text.find("is not answering", at + 1)) {
    ++warnings;
  }
  // One warning for each run of failures: the first model's and the other model's. The repeated
  // failure after six minutes adds none.
  EXPECT_EQ(warnings, 2u) << text;
  // The model that succeeded is not the one recorded as down, so no recovery is announced.
  EXPECT_EQ(text.find("answering again"), std::string::npos);
}

}  // namespace
}  // namespace ks::learn
