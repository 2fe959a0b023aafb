/*
 * Checks stored answers that a user has verified: reading them back, cutting long text, embeddings
 * kept as bytes, retiring and restoring, the version string that tells when the set changed, and
 * review items. The fixture makes one user and two sources before each test, and the rows refer to
 * them. Tests write through the store's functions and read back through them or with plain SQL;
 * one also writes raw bytes to reach stored forms that a list of floats cannot produce.
 */
#include "store/verified.h"

#include <gtest/gtest.h>

#include <string>

#include "store/review.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

using testing::ErrorOf;

class VerifiedTest : public testing::StoreTest {
 protected:
  // The base constructor has already opened the store, so it can be used here.
  VerifiedTest() {
    ann_ = AddUser("ann");
    store().Write([&](Conn& conn) {
      const std::string now = store().Now();
      // The loop variable refers into sources_, so its address gives the index for the names s0
      // and s1, and the new row's id is stored in its place.
      for (int64_t& source : sources_) {
        conn.Run(
            "INSERT INTO sources (name, plugin, created_at, updated_at) VALUES (?, 'files', ?, "
            "?)",
            "s" + std::to_string(&source - sources_), now, now);
        source = conn.LastInsertId();
      }
    });
  }

  // The normalized question stays the same whatever question is passed. AddVerified fills in the
  // id, status and time on the object it is given, so the returned copy carries them.
  VerifiedAnswer Add(int64_t source, std::string question = "sales by region") {
    VerifiedAnswer answer{.source_id = source,
                          .question = std::move(question),
                          .question_norm = "sales by region",
                          .sql = "SELECT 1",
                          .verified_by = ann_.id};
    AddVerified(store(), answer);
    return answer;
  }

  // Writes the embedding column directly, bypassing SetVerifiedEmbedding. Binding as a blob keeps
  // zero bytes as data.
  void SetBlob(int64_t id, std::string bytes) {
    store().Write([&](Conn& conn) {
      Stmt stmt = conn.Prepare("UPDATE verified_answers SET embedding = ? WHERE id = ?");
      stmt.BindBlob(1, bytes);
      stmt.Bind(2, id);
      stmt.Run();
    });
  }

  User ann_;
  int64_t sources_[2] = {};
};

TEST_F(VerifiedTest, AddedAnswerReadsBackWithDefaultsAndVerifier) {
  VerifiedAnswer added = Add(sources_[0]);
  EXPECT_GT(added.id, 0);
  EXPECT_EQ(added.status, "active");
  EXPECT_EQ(added.verified_at, clock_.Now());

  const VerifiedAnswer read = Verified(store(), added.id);
  EXPECT_EQ(read.question, "sales by region");
  // Add leaves these three unset. They read back as empty JSON of the fitting shape, object or
  // list, and not as empty text.
  EXPECT_EQ(read.choices, "{}");
  EXPECT_EQ(read.expected, "{}");
  EXPECT_EQ(read.params, "[]");
  EXPECT_TRUE(read.embedding.empty());
  EXPECT_EQ(read.verified_by, ann_.id);
  EXPECT_EQ(read.verified_by_name, "ann");
  EXPECT_EQ(read.checked_at, clock_.Now());
  // An answer that was never used reads as the Unix epoch.
  EXPECT_EQ(read.last_used_at, absl::UnixEpoch());
  EXPECT_EQ(read.from_review_id, 0);
  // A link that was not given is stored as NULL, not as 0.
  EXPECT_EQ(QueryText("SELECT COALESCE(answer_id, 'null') FROM verified_answers"), "null");
  EXPECT_EQ(ErrorOf([&] { Verified(store(), 999); }), "not found");
}

TEST_F(VerifiedTest, LongQuestionIsCutOnACharacterBoundaryInTheRowOnly) {
  // 3999 ASCII bytes then a two-byte letter: a byte cut at 4000 would split the letter.
  const std::string question = std::string(3999, 'q') + "é" + std::string(1000, 'x');
  const VerifiedAnswer added = Add(sources_[0], question);
  EXPECT_EQ(added.question, question);
  EXPECT_EQ(Verified(store(), added.id).question, std::string(3999, 'q'));

  // The euro sign takes three bytes, here 1000 to 1002, so a cut at 1000 would split it. The whole
  // character goes and 999 bytes remain.
  SetVerifiedCheck(store(), added.id, std::string(999, 'a') + "€" + std::string(500, 'b'));
  EXPECT_EQ(Verified(store(), added.id).attention, std::string(999, 'a'));
}

