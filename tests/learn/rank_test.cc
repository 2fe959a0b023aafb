/*
 * Checks the small building blocks of ranking without a store or a model: number formatting,
 * cosine and BM25 similarity, model name handling and duration text. Several cases pin exact text
 * or exact doubles, because a small shift could change ties and thresholds.
 */
#include "learn/rank.h"

#include <gtest/gtest.h>

#include "learn/embed_state.h"
#include "learn/models.h"

namespace ks::learn {
namespace {

TEST(Ftoa, ThreeDecimalsShortestForm) {
  struct Case {
    double x;
    const char* text;
  };
  // Digits past the third are rounded and trailing zeros dropped, so 0.91249 gives 0.912. A tiny
  // negative gives "0" without a minus sign.
  const Case cases[] = {{0.85, "0.85"},    {1, "1"},      {0, "0"},       {0.91249, "0.912"},
                        {0.6245, "0.625"}, {0.0004, "0"}, {12.5, "12.5"}, {-0.0004, "0"}};
  for (const Case& c : cases) EXPECT_EQ(Ftoa(c.x), c.text) << c.x;
}

TEST(Cosine, ZeroForWhatCannotBeCompared) {
  struct Case {
    std::vector<float> a, b;
    double cosine;
  };
  // Empty vectors, vectors of different length and a zero vector give 0, which avoids reading past
  // the end and dividing by zero. Length does not count: for (3, 4) and (6, 8) it is 50 / (5 * 10)
  // = 1.
  const Case cases[] = {{{1, 0}, {1, 0}, 1}, {{1, 0}, {0, 1}, 0},    {{1, 0}, {-1, 0}, -1},
                        {{}, {}, 0},         {{1, 0}, {1, 0, 0}, 0}, {{0, 0}, {1, 0}, 0},
                        {{3, 4}, {6, 8}, 1}};
  for (const Case& c : cases) EXPECT_NEAR(Cosine(c.a, c.b), c.cosine, 1e-9);
}

TEST(Bm25, SimilarityIsSymmetricAndBounded) {
  // c:amount is in two of the three documents and c:region in one, which makes c:region the rarer
  // token in the last check.
  const Bm25 index({{"c:amount", "c:region"}, {"c:amount", "p:all"}, {"order", "late"}});
  EXPECT_NEAR(index.Similarity({"c:amount", "c:region"}, index.document(0)), 1, 1e-9);
  // The query holds both tokens of document 0 plus one the document lacks, and that extra token
  // pulls the score below 1.
  const double partial = index.Similarity({"c:amount", "c:region", "top"}, index.document(0));
  EXPECT_GT(partial, 0);
  EXPECT_LT(partial, 1);
  EXPECT_EQ(index.Similarity({"unknown"}, index.document(0)), 0);
  EXPECT_EQ(index.Similarity({}, index.document(0)), 0);
  // A rarer shared token weighs more than a common one.
  EXPECT_GT(index.Similarity({"c:region"}, index.document(0)),
            index.Similarity({"c:amount"}, index.document(0)));
}

TEST(Bm25, KeptDocumentsScoreAsComparedTokensAndOnlySharersAreListed) {
  // Repeated tokens and an empty document are there because token counts and zero length are where
  // the two ways of scoring could drift apart.
  const Bm25 index(
      {{"c:amount", "c:region", "c:amount"}, {"c:amount", "p:all"}, {"order", "late", "late"}, {}});
  struct Case {
    Tokens query;
    std::vector<size_t> sharing;
  };
  // Sharing lists documents in index order and once each, however many tokens they share or the
  // query repeats. Unknown tokens and an empty query list nothing.
  const Case cases[] = {{{"c:amount", "c:region"}, {0, 1}},
                        {{"late", "late", "order", "x"}, {2}},
                        {{"p:all", "c:amount", "p:all"}, {0, 1}},
                        {{"unknown"}, {}},
                        {{}, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(index.Sharing(c.query), c.sharing) << c.query.size();
    const Bm25::Prepared prepared = index.Prepare(c.query);
    for (size_t i = 0; i < index.size(); ++i) {
      // Bit for bit: a ranking's ties and thresholds must not move.
      EXPECT_EQ(index.Similarity(prepared, i), index.Similarity(c.query, index.document(i))) << i;
    }
  }
}

TEST(Models, BareNamesKeysAndCalibration) {
  struct Case {
    const char* name;
    const char* bare;
  };
  // Spaces around the name, the models/ prefix and the :latest ending are removed, so different
  // spellings of one model compare as equal.
  const Case cases[] = {{" models/gemini-embedding-001 ", "gemini-embedding-001"},
                        {"nomic-embed-text:latest", "nomic-embed-text"},
                        {"abc:latest", "abc:latest"},  // too short once bare
                        {"models/", ""},
                        {"mistral-embed", "mistral-embed"}};
  for (const Case& c : cases) EXPECT_EQ(BareModel(c.name), c.bare) << c.name;
  // The prefix is found from the bare name, so the tag does not matter; a model without one gets
  // an empty string.
  EXPECT_EQ(EmbedPrefixFor("nomic-embed-text:latest"), "search_query: ");
  EXPECT_EQ(EmbedPrefixFor("mxbai-embed-large"), "");
  ASSERT_TRUE(Calibrated("models/gemini-embedding-001"));
  EXPECT_EQ(Calibrated("gemini-embedding-001")->match, 0.87);
  EXPECT_EQ(Calibrated("gemini-embedding-001")->example, 0.82);
  // A model without calibration gives an empty result, so callers must check before reading its
  // thresholds.
  EXPECT_FALSE(Calibrated("text-embedding-3-small"));
}

TEST(RoundedDuration, LargestUnitDown) {
  // Parts of a second are dropped, so 45.4 seconds gives 45s, and 330 seconds is 5 * 60 + 30. Once
  // hours appear, minutes and seconds are written even when they are zero.
  EXPECT_EQ(RoundedDuration(absl::Milliseconds(45400)), "45s");
  EXPECT_EQ(RoundedDuration(absl::Seconds(330)), "5m30s");
  EXPECT_EQ(RoundedDuration(absl::Hours(2)), "2h0m0s");
  EXPECT_EQ(RoundedDuration(absl::ZeroDuration()), "0s");
}

}  // namespace
}  // namespace ks::learn
