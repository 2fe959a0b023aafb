/*
 * Checks how fixes drawn from an expert's query are tried, checked and published, over the
 * fixture's small orders table. Apart from the view checks, a test stores a waiting review item
 * with SumItem, runs an expert query on it with Run, then tries a fix with ExpertTry or publishes
 * one with Publish. The order matters: ExpertTry refuses an item that has no run yet, and the
 * published fixes are mostly ones that a run or a try handed back. What publishing leaves behind
 * is then read from the store: saved views, measures, verified answers and the item itself.
 */
#include "learn/expert_fixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "learn/drafts.h"
#include "learn/publish.h"
#include "learn/replay.h"
#include "store/rules_measures.h"
#include "store/saved_views.h"
#include "store/verified.h"
#include "support/error_text.h"

namespace ks::learn {
namespace {

using ks::testing::CodeOf;

// Adds to the shared fixture the item these tests start from, a run under a fixed key, and a view
// fix whose parts agree with each other.
class ExpertFixesTest : public testing::PublishTest {
 protected:
  // A waiting item whose answer summed the amount of every order.
  int64_t SumItem() {
    // The extra braces around the measure make "measures" an array holding one object; with one
    // pair fewer it would be read as a plain object.
    const nlohmann::json assumed = {{"question", "total amount"},
                                    {"sql", "SELECT SUM(amount) AS total FROM " + table_},
                                    {"choices",
                                     {{"v", 1},
                                      {"source_id", source_.id},
                                      {"table", table_},
                                      {"measures", {{{"column", "amount"}, {"agg", "sum"}}}}}}};
    store::ReviewItem item{.source_id = source_.id, .assumed = assumed.dump()};
    store::AddReviewItem(app_->store(), item);
    // The id is known only once the item is stored, so it is read from the item after
    // AddReviewItem.
    return item.id;
  }

  answer::OpenedSource Opened() { return app::SourceFor(*app_, Context(), &admin_, source_.id); }

  // The tests pass the same key "s1" to ExpertTry, so a run and the tries after it share one key.
  ExpertRunResult Run(int64_t id, const std::string& sql) {
    return ExpertRun(*learner_, Context(), admin_, "s1", id, sql);
  }

  // Keeps the order of the proposals, so comparing with a list checks both which kinds were made
  // and the order they come in.
  static std::vector<std::string> Kinds(const nlohmann::ordered_json& proposals) {
    std::vector<std::string> kinds;
    for (const auto& proposal : proposals) kinds.push_back(proposal["kind"]);
    return kinds;
  }

