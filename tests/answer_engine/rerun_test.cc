// Existing answers: rerunning with changed chips (counted, held to the asker's own answer and
// its source), and the reuse of a parent's kept rows with the masks it was given.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "answer/engine/feedback.h"
#include "app/masking.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

using testing::EngineTest;

// Gets a parent card by sending choices straight to the engine, then sends altered choices through
// Rerun under that card's answer id. What comes back tells the road taken: from_result_area marks
// rows cut from those the parent kept, and a refusal shows as an error id or detail. Reuse needs
// the same session key as the parent, so the parent is asked first, under "s1".
class RerunTest : public EngineTest {
 protected:
  // Amount by day, the largest n (or the smallest with asc).
  Choices TopOrders(int n, bool asc = false) const {
    Choices choices{.v = 1, .source_id = source_.id, .table = table_, .output = "ranking"};
    choices.measures.push_back({.column = "amount", .agg = "sum"});
    choices.groupings.push_back({.column = "order_date", .grain = "day"});
    // Only the cut differs between two calls; measure and grouping stay the same. TopOrders(3) is
    // therefore the head of TopOrders(5).
    choices.top = Top{.n = n, .asc = asc};
    return choices;
  }
  Card Build(const Choices& choices, const store::User& user) {
    Request request{.user = user, .session_key = "s1", .source_id = source_.id};
    request.choices = choices;
    return engine_->Ask(Context(), request);
  }
};

TEST_F(RerunTest, NarrowingATopNReusesTheParentsRowsAndWideningRunsTheQuery) {
  // Five asks follow in this test, and user_ is refused at the fourth in the limit test below.
  const store::User admin = AddUser("ada", "admin");
  const Card parent = Build(TopOrders(5), admin);
  ASSERT_EQ(parent.status, "ok");
  EXPECT_FALSE(parent.from_result_area);
  ASSERT_EQ(parent.rows.size(), 5u);

  // The last argument is who asked; left empty, the card still records "chip".
  const Card narrower = engine_->Rerun(Context(), admin, "s1", parent.answer_id, TopOrders(3), "");
  EXPECT_TRUE(narrower.from_result_area);
  EXPECT_EQ(narrower.asked_by, "chip");
  EXPECT_EQ(narrower.parent_answer_id, parent.answer_id);
  ASSERT_EQ(narrower.rows.size(), 3u);
  EXPECT_EQ(narrower.rows[0], parent.rows[0]);
  EXPECT_EQ(narrower.rows[2], parent.rows[2]);

  // Neither can be cut from the five largest: six needs a row the parent never kept, and the three
  // smallest may lie outside those kept.
  for (const Choices& choices : {TopOrders(6), TopOrders(3, /*asc=*/true)}) {
    const Card run = engine_->Rerun(Context(), admin, "s1", parent.answer_id, choices, "chip");
    EXPECT_FALSE(run.from_result_area);
    EXPECT_EQ(run.status, "ok");
  }
  // Another browser session has no kept rows to reuse.
  EXPECT_FALSE(
      engine_->Rerun(Context(), admin, "s2", parent.answer_id, TopOrders(2), "").from_result_area);
}

TEST_F(RerunTest, RerunsCountAgainstTheHourlyLimit) {
  const Card parent = Build(TopOrders(5), user_);
  engine_->Rerun(Context(), user_, "s1", parent.answer_id, TopOrders(4), "");
  engine_->Rerun(Context(), user_, "s1", parent.answer_id, TopOrders(3), "");
  // The parent and two reruns took three turns, so this fourth is refused, although narrowing a
  // ranking could be met from kept rows.
  const Error error =
      ErrorOf([&] { engine_->Rerun(Context(), user_, "s1", parent.answer_id, TopOrders(2), ""); });
  EXPECT_EQ(error.id(), "KS3-1007");
}

