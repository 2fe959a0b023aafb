/*
 * Tests the recurring check of saved views and expert answers, which runs stored queries again,
 * compares their columns and results with what was kept, and records the outcome. The small
 * helpers are tested first on plain values. The rest goes through a checker built over the learner
 * fixture's application, store and fake clock: tests put views or answers in the store, call the
 * checker, and then look at the report, the stored rows, the review items and the log. The nightly
 * loop needs no real waiting, because its wait moves the fake clock until the test's count of
 * ticks is used up.
 */
#include "learn/check_experts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/question_compare.h"
#include "app/queries.h"
#include "app_fixture.h"
#include "base/strings.h"
#include "learn/same_rows.h"
#include "resultarea/area.h"
#include "store/review.h"
#include "store/saved_views.h"
#include "store/verified.h"

namespace ks::learn {
namespace {

// Text that does not start with a number gives the default hour, 2. Otherwise the leading whole
// number counts and the rest is ignored, so "7.5" gives 7. Values outside a day, such as 24 and
// -1, come back unchanged rather than being clamped.
TEST(CheckHour, ReadsAWholeNumberFromTheStartOfTheText) {
  const struct {
    const char* stored;
    int hour;
  } cases[] = {{"", 2},    {"soon", 2}, {"3", 3},   {"03 at night", 3},
               {"24", 24}, {"-1", -1},  {"7.5", 7}, {"+4", 4}};
  for (const auto& c : cases) EXPECT_EQ(CheckHour(c.stored), c.hour) << c.stored;
}

TEST(ColumnsChanged, ComparesNamesWithoutCaseAndKindsExactly) {
  using Cols = std::vector<store::ViewColumn>;
  // The third value of a column, the database's own type, plays no part: BIGINT becoming INTEGER
  // is no problem, and neither is an empty type. Name and kind are compared in position. When the
  // number of columns differs, the message gives the two counts instead of naming a column.
  const Cols stored = {{"id", "number", "BIGINT"}, {"Name", "text", "VARCHAR"}};
  const struct {
    Cols now;
    const char* problem;
  } cases[] = {
      {{{"ID", "number", "INTEGER"}, {"name", "text", "TEXT"}}, ""},
      {{{"id", "number", ""}, {"Name", "date", ""}},
       "its columns changed: Name (text) is now Name (date)"},
      {{{"id", "number", ""}, {"label", "text", ""}},
       "its columns changed: Name (text) is now label (text)"},
      {{{"id", "number", ""}}, "its columns changed: 2 before, 1 now"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnsChanged(stored, c.now), c.problem);
}

TEST(ErrText, GivesTheCodeAndDetailOfACodedErrorEvenWhenWrapped) {
  EXPECT_EQ(ErrText(Fail("KS3-2004", "no such table")), "KS3-2004 no such table");
  // Without a detail, the code's general meaning takes its place, so the text is never a bare
  // code.
  EXPECT_EQ(ErrText(Fail("KS3-3004")), StrCat("KS3-3004 ", Fail("KS3-3004").meaning()));
  try {
    try {
      throw Fail("KS3-2003", "took too long");
    } catch (const Error&) {
      // Puts an uncoded error around the coded one. The expected text comes from the inner error
      // alone, and the outer "running the check" is left out.
      std::throw_with_nested(IoError("running the check"));
    }
  } catch (const std::exception& e) {
    EXPECT_EQ(ErrText(e), "KS3-2003 took too long");
  }
  EXPECT_EQ(ErrText(IoError("disk gone")), "disk gone");
}

class CheckExpertsTest : public testing::PublishTest {
 protected:
  CheckExpertsTest() : checker_(*learner_, Services()) {}

  // The services run on the fixture's application and fake clock. The zone is UTC, so the local
  // hours and dates in the nightly test do not depend on the machine.
  CheckServices Services() {
    return {.run_query =
                [this](const Context& ctx, const store::User& user, const std::string& key,
                       const answer::OpenedSource& opened, const std::string& sql, int max_rows) {
                  answer::Ran ran = app::RunQuery(*app_, ctx, &user, key, opened, sql, max_rows);
                  // The application's stored copy of the result is dropped, since nothing in these
                  // tests opens it later.
                  if (!ran.result_id.empty()) app_->results().Drop(key, ran.result_id);
                  return ran;
                },
            .assemble = [this](const Context& ctx,
                               int64_t id) { return engine_->vocab().VocabFor(ctx, id); },
            .wait =
                [this](const Context&, absl::Duration how_long) {
                  // Returning false is what ends the nightly loop. With two ticks left, two waits
                  // move the clock and the third returns false without moving it. The count has
                  // then gone below zero, so a test sets it again before each run.
                  if (ticks_left_-- <= 0) return false;
                  clock_.Advance(how_long);
                  return true;
                },
            .clock = &clock_,
            .zone = absl::UTCTimeZone()};
  }

  // The stored columns are always one text column named region, whatever the query returns. A test
  // can therefore make a view whose stored columns disagree with its query from the start.
  store::SavedView View(const std::string& sql) {
    store::SavedView view{.source_id = source_.id,
                          .name = "Regions",
                          .ref = "regions",
                          .sql = sql,
                          .columns = {{"region", "text", "VARCHAR"}}};
    store::AddSavedView(app_->store(), view);
    return view;
  }

  // Changes only the query text in the table, so the view's stored columns, samples and attention
  // text stay as they were.
  void SetViewSql(int64_t id, const std::string& sql) {
    app_->store().Write([&](store::Conn& conn) {
      conn.Run("UPDATE saved_views SET sql = ? WHERE id = ?", sql, id);
    });
  }

  // Stores an answer marked as an expert's, which is what makes the check include it. What was
  // approved is kept as JSON text, and a case may leave out keys it does not want compared.
  store::VerifiedAnswer Expert(const std::string& question, const std::string& sql,
                               const nlohmann::json& expected) {
    store::VerifiedAnswer answer{.source_id = source_.id,
                                 .question = question,
                                 .question_norm = answer::NormaliseQuestion(question),
                                 .sql = sql,
                                 .expected = expected.dump(),
                                 .expert = true};
    store::AddVerified(app_->store(), answer);
    return answer;
  }

  // The same rows-to-fingerprint step the learner fixture uses, so a case can store the value the
  // check should arrive at for unchanged data.
  std::string Fingerprint(const std::string& sql) {
    const store::User system = answer::SystemUser();
    const answer::OpenedSource opened = engine_->vocab().VocabFor(ctx_, source_.id).opened;
    return ResultFingerprint(app::RunQuery(*app_, ctx_, &system, "t", opened, sql, 0).rows);
  }

  // Counts over the whole log since the fixture was made, so the expected numbers add up within a
  // test instead of starting again at each run.
  size_t Logged(const std::string& message) {
    const std::string text = log_.text();
    size_t n = 0;
    for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) {
      ++n;
    }
    return n;
  }

  Context ctx_;
  int ticks_left_ = 0;
  // Declared after the other members here. Its services hold only the fixture's address and that
  // of the base's clock, both valid by the time it is constructed.
  ExpertChecker checker_;
};

TEST_F(CheckExpertsTest, NothingToCheckGivesAnEmptyReport) {
  const CheckReport report = checker_.CheckExperts(ctx_, 0, false);
  EXPECT_EQ(report.checked, 0);
  EXPECT_EQ(report.attention, 0);
  const nlohmann::ordered_json json = ToJson(report);
  // An empty report still writes its items as an array, not as null, and leaves out the count of
  // unrecorded outcomes.
  EXPECT_TRUE(json["items"].is_array());
  EXPECT_TRUE(json["items"].empty());
  EXPECT_FALSE(json.contains("unrecorded"));
}

TEST_F(CheckExpertsTest, ABrokenViewKeepsOneAttentionItemUntilTheCheckFindsItFineAgain) {
  const std::string good = StrCat("SELECT DISTINCT region FROM ", table_);
  const store::SavedView view = View(good);
  // Points the view at a table that does not exist, so the query itself fails before there are any
  // columns to compare.
  SetViewSql(view.id, "SELECT DISTINCT region FROM orders_before_rename");

  const CheckReport first = checker_.CheckExperts(ctx_, source_.id, false);
  ASSERT_EQ(first.items.size(), 1u);
  const CheckItem failed = first.items[0];
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(first.attention, 1);
  EXPECT_TRUE(failed.problem.starts_with("its query no longer runs: KS3-3015 ")) << failed.problem;
  ASSERT_NE(failed.review_id, 0);
  // The same problem text is kept on the view as in the report.
  EXPECT_EQ(store::SavedViewById(app_->store(), view.id).attention, failed.problem);
  const store::ReviewDetail item = store::Review(app_->store(), failed.review_id);
  EXPECT_EQ(item.item.kind, "attention");
  EXPECT_EQ(nlohmann::json::parse(item.item.assumed)["what"], "view");

  // A second failing night reuses the item.
  const CheckReport second = checker_.CheckExperts(ctx_, source_.id, false);
  EXPECT_EQ(second.items.at(0).review_id, failed.review_id);
  // The total of 1 shows that no second item was added beside the one that was reused.
  EXPECT_EQ(store::ReviewList(app_->store(), {}).total, 1);

  SetViewSql(view.id, good);
  const CheckReport third = checker_.CheckExperts(ctx_, source_.id, false);
  EXPECT_TRUE(third.items.at(0).ok);
  // The pass closes the item opened by the first failure. It is approved with an empty decider,
  // because the check and not a person settled it.
  const store::ReviewDetail decided = store::Review(app_->store(), failed.review_id);
  EXPECT_EQ(decided.item.status, "approved");
  EXPECT_EQ(decided.note, "fixed: the check found it fine again");
  EXPECT_EQ(decided.published, R"({"kind":"check_passed"})");
  EXPECT_EQ(decided.decided_by, "");
  const store::SavedView checked = store::SavedViewById(app_->store(), view.id);
  EXPECT_EQ(checked.attention, "");
  // The query has no ORDER BY, so the samples may come in any order and are sorted before
  // comparing.
  std::vector<std::string> samples = checked.samples.at("region");
  std::sort(samples.begin(), samples.end());
  EXPECT_EQ(samples, (std::vector<std::string>{"East", "North", "South"}))
      << "samples are taken again after a pass";
}

TEST_F(CheckExpertsTest, AViewWhoseColumnsChangedFailsWithBoth) {
  // The query runs, but its region column now holds amounts, so the failure comes from the column
  // comparison alone: text was stored and number is found.
  store::SavedView view = View(StrCat("SELECT amount AS region FROM ", table_));
  const CheckReport report = checker_.CheckExperts(ctx_, source_.id, true);
  ASSERT_EQ(report.items.size(), 1u);
  EXPECT_EQ(report.items[0].problem, "its columns changed: region (text) is now region (number)");
  EXPECT_EQ(store::SavedViewById(app_->store(), view.id).columns.at(0).kind, "text")
      << "a failure keeps the stored columns";
}

TEST_F(CheckExpertsTest, ExpertAnswersAreRunAgainAndComparedWithWhatWasApproved) {
  const std::string sql = StrCat("SELECT region, SUM(amount) AS total FROM ", table_,
                                 " GROUP BY region ORDER BY region");
  const std::string approved = Fingerprint(sql);
  // The query returns two columns, region and total. The first case passes although its stored
  // names differ in case. The second stores only a count, 3 against 2, and the third has the right
  // count but one wrong name. The last has a fingerprint that does not match, which sets the
  // changed flag but is not a problem.
  const struct {
    const char* question;
    nlohmann::json expected;
    const char* problem;
    bool result_changed;
  } cases[] = {
      {"sales by region",
       {{"columns", 2}, {"column_names", {"Region", "TOTAL"}}, {"result", approved}},
       "",
       false},
      {"totals by region",
       {{"columns", 3}},
       "its result's columns changed: 3 when approved, 2 now",
       false},
      {"amounts per region",
       {{"columns", 2}, {"column_names", {"region", "amount"}}},
       "its result's columns changed: amount is now total",
       false},
      {"region figures", {{"columns", 2}, {"result", "e3b0c44298fc1c14"}}, "", true},
  };
  for (const auto& c : cases) Expert(c.question, sql, c.expected);
  store::VerifiedAnswer plain{.source_id = source_.id, .question = "plain", .sql = "SELECT 1"};
  store::AddVerified(app_->store(), plain);  // not an expert's: not checked

  const CheckReport report = checker_.CheckExperts(ctx_, source_.id, false);
  // Stops the test before the loop if the sizes differ, since the loop pairs items and cases by
  // index. It relies on the report keeping the order in which the answers were stored.
  ASSERT_EQ(report.items.size(), std::size(cases));
  for (size_t index = 0; index < std::size(cases); ++index) {
    const CheckItem& item = report.items[index];
    SCOPED_TRACE(cases[index].question);
    EXPECT_EQ(item.what, "verified");
    EXPECT_EQ(item.problem, cases[index].problem);
    EXPECT_EQ(item.ok, item.problem.empty());
    EXPECT_EQ(item.result_changed, cases[index].result_changed);
    // A review item is opened only for a failure; a passing answer has the id 0.
    EXPECT_EQ(item.review_id != 0, !item.ok);
    EXPECT_EQ(store::Verified(app_->store(), item.id).attention, item.problem);
  }
  // The wrong count and the wrong name. The answer whose result changed is reported but does not
  // ask for attention.
  EXPECT_EQ(report.attention, 2);
}

TEST_F(CheckExpertsTest, APassingSourceTestChecksOnlyItsViews) {
  checker_.SourceTested(ctx_, source_, false);
  EXPECT_EQ(store::ReviewList(app_->store(), {}).total, 0) << "no views: nothing checked";

  // Says 9 columns were approved while the query returns one, so this answer would fail if it were
  // checked. Its empty attention text further down is therefore proof that it was not run.
  const store::VerifiedAnswer answer =
      Expert("sales by region", StrCat("SELECT region FROM ", table_), {{"columns", 9}});
  const store::SavedView view = View("SELECT region FROM renamed_away");
  checker_.SourceTested(ctx_, source_, false);
  EXPECT_NE(store::SavedViewById(app_->store(), view.id).attention, "");
  EXPECT_EQ(store::Verified(app_->store(), answer.id).attention, "")
      << "expert answers wait for the nightly check";
  EXPECT_EQ(store::ReviewList(app_->store(), {}).total, 1);
}

TEST_F(CheckExpertsTest, AnOutcomeThatCannotBeWrittenIsLoggedAndCounted) {
  View("SELECT region FROM no_such_table");
  // The trigger aborts each insert into the review items, so the check finds the broken view but
  // cannot open an item for it. The failure still counts for attention, the item's id stays 0, and
  // the report counts one outcome as unrecorded.
  app_->store().Write([](store::Conn& conn) {
    conn.Run(
        "CREATE TRIGGER no_attention BEFORE INSERT ON review_items BEGIN "
        "SELECT RAISE(ABORT, 'disk full'); END");
  });
  const CheckReport report = checker_.CheckExperts(ctx_, source_.id, false);
  EXPECT_EQ(report.attention, 1);
  EXPECT_EQ(report.items.at(0).review_id, 0);
  EXPECT_EQ(report.unrecorded, 1);
  EXPECT_EQ(ToJson(report)["unrecorded"], 1);
  EXPECT_EQ(Logged("the attention item of a checked expert answer was not written"), 1u);
}

TEST_F(CheckExpertsTest, TheNightlyJobRunsAtTheFirstTickInTheHourOncePerLocalDate) {
  View(StrCat("SELECT DISTINCT region FROM ", table_));
  app_->store().SetSetting("expert.check_hour", "3", "test");
  // Starts before the check hour. Each wait adds ten minutes, so the first two ticks stay within
  // hour 2.
  clock_.Set(absl::FromCivil(absl::CivilSecond(2026, 2, 1, 2, 35, 0), absl::UTCTimeZone()));
  ticks_left_ = 2;  // 02:45 and 02:55: not yet
  checker_.RunChecks(ctx_);
  EXPECT_EQ(Logged("expert answers checked"), 0u);
  ticks_left_ = 4;  // 03:05 runs it; 03:15 to 03:35 do not
  checker_.RunChecks(ctx_);
  EXPECT_EQ(Logged("expert answers checked"), 1u);
  EXPECT_EQ(app_->store().Setting("expert.last_check", ""), "2026-02-01");
  // From 02:55, four ticks of ten minutes end at 03:35. The loop went on waiting after the check
  // at 03:05 instead of stopping there.
  EXPECT_EQ(clock_.Now(),
            absl::FromCivil(absl::CivilSecond(2026, 2, 1, 3, 35, 0), absl::UTCTimeZone()));

  // Started again within the hour: the stored date keeps it from running twice.
  ticks_left_ = 2;
  checker_.RunChecks(ctx_);
  EXPECT_EQ(Logged("expert answers checked"), 1u);

  // The next night runs again; an hour of 24 never does.
  clock_.Set(absl::FromCivil(absl::CivilSecond(2026, 2, 2, 2, 55, 0), absl::UTCTimeZone()));
  ticks_left_ = 2;
  checker_.RunChecks(ctx_);
  EXPECT_EQ(Logged("expert answers checked"), 2u);
  app_->store().SetSetting("expert.check_hour", "24", "test");
  // Ten-minute ticks for a full day, passing through each hour from 0 to 23 and into a new date.
  // Nothing runs because no hour equals 24, not because the date was already stored.
  ticks_left_ = 6 * 24;
  checker_.RunChecks(ctx_);
  EXPECT_EQ(Logged("expert answers checked"), 2u);
}

}  // namespace
}  // namespace ks::learn