TEST_F(VerifiedTest, EmbeddingRoundTripsAsLittleEndianFloats) {
  VerifiedAnswer answer = Add(sources_[0]);
  SetVerifiedEmbedding(store(), answer.id, {1.0f, -0.5f}, "ollama/nomic");
  // In IEEE 754, 1.0f is 3F800000 and -0.5f is BF000000; with the lowest byte first they become
  // 0000803F and 000000BF.
  EXPECT_EQ(QueryText("SELECT hex(embedding) FROM verified_answers"), "0000803F000000BF");
  const VerifiedAnswer read = Verified(store(), answer.id);
  EXPECT_EQ(read.embedding, (std::vector<float>{1.0f, -0.5f}));
  EXPECT_EQ(read.embedding_model, "ollama/nomic");
  SetVerifiedEmbedding(store(), 999, {1.0f}, "x");  // unknown id: no error
}

TEST_F(VerifiedTest, StoredEmbeddingLengthsDecode) {
  struct Case {
    std::string bytes;
    size_t floats;
    bool cut;
  };
  // Four bytes make one float, and a remainder is dropped but reported: 7 bytes give one float
  // with embedding_cut set, 3 give none with it set, and 8 give two with nothing left over.
  const Case cases[] = {{"", 0, false},
                        {"\x01\x02\x03", 0, true},
                        {std::string(7, '\0'), 1, true},
                        {std::string(8, '\0'), 2, false}};
  const int64_t id = Add(sources_[0]).id;
  for (const Case& c : cases) {
    SetBlob(id, c.bytes);
    const VerifiedAnswer read = Verified(store(), id);
    EXPECT_EQ(read.embedding.size(), c.floats) << c.bytes.size() << " bytes";
    EXPECT_EQ(read.embedding_cut, c.cut) << c.bytes.size() << " bytes";
  }
}

TEST_F(VerifiedTest, RetireAndRestoreActOnlyFromTheirStartingState) {
  const int64_t id = Add(sources_[0]).id;
  // An active answer cannot be restored, nor a retired one retired again. Both report "not found",
  // the same as for an unknown id.
  EXPECT_EQ(ErrorOf([&] { RestoreVerified(store(), id); }), "not found");
  RetireVerified(store(), id, ann_.id);
  EXPECT_EQ(Verified(store(), id).status, "retired");
  EXPECT_EQ(QueryInt("SELECT retired_by FROM verified_answers"), ann_.id);
  EXPECT_EQ(ErrorOf([&] { RetireVerified(store(), id, 0); }), "not found");
  RestoreVerified(store(), id);
  EXPECT_EQ(Verified(store(), id).status, "active");
  // Restoring clears the retirement time as well as the status.
  EXPECT_EQ(QueryText("SELECT COALESCE(retired_at, 'null') FROM verified_answers"), "null");
}

TEST_F(VerifiedTest, VerifiedForFiltersBySourceAndStatus) {
  const int64_t a = Add(sources_[0]).id;
  const int64_t b = Add(sources_[1]).id;
  const int64_t c = Add(sources_[0]).id;
  RetireVerified(store(), c, 0);
  auto ids = [&](int64_t source, bool active) {
    std::vector<int64_t> out;
    for (const VerifiedAnswer& v : VerifiedFor(store(), source, active)) out.push_back(v.id);
    return out;
  };
  // Source 0 stands for all sources, and a false flag lets retired answers in beside the active
  // ones. The answers come in the order they were added.
  EXPECT_EQ(ids(0, false), (std::vector<int64_t>{a, b, c}));
  EXPECT_EQ(ids(sources_[0], true), (std::vector<int64_t>{a}));
  EXPECT_EQ(ids(sources_[0], false), (std::vector<int64_t>{a, c}));
}