TEST_F(RerunTest, OnlyTheAskerMayRerunAndOnlyOnTheAnswersSource) {
  const Card parent = Build(TopOrders(5), user_);
  // The asker is checked as well as the id: power_ names an answer that exists and is told there
  // is none.
  EXPECT_EQ(ErrorOf([&] {
              engine_->Rerun(Context(), power_, "s1", parent.answer_id, TopOrders(3), "");
            }).detail(),
            "no such answer");
  EXPECT_EQ(ErrorOf([&] { engine_->Rerun(Context(), user_, "s1", 999999, TopOrders(3), ""); }).id(),
            "KS3-5004");
  EXPECT_EQ(ErrorOf([&] {
              engine_->Rerun(Context(), user_, "s1", parent.answer_id, std::nullopt, "");
            }).detail(),
            "choices are required");

  store::SourceSave form{.name = "Secret", .enabled = true};
  form.visibility.min_role = "admin";
  const store::Source secret =
      app_->sources().AddFile(Context(), "a,b\n1,2\n", "secret.csv", "", form, "admin").first;
  Choices elsewhere = TopOrders(3);
  elsewhere.source_id = secret.id;
  // user_ owns the parent, so only the source is at odds here. This is also user_'s fourth call,
  // yet the error is the source's and not the hourly limit's.
  EXPECT_EQ(ErrorOf([&] {
              engine_->Rerun(Context(), user_, "s1", parent.answer_id, elsewhere, "");
            }).id(),
            "KS3-5002");

  // The same holds for a refinement asked directly.
  Request other = {.user = power_, .session_key = "s1", .source_id = source_.id};
  other.choices = TopOrders(3);
  // Naming the parent by hand goes round Rerun, so Ask has to check the owner itself.
  other.parent_answer_id = parent.answer_id;
  other.asked_by = "chip";
  EXPECT_EQ(ErrorOf([&] { engine_->Ask(Context(), other); }).id(), "KS3-5004");

  // A source switched off since hides the answer from a person who is not an administrator.
  app_->store().Write([&](store::Conn& conn) {
    // Stays last, since the checks above use source_ while it is enabled.
    conn.Run("UPDATE sources SET enabled = 0 WHERE id = ?", source_.id);
  });
  EXPECT_EQ(ErrorOf([&] { Owned(app_->store(), user_, parent.answer_id); }).id(), "KS3-5004");
}

TEST_F(RerunTest, ReusedRowsKeepTheMasksTheirQueryWasGiven) {
  store::SourceSave form{.name = "Customers", .enabled = true};
  form.visibility.min_role = "user";
  const store::Source customers =
      app_->sources()
          .AddFile(Context(), "contact_email,spent\na@x.com,5\nb@x.com,7\nc@x.com,9\nd@x.com,1\n",
                   "customers.csv", "", form, "admin")
          .first;
  engine_->vocab().GuessRoles(Context(), customers.id, false);
  const std::string table =
      engine_->vocab().VocabFor(Context(), customers.id).vocab.Tables().at(0).ref;
  Choices top{.v = 1, .source_id = customers.id, .table = table, .output = "ranking"};
  top.measures.push_back({.column = "spent", .agg = "sum"});
  top.groupings.push_back({.column = "contact_email"});
  // Spent ranks 9, 7, 5, 1, so the parent keeps c, b and a; the cut to two below needs only c and
  // b.
  top.top = Top{.n = 3};
  Request request{.user = user_, .session_key = "s1", .source_id = customers.id};
  request.choices = top;
  const Card parent = engine_->Ask(Context(), request);
  ASSERT_EQ(parent.status, "ok");
  // Without a masked column in the parent, the comparison of flags below would hold while proving
  // nothing.
  ASSERT_TRUE(parent.columns.at(0).masked);

  top.top->n = 2;
  const Card reused = engine_->Rerun(Context(), user_, "s1", parent.answer_id, top, "");
  // A fresh query would be given its masks anew, so the test means something only if the rows were
  // reused.
  ASSERT_TRUE(reused.from_result_area);
  ASSERT_EQ(reused.columns.size(), parent.columns.size());
  for (size_t i = 0; i < parent.columns.size(); ++i) {
    EXPECT_EQ(reused.columns[i].masked, parent.columns[i].masked) << parent.columns[i].name;
  }
  // The flags alone could match while the cell still held the address, so the cell's text is
  // checked too.
  EXPECT_EQ(reused.rows.at(0).at(0), app::kMaskText);
}

}  // namespace
}  // namespace ks::answer