  // A view over the orders table with a measure on it, its choices naming the draft measure.
  Fix ViewFix(const std::string& name) {
    const ViewDraft view{
        .name = name,
        .sql = "SELECT region, status, amount FROM " + table_ + " WHERE status <> 'cancelled'"};
    // Ref() derives the table name from the view's name: "Shipped orders" gives
    // view_shipped_orders. The measure and the choices both take it from there, so the three parts
    // name the same table whatever name the caller passes.
    const MeasureDraft measure{
        .name = "Shipped value", .expression = "SUM(amount)", .table = view.Ref()};
    answer::Choices choices{.v = 1, .source_id = source_.id, .table = view.Ref()};
    // The measure has no stored id before it is published. The draft id holds its place, and
    // Publish has to replace it with the new id wherever the choices are kept.
    choices.measures = {{.name = "Shipped value", .measure_id = kDraftMeasureId}};
    choices.output = "number";
    // also_verified asks Publish for a verified answer besides the view and the measure.
    return Fix{.kind = "view",
               .question = "shipped value",
               .choices = choices,
               .measure = nlohmann::json(ToJson(measure)),
               .view = nlohmann::json(ToJson(view)),
               .also_verified = true};
  }
};

TEST_F(ExpertFixesTest, ProposalsAreTriedAndThoseThatFixOtherQuestionsToo) {
  const int64_t id = SumItem();
  // The six orders come to 890, of which 120 is cancelled, so the expert's query gives 770 where
  // the answer had 890.
  const ExpertRunResult run =
      Run(id, "SELECT SUM(amount) AS total FROM " + table_ + " WHERE status != 'cancelled'");
  EXPECT_FALSE(run.same);
  const nlohmann::ordered_json& proposals = run.proposals;
  // ASSERT rather than EXPECT, as the lines below index the first three proposals.
  ASSERT_EQ(Kinds(proposals), (std::vector<std::string>{"rule", "reading", "verified"}));
  // Proposals come back already tried: each has its own effect, one row with one cell, and says
  // whether that equals the expert's result.
  for (const auto& proposal : proposals) {
    EXPECT_TRUE(proposal["same"].get<bool>()) << proposal.dump();
    EXPECT_FALSE(proposal.contains("error")) << proposal.dump();
    EXPECT_EQ(proposal["effect"]["rows"], nlohmann::ordered_json::parse("[[770]]"))
        << proposal.dump();
  }
  EXPECT_EQ(proposals[0]["fix"]["kind"], "rule");
  EXPECT_EQ(proposals[0]["fix"]["also_verified"], true);
  // A proposal's kind and the kind of its fix can differ: a reading is published as a verified
  // answer.
  EXPECT_EQ(proposals[1]["fix"]["kind"], "verified");
  EXPECT_EQ(proposals[2]["fix"]["sql"], run.state.sql);

  // Fixes whose rows differ from the expert's keep the proposer's order after the others.
  const ExpertRunResult north = Run(id, "SELECT SUM(amount) AS total FROM " + table_ +
                                            " WHERE region = 'North' AND status != 'cancelled'");
  EXPECT_EQ(Kinds(north.proposals), (std::vector<std::string>{"rule", "reading", "verified"}));
  // The rule is still listed first though its rows differ from the expert's, while the reading in
  // second place gives the same rows.
  EXPECT_FALSE(north.proposals[0]["same"].get<bool>());
  EXPECT_TRUE(north.proposals[1]["same"].get<bool>());
}

TEST_F(ExpertFixesTest, AQueryTheProposerCannotReadIsOfferedAsItStands) {
  const int64_t id = SumItem();
  // The subquery is what the proposer cannot read. The two bounds take in the whole of December
  // 2025: its first day is included and 1 January is not.
  const std::string sql = "SELECT SUM(amount) AS total FROM (SELECT * FROM " + table_ +
                          ") x WHERE order_date >= '2025-12-01' AND order_date < '2026-01-01'";
  const ExpertRunResult run = Run(id, sql);
  ASSERT_EQ(Kinds(run.proposals), (std::vector<std::string>{"verified"}));
  const auto& only = run.proposals[0];
  EXPECT_EQ(only["fix"]["sql"], sql);
  ASSERT_TRUE(only["fix"].contains("params"));
  // The date bounds are found as a parameter of kind period even though no rule or reading could
  // be drawn from the query.
  EXPECT_EQ(only["fix"]["params"][0]["kind"], "period");
  // The offered query is the expert's own, so its effect is the result the run already gave.
  EXPECT_EQ(only["effect"], ToJson(run.dba));
  EXPECT_TRUE(only["same"].get<bool>());

  // Published, the query is kept as its template with the ticked parts.
  const Published done =
      Publish(*learner_, Context(), admin_, id, FixFromJson(only["fix"]), "", true);
  const store::VerifiedAnswer verified = store::Verified(app_->store(), done.verified_id);
  // The stored text holds a placeholder for the start of the period where the expert wrote a date.
  EXPECT_NE(verified.sql.find("{{p1.start}}"), std::string::npos) << verified.sql;
  EXPECT_EQ(nlohmann::json::parse(verified.params)[0]["kind"], "period");
  EXPECT_TRUE(verified.expert);
}

TEST_F(ExpertFixesTest, TryingAFixNeedsARunAndShowsWhyAFixCannotWork) {
  const int64_t id = SumItem();
  // These choices name a table but no measure, and the fix has no measure draft either; later
  // steps build on a copy of it.
  const Fix measure_only{.kind = "measure", .choices = answer::Choices{.v = 1, .table = table_}};
  EXPECT_EQ(CodeOf([&] { ExpertTry(*learner_, Context(), admin_, "s1", id, measure_only); }),
            "KS3-5002 run the query first");
  // This gives the same 890 as the answer, so a fix that sums every amount counts as the same.
  Run(id, "SELECT SUM(amount) AS total FROM " + table_);

  // A measure fix without its measure simply runs its choices.
  Fix choices_only = measure_only;
  choices_only.choices->measures = {{.column = "amount", .agg = "sum"}};
  const ProposalView ran = ExpertTry(*learner_, Context(), admin_, "s1", id, choices_only);
  EXPECT_TRUE(ran.error.empty()) << ran.error;
  EXPECT_TRUE(ran.same);
  // The fix was sent without a question, so the try fills in the one from the review item.
  EXPECT_EQ(ran.fix.question, "total amount");
  // The replay adds a fix's drafts to its vocabulary, and this one has none.
  EXPECT_EQ(CodeOf([&] { RunReplay(*learner_, Context(), source_.id, "q", choices_only); }),
            "KS3-5002 a measure fix needs its measure, a view fix its view");

  const MeasureDraft missing{
      .name = "Odd", .expression = "NO_SUCH_FUNCTION(amount)", .table = table_};
  // A measure draft without choices is still tried: its expression is run on its table first, and
  // the failure comes back in the view's error instead of being thrown.
  Fix bad_measure{.kind = "measure", .measure = nlohmann::json(ToJson(missing))};
  const ProposalView refused = ExpertTry(*learner_, Context(), admin_, "s1", id, bad_measure);
  // The files source calls a function it lacks a query it cannot read.
  EXPECT_TRUE(
      refused.error.starts_with("the measure's expression does not run here (KS3-2001): "
                                "The query could not be read"))
      << refused.error;
  EXPECT_FALSE(refused.effect.has_value());

  // With neither choices nor drafts there is nothing to run, so the try explains that instead of
  // showing an effect.
  const ProposalView no_choices =
      ExpertTry(*learner_, Context(), admin_, "s1", id, Fix{.kind = "rule"});
  EXPECT_EQ(no_choices.error, "this fix does not read the question by itself");
}

TEST_F(ExpertFixesTest, ViewChecksNameColumnsAndSampleTextColumns) {
  // Errors are matched by their beginning, so a case may give the whole message or, like the last
  // one, only the code. The names id and ID clash because column names are compared without regard
  // to case.
  const struct {
    std::string sql;
    std::string error;
  } refused[] = {
      {"SELECT order_id AS id, order_id AS ID FROM " + table_,
       "KS3-3015 every column of a view needs its own name: give \u201cID\u201d another with AS"},
      {"SELECT COUNT(*) FROM " + table_,
       "KS3-3015 every column of a view needs its own name: give \u201ccount_star()\u201d "
       "another with AS"},
      {"SELECT nothing FROM " + table_, "KS3-3015"},
  };
  for (const auto& c : refused) {
    // CheckView fills in the draft it is given, so each case starts from a fresh one.
    ViewDraft draft{.name = "Orders view", .sql = c.sql};
    const std::string got =
        CodeOf([&] { CheckView(*learner_, Context(), admin_, Opened(), draft); });
    EXPECT_TRUE(got.starts_with(c.error)) << c.sql << " gave " << got;
  }

  // A coded tag and 12 more text columns: the 13th one that is not personal is never sampled. Of
  // the tags, 50 distinct values are all kept and 60 give none.
  const std::string tag =
      "CAST((CAST(a.order_id AS INTEGER) - 1) * 36 + (CAST(b.order_id AS INTEGER) - 1) * 6 + "
      "CAST(c.order_id AS INTEGER) - 1 AS VARCHAR)";
  // A personal column is never sampled and does not count among the twelve.
  std::string sql = "SELECT " + tag + " AS tag, a.region AS email, ";
  // The tag and c1 to c11 make twelve sampled text columns, and c12 is the thirteenth. Were email
  // counted, c11 would already be the thirteenth and get no samples.
  for (int column = 1; column <= 12; ++column) {
    sql += "a.region AS c" + std::to_string(column) + ", ";
  }
  // The three copies are joined without a condition, giving 6 x 6 x 6 = 216 rows. The tag uses the
  // order ids as digits in base 6, so it runs from 0 to 215 without repeats: orders 2, 3 and 3
  // give 36 + 12 + 2 = 50, the first tag a bound of 50 leaves out.
  sql += "a.amount FROM " + table_ + " a, " + table_ + " b, " + table_ + " c";
  // The bound is also the number of distinct tags left. The tag is text, so it is cast back before
  // comparing: as text, 9 would not be below 50.
  const auto sampled = [&](int below) {
    ViewDraft draft{.name = "Tags",
                    .sql = "SELECT * FROM (" + sql + ") t WHERE CAST(tag AS INTEGER) < " +
                           std::to_string(below)};
    CheckView(*learner_, Context(), admin_, Opened(), draft);
    return draft;
  };
  const ViewDraft fifty = sampled(50);
  // The tag, email, c1 to c12 and amount: 1 + 1 + 12 + 1 = 15. Columns without samples are still
  // listed.
  EXPECT_EQ(fifty.columns.size(), 15u);
  EXPECT_FALSE(fifty.samples.contains("email"));
  ASSERT_TRUE(fifty.samples.contains("tag"));
  EXPECT_EQ(fifty.samples.at("tag").size(), 50u);
  ASSERT_TRUE(fifty.samples.contains("c11"));
  // Tags 0 to 35 come from the first order and 36 to 49 from the second, so 50 rows hold only two
  // regions.
  EXPECT_EQ(fifty.samples.at("c11").size(), 2u);  // the first two orders: North, South
  EXPECT_FALSE(fifty.samples.contains("c12"));
  EXPECT_FALSE(fifty.samples.contains("amount"));
  const ViewDraft sixty = sampled(60);
  // A column with too many values loses its whole list rather than being cut to 50, and the other
  // columns keep theirs.
  EXPECT_FALSE(sixty.samples.contains("tag"));
  EXPECT_TRUE(sixty.samples.contains("c11"));
}

TEST_F(ExpertFixesTest, PublishingAViewFixMakesTheViewTheMeasureAndAVerifiedAnswer) {
  const int64_t id = SumItem();
  Run(id, "SELECT SUM(amount) AS total FROM " + table_ + " WHERE status <> 'cancelled'");
  const ProposalView tried =
      ExpertTry(*learner_, Context(), admin_, "s1", id, ViewFix("Shipped orders"));
  ASSERT_TRUE(tried.error.empty()) << tried.error;
  EXPECT_TRUE(tried.same);

  // The fix handed back by the try is published, not the one first built.
  const Published done = Publish(*learner_, Context(), admin_, id, tried.fix, "", true);
  const std::vector<store::SavedView> views = store::SavedViews(app_->store(), source_.id, true);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].id, done.view_id);
  EXPECT_EQ(views[0].ref, "view_shipped_orders");
  EXPECT_EQ(views[0].from_review_id, id);
  EXPECT_EQ(done.target, "Shipped orders");
  // The engine's vocabulary has to know the new view at once, or a question could not be read
  // against it.
  const answer::Vocab vocab = engine_->vocab().VocabFor(Context(), source_.id).vocab;
  EXPECT_NE(vocab.Table("view_shipped_orders"), nullptr);