TEST_F(VerifiedTest, UseCountsAndVersionChangesOnlyWithMembership) {
  // The version has four parts divided by bars. With one answer they are 1, its id, an empty part
  // and 1; retiring that answer turns the last part into 0.
  EXPECT_EQ(VerifiedVersion(store()), "0|0||0");
  const int64_t id = Add(sources_[0]).id;
  const std::string added = VerifiedVersion(store());
  EXPECT_EQ(added, "1|" + std::to_string(id) + "||1");
  // None of these four calls changes which answers exist or are active, so the version has to stay
  // as it was, even though the row itself is updated.
  VerifiedUsed(store(), id);
  VerifiedUsed(store(), id);
  SetVerifiedCheck(store(), id, "");
  SetVerifiedEmbedding(store(), id, {1}, "m");
  EXPECT_EQ(VerifiedVersion(store()), added);
  const VerifiedAnswer used = Verified(store(), id);
  EXPECT_EQ(used.usage_count, 2);
  EXPECT_EQ(used.last_used_at, clock_.Now());
  RetireVerified(store(), id, 0);
  EXPECT_NE(VerifiedVersion(store()), added);
  EXPECT_TRUE(VerifiedVersion(store()).ends_with("|0"));
}

TEST_F(VerifiedTest, LastVerifiedInConversationTakesTheNewestGoodAnswer) {
  const int64_t verified = Add(sources_[0]).id;
  int64_t conversation = 0;
  store().Write([&](Conn& conn) {
    const std::string now = store().Now();
    conn.Run("INSERT INTO conversations (user_id, created_at, updated_at) VALUES (?, ?, ?)",
             ann_.id, now, now);
    conversation = conn.LastInsertId();
    auto ask = [&](const char* text, const char* status, std::optional<int64_t> from) {
      conn.Run(
          "INSERT INTO questions (user_id, conversation_id, text, created_at) VALUES (?, ?, ?, "
          "?)",
          ann_.id, conversation, text, now);
      // LastInsertId is evaluated as an argument, before this insert runs, so it still names the
      // question added just above.
      conn.Run(
          "INSERT INTO answers (question_id, source_id, status, verified_answer_id, created_at) "
          "VALUES (?, ?, ?, ?, ?)",
          conn.LastInsertId(), sources_[0], status, from, now);
    };
    // Three turns, oldest first and all with the same time, so the times cannot tell which is
    // newest. The failed one is passed over although it is last. The second wins although it used
    // no verified answer, hence the id 0 beside its question text.
    ask("sales by region", "ok", verified);
    ask("and by month", "ok", std::nullopt);
    ask("broken", "failed", verified);
  });
  const LastVerified last = LastVerifiedInConversation(store(), conversation);
  EXPECT_EQ(last.verified_id, 0);
  EXPECT_EQ(last.question, "and by month");
  // An unknown conversation gives an empty result and no error.
  EXPECT_EQ(LastVerifiedInConversation(store(), 999).question, "");
}

TEST_F(VerifiedTest, ExpertAnswerAndOpenAttentionOnReviewItems) {
  auto file = [&](const char* kind, const char* assumed) {
    ReviewItem item{.source_id = sources_[0], .assumed = assumed, .kind = kind};
    AddReviewItem(store(), item);
    return item.id;
  };
  const int64_t correction = file("correction", R"({"question":"q"})");
  const int64_t attention = file("attention", R"({"what":"verified","id":4})");
  // The two items show two outcomes: a correction given SQL becomes kind "expert", while empty
  // text on an attention item is stored as {} and leaves its kind alone.
  SetReviewExpert(store(), correction, R"({"sql":"SELECT 2"})");
  SetReviewExpert(store(), attention, "");
  EXPECT_EQ(QueryText("SELECT kind || expert FROM review_items WHERE id = ?", correction),
            R"(expert{"sql":"SELECT 2"})");
  EXPECT_EQ(QueryText("SELECT kind || expert FROM review_items WHERE id = ?", attention),
            "attention{}");
  EXPECT_EQ(ErrorOf([&] { SetReviewExpert(store(), 999, "{}"); }), "not found");

  const int64_t newer = file("attention", R"({"what":"verified","id":4})");
  file("attention", R"({"what":"view","id":4})");
  // The newer item for the same target is returned. The "view" item shares the number 4 but not
  // the kind of thing, so it does not count, and no match gives 0.
  EXPECT_EQ(OpenAttention(store(), "verified", 4), newer);
  EXPECT_EQ(OpenAttention(store(), "verified", 5), 0);
  EXPECT_NE(attention, newer);
}

}  // namespace
}  // namespace ks::store
