/*
 * Covers the path from a user's verdict on an answer to its review: feedback is recorded, a review
 * item is filed from it, and the item is then tapped again, decided, reopened or withdrawn. An
 * item's status governs which of these steps are allowed, and refused steps report "not found".
 * The tests share two users and three answers to one question, so that they can tell apart whose
 * feedback it is and which answer it concerns.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/feedback.h"
#include "store/review.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class FeedbackReviewTest : public testing::StoreTest {
 protected:
  FeedbackReviewTest() {
    ann_ = AddUser("ann");
    bob_ = AddUser("bob");
    // The rows are inserted in dependency order, since each needs the id of the one before: the
    // question feeds the answers, and the answers also point to the source. LastInsertId must be
    // read right after its insert, before the next one replaces it.
    store().Write([&](Conn& conn) {
      const std::string now = store().Now();
      conn.Run(
          "INSERT INTO sources (name, plugin, created_at, updated_at) VALUES ('Sales', 'files', "
          "?, ?)",
          now, now);
      source_ = conn.LastInsertId();
      conn.Run("INSERT INTO questions (user_id, text, created_at) VALUES (?, 'sales', ?)", ann_.id,
               now);
      const int64_t question = conn.LastInsertId();
      for (int i = 0; i < 3; ++i) {
        conn.Run(
            "INSERT INTO answers (question_id, source_id, status, created_at) VALUES (?, ?, "
            "'ok', ?)",
            question, source_, now);
        answers_[i] = conn.LastInsertId();
      }
    });
  }

  // AddFeedback fills in the row's id, which File needs to link a review item to it.
  Feedback Give(int64_t answer, int64_t user, std::string verdict) {
    Feedback row{.answer_id = answer, .user_id = user, .verdict = std::move(verdict)};
    AddFeedback(store(), row);
    return row;
  }

  // The item names no user, because the store takes that from the feedback. The tapped and assumed
  // texts are fixed samples that the merging test builds on.
  ReviewItem File(const Feedback& feedback, std::string kind, std::string fix = "") {
    ReviewItem item{.feedback_id = feedback.id,
                    .answer_id = feedback.answer_id,
                    .source_id = source_,
                    .tapped = R"({"verdict":"down"})",
                    .assumed = R"({"question":"sales","asked_by":1})",
                    .fix = std::move(fix),
                    .kind = std::move(kind)};
    AddReviewItem(store(), item);
    return item;
  }

  User ann_, bob_;
  int64_t source_ = 0;
  int64_t answers_[3] = {};
};

TEST_F(FeedbackReviewTest, FeedbackRowsAndDefaults) {
  // No user is given, so the row reads back with user 0. The comment of 2500 characters is longer
  // than allowed and is cut to kMaxFeedbackComment rather than refused.
  Feedback row{.answer_id = answers_[0], .verdict = "down", .comment = std::string(2500, 'x')};
  AddFeedback(store(), row);
  Give(answers_[0], ann_.id, "up");
  Give(answers_[0], ann_.id, "still_wrong");

  const std::vector<Feedback> rows = FeedbackFor(store(), answers_[0]);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].comment.size(), kMaxFeedbackComment);
  EXPECT_EQ(rows[0].user_id, 0);
  EXPECT_EQ(rows[0].picked, "{}");
  EXPECT_EQ(rows[0].alternatives, "[]");
  EXPECT_EQ(rows[1].verdict, "up");
  EXPECT_EQ(rows[2].verdict, "still_wrong");
  EXPECT_EQ(ToJson(rows[0])["alternatives"], nlohmann::ordered_json::array());

  // Withdrawing is an action on earlier praise, not a verdict that can be stored, so adding it as
  // one throws.
  EXPECT_ANY_THROW(Give(answers_[0], ann_.id, "withdraw"));
}

TEST_F(FeedbackReviewTest, WithdrawPraiseKeepsVerdictsOfWrong) {
  Give(answers_[0], ann_.id, "up");
  Give(answers_[0], ann_.id, "looks_right");
  Give(answers_[0], ann_.id, "down");
  Give(answers_[0], bob_.id, "up");
  // Two of the four rows go: this user's "up" and "looks_right". Her "down" stays because it is
  // not praise, and the other user's "up" stays because it is not hers.
  EXPECT_EQ(WithdrawPraise(store(), answers_[0], ann_.id), 2);
  // Having nothing to withdraw gives 0 and is not an error.
  EXPECT_EQ(WithdrawPraise(store(), answers_[1], ann_.id), 0);
  const std::vector<Feedback> left = FeedbackFor(store(), answers_[0]);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].verdict, "down");
  EXPECT_EQ(left[1].user_id, bob_.id);
}

TEST_F(FeedbackReviewTest, ItemsTakeTheUserOfTheirFeedback) {
  // An empty kind is stored as "correction", and a new item starts out waiting.
  const ReviewItem correction = File(Give(answers_[0], ann_.id, "down"), "");
  EXPECT_EQ(correction.kind, "correction");
  EXPECT_EQ(correction.status, "waiting");
  EXPECT_EQ(QueryInt("SELECT user_id FROM review_items WHERE id = ?", correction.id), ann_.id);

  // This item comes from no feedback, so there is no user to copy and the column stays NULL.
  ReviewItem attention{.tapped = R"({"problem":"attention"})", .kind = "attention"};
  AddReviewItem(store(), attention);
  EXPECT_EQ(QueryText("SELECT user_id FROM review_items WHERE id = ?", attention.id), "<null>");
  // A limit of 0 means no limit. In the next call an empty status matches any, and the limit of 1
  // returns the newest item, which is the attention one.
  EXPECT_EQ(ReviewItems(store(), "waiting", 0).size(), 2u);
  EXPECT_EQ(ReviewItems(store(), "", 1)[0].id, attention.id);
}

TEST_F(FeedbackReviewTest, WaitingReviewForFixFindsOnlyTheOwnWaitingCorrection) {
  // The fix points to the second answer while the feedback is given on the first. The lookup goes
  // by the answer named inside the fix, not by the one that was tapped.
  const std::string fix =
      "{\"kind\":\"choices\",\"answer_id\":" + std::to_string(answers_[1]) + "}";
  const ReviewItem older = File(Give(answers_[0], ann_.id, "down"), "correction", fix);
  const ReviewItem newer = File(Give(answers_[0], ann_.id, "down"), "expert", fix);
  File(Give(answers_[0], bob_.id, "down"), "correction", fix);

  // All three items carry the same fix. The other user's is skipped although it was filed last,
  // and of the two that remain the newer wins, even with the kind "expert".
  auto found = WaitingReviewForFix(store(), answers_[1], ann_.id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, newer.id);
  EXPECT_FALSE(WaitingReviewForFix(store(), answers_[2], ann_.id));

  // Once the newer item is decided it no longer counts as waiting, so the same lookup falls back
  // to the older one.
  DecideReview(store(), newer.id, "approved", bob_.id, "", "", "");
  found = WaitingReviewForFix(store(), answers_[1], ann_.id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, older.id);
}

TEST_F(FeedbackReviewTest, RetapMergesAssumedAndKeepsExpert) {
  const Feedback first = Give(answers_[0], ann_.id, "down");
  const ReviewItem expert = File(first, "expert");
  const Feedback again = Give(answers_[0], ann_.id, "still_wrong");
  // The second tap moves the item to the new feedback. The assumed values are merged key by key:
  // "question" is kept and "asked_by" goes from 1 to 2. The kind "correction" does not lower an
  // item that is already with an expert.
  RetapReviewItem(store(), expert.id, again.id, "correction", R"({"verdict":"still_wrong"})", "",
                  R"({"asked_by":2})");
  const ReviewDetail detail = Review(store(), expert.id);
  EXPECT_EQ(detail.item.kind, "expert");
  EXPECT_EQ(detail.item.feedback_id, again.id);
  EXPECT_EQ(detail.item.fix, "{}");
  // Parsing both sides compares the contents, so spacing and key order do not matter.
  EXPECT_EQ(nlohmann::json::parse(detail.item.assumed),
            nlohmann::json::parse(R"({"question":"sales","asked_by":2})"));

  // A decided item can no longer be changed by a tap, so a late one cannot alter what was
  // approved.
  DecideReview(store(), expert.id, "approved", bob_.id, "", "", "");
  EXPECT_EQ(testing::ErrorOf(
                [&] { RetapReviewItem(store(), expert.id, again.id, "correction", "", "", ""); }),
            "not found");
}

TEST_F(FeedbackReviewTest, DecisionsAndTheirStatuses) {
  const ReviewItem item = File(Give(answers_[0], ann_.id, "down"), "", R"({"kind":"choices"})");
  // The note is cut to kMaxReviewNote. The empty fix leaves the stored one in place instead of
  // wiping it.
  DecideReview(store(), item.id, "dismissed", bob_.id, std::string(3000, 'n'), "", "");
  ReviewDetail detail = Review(store(), item.id);
  EXPECT_EQ(detail.item.status, "dismissed");
  EXPECT_EQ(detail.note.size(), kMaxReviewNote);
  EXPECT_EQ(detail.item.fix, R"({"kind":"choices"})");
  EXPECT_EQ(detail.decided_by, "bob");
  EXPECT_EQ(detail.user_name, "ann");
  EXPECT_EQ(detail.source_name, "Sales");
  // Only a waiting item can be decided, so repeating the same decision fails.
  EXPECT_EQ(testing::ErrorOf([&] { DecideReview(store(), item.id, "dismissed", 0, "", "", ""); }),
            "not found");

  // A dismissed item may be reopened, which clears its decision time and lets it be decided again.
  // An approved one may not, as the second attempt below shows.
  ReopenReview(store(), item.id);
  EXPECT_FALSE(Review(store(), item.id).decided_at);
  DecideReview(store(), item.id, "approved", 0, "", "", R"({"rule":1})");
  EXPECT_EQ(testing::ErrorOf([&] { ReopenReview(store(), item.id); }), "not found");
  EXPECT_EQ(WaitingCount(store()), 0);
}

TEST_F(FeedbackReviewTest, ListFiltersAndPages) {
  for (int i = 0; i < 4; ++i) File(Give(answers_[0], ann_.id, "down"), "");
  const ReviewItem decided = File(Give(answers_[0], ann_.id, "down"), "");
  DecideReview(store(), decided.id, "approved", 0, "", "", "");

  struct Case {
    ReviewFilter filter;
    size_t page;
    int64_t total;
  };
  // Four items are waiting and one is approved, which the "done" filter finds. The total counts
  // matches before paging: a limit of 2 returns 2 of 5, and an offset of 3 leaves 5 - 3 = 2.
  const Case cases[] = {
      {{}, 5, 5},
      {{.status = "waiting"}, 4, 4},
      {{.status = "done"}, 1, 1},
      {{.status = "", .limit = 2}, 2, 5},
      {{.status = "", .limit = 501, .offset = 3}, 2, 5},
      {{.source_id = source_ + 1}, 0, 0},
  };
  for (const Case& c : cases) {
    const ReviewPage page = ReviewList(store(), c.filter);
    EXPECT_EQ(page.items.size(), c.page) << c.filter.status << " " << c.filter.limit;
    EXPECT_EQ(page.total, c.total);
  }
  // The item filed last comes first.
  EXPECT_EQ(ReviewList(store(), {}).items[0].item.id, decided.id);
}

TEST_F(FeedbackReviewTest, OwnCorrectionsAreListedAndWithdrawn) {
  const ReviewItem mine = File(Give(answers_[0], ann_.id, "down"), "correction");
  File(Give(answers_[0], ann_.id, "down"), "expert");
  const ReviewItem decided = File(Give(answers_[0], ann_.id, "down"), "correction");
  DecideReview(store(), decided.id, "approved", 0, "", "", "");

  // Of the three items filed, one is listed: the expert item and the approved correction are left
  // out.
  const std::vector<MyCorrection> listed = MyCorrections(store(), ann_.id);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].question, "sales");
  EXPECT_EQ(listed[0].source_id, source_);
  EXPECT_EQ(PendingCorrections(store(), ann_.id, source_).size(), 2u);

  // The refusals are tried while the item is still waiting, so the first can only be due to the
  // wrong user. The second has the right user but an item that is already decided.
  EXPECT_EQ(testing::ErrorOf([&] { WithdrawCorrection(store(), mine.id, bob_.id); }), "not found");
  EXPECT_EQ(testing::ErrorOf([&] { WithdrawCorrection(store(), decided.id, ann_.id); }),
            "not found");
  WithdrawCorrection(store(), mine.id, ann_.id);
  EXPECT_TRUE(MyCorrections(store(), ann_.id).empty());
}

}  // namespace
}  // namespace ks::store