  const std::vector<store::Measure> measures = store::Measures(app_->store(), source_.id, true);
  ASSERT_EQ(measures.size(), 1u);
  EXPECT_EQ(measures[0].id, done.measure_id);
  EXPECT_EQ(measures[0].description, "From an expert's query.");
  const store::VerifiedAnswer verified = store::Verified(app_->store(), done.verified_id);
  const answer::Choices stored = answer::ParseChoices(verified.choices);
  ASSERT_EQ(stored.measures.size(), 1u);
  // The draft id is gone from the verified answer's choices, and the check after it finds the same
  // new id in the fix kept on the review item.
  EXPECT_EQ(stored.measures[0].measure_id, done.measure_id);
  EXPECT_EQ(nlohmann::json::parse(
                store::Review(app_->store(), id).item.fix)["choices"]["measures"][0]["measure_id"],
            done.measure_id);

  // A measure whose name a published one has, and the same view again (its replay finds it).
  const int64_t again = SumItem();
  // This query includes cancelled orders, so the view fix would not match it. That does not matter
  // here: only the names decide what follows.
  Run(again, "SELECT SUM(amount) AS total FROM " + table_);
  const ProposalView other =
      ExpertTry(*learner_, Context(), admin_, "s1", again, ViewFix("Other orders"));
  Fix renamed = other.fix;
  // The table has to be the ref of the "Other orders" view in the same fix. The name differs from
  // the published one only in case, which is enough to clash.
  renamed.measure = nlohmann::json(ToJson(MeasureDraft{
      .name = "SHIPPED value", .expression = "SUM(amount)", .table = "view_other_orders"}));
  EXPECT_EQ(CodeOf([&] { Publish(*learner_, Context(), admin_, again, renamed, "", true); }),
            "KS3-5002 a business measure is already called \u201cSHIPPED value\u201d: give this "
            "one another name");
  // The fix also carried a new view, and the refused measure name must not leave that view saved.
  EXPECT_EQ(store::SavedViews(app_->store(), source_.id, true).size(), 1u);
  // The item is still waiting after the first refusal, so this second attempt gets as far as the
  // clash of view names.
  EXPECT_EQ(CodeOf([&] { Publish(*learner_, Context(), admin_, again, tried.fix, "", true); }),
            "KS3-3016 a table or saved view is already called \u201cShipped orders\u201d");
}

TEST_F(ExpertFixesTest, AFailureAtTheMeasureLeavesNoViewBehind) {
  const int64_t id = SumItem();
  Run(id, "SELECT SUM(amount) AS total FROM " + table_);
  const ProposalView tried =
      ExpertTry(*learner_, Context(), admin_, "s1", id, ViewFix("Shipped orders"));
  ASSERT_TRUE(tried.error.empty()) << tried.error;
  // The trigger is set only after the try has passed, so the failure comes from storing the
  // measure, at a point where the view may already have been written.
  app_->store().Write([](store::Conn& conn) {
    conn.Exec(
        "CREATE TRIGGER no_measures BEFORE INSERT ON measures "
        "BEGIN SELECT RAISE(ABORT, 'measures are refused'); END");
  });
  EXPECT_NE(
      ks::testing::ErrorOf([&] { Publish(*learner_, Context(), admin_, id, tried.fix, "", true); }),
      ks::testing::kNoError);
  EXPECT_TRUE(store::SavedViews(app_->store(), source_.id, false).empty());
  // The item must stay open, so that the same fix can be published again once the cause is gone.
  EXPECT_EQ(store::Review(app_->store(), id).item.status, "waiting");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM verified_answers"), 0);
}

TEST_F(ExpertFixesTest, RetiredMeasureDoesNotBlockItsName) {
  // The name equals the fix's "Shipped value" except for case, which would clash if this measure
  // were published; only its retired status lets the new one through.
  store::PutMeasure(app_->store(), admin_.id,
                    {.source_id = source_.id,
                     .name = "shipped value",
                     .expression = "SUM(amount)",
                     .table_ref = table_,
                     .status = "retired"});
  const int64_t id = SumItem();
  Run(id, "SELECT SUM(amount) AS total FROM " + table_);
  const ProposalView tried =
      ExpertTry(*learner_, Context(), admin_, "s1", id, ViewFix("Shipped orders"));
  const Published done = Publish(*learner_, Context(), admin_, id, tried.fix, "", true);
  EXPECT_NE(done.measure_id, 0);
}

}  // namespace
}  // namespace ks::learn
