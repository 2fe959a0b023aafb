// An expert's query over a PostgreSQL source: the proposals are written in its dialect and
// tried on the server itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "answer/engine/replay_reading.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/queries.h"
#include "app/source_cache.h"
#include "learn/expert_fixes.h"
#include "learn/expert_run.h"
#include "learn/same_rows.h"
#include "plugin/registry.h"
#include "plugins/live/plugin.h"
#include "store/review.h"
#include "store/sources.h"
#include "support/db_servers.h"
#include "support/memory_log.h"
#include "support/temp_dir.h"

namespace ks::learn {
namespace {

// Runs the learner against a real PostgreSQL server, with its services wired by hand to an app and
// an engine that the fixture owns. Quoting, dialect and error texts therefore come from the server
// itself.
class ExpertLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& pg = ks::testing::Postgres();
    // The server is shared by the process's tests: the data is made once.
    static const bool kMade = [&] {
      // The grant on all tables covers only those that exist when it runs, so it has to follow
      // both CREATE TABLE statements. The quoted "Order_id" keeps its capital letter, so a query
      // has to quote it too. The five lines belong to three orders: 1, 1, 2, 3, 3.
      pg.Exec(
          "CREATE SCHEMA learnshop;"
          "CREATE TABLE learnshop.orders (order_id int, amount numeric(10,2));"
          "INSERT INTO learnshop.orders VALUES (1, 10), (2, 20), (3, 5);"
          "CREATE TABLE learnshop.order_lines (\"Order_id\" int, qty int);"
          "INSERT INTO learnshop.order_lines VALUES (1, 1), (1, 2), (2, 1), (3, 4), (3, 1);"
          "ANALYZE learnshop.orders; ANALYZE learnshop.order_lines;"
          "CREATE ROLE learn_reader LOGIN PASSWORD 'Learn-pw-1';"
          "GRANT USAGE ON SCHEMA learnshop TO learn_reader;"
          "GRANT SELECT ON ALL TABLES IN SCHEMA learnshop TO learn_reader;");
      return true;
    }();
    (void)kMade;
    // SetUp runs before each test while the registered plugins stay for the whole process, so they
    // are registered only when missing.
    if (plugin::Get("postgres") == nullptr) plugins::live::RegisterLivePlugins();
    cfg_ = settings::Parse({{"KS_DATA_DIR", (dir_.path() / "data").string()}});
    app_ = app::App::Open({.settings = &cfg_});
    store::SourceSave form;
    form.name = "Shop database";
    form.plugin = "postgres";
    // The source connects as the role made above, whose grants on this schema allow reading only.
    // The user and password here must match the CREATE ROLE statement.
    form.settings = {{"host", pg.params().host},         {"port", std::to_string(pg.params().port)},
                     {"database", pg.params().database}, {"user", "learn_reader"},
                     {"schemas", "learnshop"},           {"encryption", "disable"}};
    form.secrets = {{"password", "Learn-pw-1"}};
    form.enabled = true;
    source_id_ = app_->sources().Save(Context(), 0, form).id;
    const plugin::TestReport report = app_->sources().Test(Context(), source_id_, "admin", "");
    // A failed ASSERT in SetUp keeps the test body from running, which is needed because admin_,
    // engine_ and learner_ are not set yet at this point.
    ASSERT_TRUE(report.ok) << app::FirstFailure(report);
    admin_ = *app_->first_admin().user;
    engine_ = std::make_unique<answer::Engine>(app::EngineServicesOf(*app_));
    learner_ = std::make_unique<Learner>(Services(), LearnerOptions{});
  }

  // Builds the callbacks through which the learner reaches the app and the engine. They capture
  // this fixture, so they must not be called after its members are gone, and engine_ has to be set
  // before the first call.
  LearnerServices Services() {
    LearnerServices services{
        .store = &app_->store(),
        .settings = &cfg_,
        .log = log_.logger(),
        .vocab_for = [this](const Context& ctx,
                            int64_t id) { return engine_->vocab().VocabFor(ctx, id).vocab; },
        .calendar = [this](const Context& ctx) { return engine_->TodayCalendar(ctx); }};
    services.source_for = [this](const Context& ctx, const store::User& user, int64_t id) {
      return app::SourceFor(*app_, ctx, &user, id);
    };
    // Runs the query as the given user and under the given key, so the learner's runs go through
    // the app's own query path.
    services.run_query = [this](const Context& ctx, const store::User& user, const std::string& key,
                                const answer::OpenedSource& opened, const std::string& sql) {
      answer::Ran ran = app::RunQuery(*app_, ctx, &user, key, opened, sql, 0);
      // The learner works from the rows in ran, so the result saved under the key is dropped at
      // once. Its id is cleared as well, since it would name a result that is no longer there.
      if (!ran.result_id.empty()) app_->results().Drop(key, ran.result_id);
      ran.result_id.clear();
      return ran;
    };
    return services;
  }

  // Members are destroyed in reverse order, so the order here matters: the learner goes before the
  // engine and the log it uses, the engine before the app, and the app before the settings it
  // points to and the directory that holds its data.
  ks::testing::TempDir dir_;
  settings::Settings cfg_;
  std::unique_ptr<app::App> app_;
  int64_t source_id_ = 0;
  store::User admin_;
  ks::testing::MemoryLog log_;
  std::unique_ptr<answer::Engine> engine_;
  std::unique_ptr<Learner> learner_;
};

TEST_F(ExpertLiveTest, ProposalsUseTheSourcesDialectAndAreTriedOnIt) {
  // The answer counted the rows of order_lines where the question asked for orders, so an order
  // with two lines was counted twice.
  const nlohmann::json assumed = {{"question", "how many orders"},
                                  {"sql", "SELECT COUNT(*) FROM learnshop.order_lines"},
                                  {"choices",
                                   {{"v", 1},
                                    {"source_id", source_id_},
                                    {"table", "learnshop.order_lines"},
                                    {"measures", {{{"column", "*"}, {"agg", "count"}}}}}}};
  store::ReviewItem item{.source_id = source_id_, .assumed = assumed.dump()};
  store::AddReviewItem(app_->store(), item);

  const ExpertRunResult run = ExpertRun(*learner_, Context(), admin_, "s1", item.id,
                                        "SELECT COUNT(*) AS orders FROM learnshop.orders");
  EXPECT_FALSE(run.same);  // 5 lines against 3 orders
  // The dump shows what was proposed when the count is wrong, and ASSERT stops the test before the
  // indexing below.
  ASSERT_EQ(run.proposals.size(), 3u) << run.proposals.dump(2);
  const auto& once = run.proposals[0];
  EXPECT_EQ(once["kind"], "measure");
  // The key is quoted as PostgreSQL needs it, and the server counts each order once.
  EXPECT_EQ(once["measure"]["expression"], "COUNT(DISTINCT \"Order_id\")");
  EXPECT_TRUE(once["same"].get<bool>()) << once.dump(2);
  EXPECT_EQ(run.proposals[1]["kind"], "reading");
  EXPECT_EQ(run.proposals[2]["kind"], "verified");

  // The guard allows UPPER, but PostgreSQL has no upper(integer): the server refuses it.
  const MeasureDraft missing{
      .name = "Odd", .expression = "MAX(UPPER(qty))", .table = "learnshop.order_lines"};
  const ProposalView refused =
      ExpertTry(*learner_, Context(), admin_, "s1", item.id,
                Fix{.kind = "measure", .measure = nlohmann::json(ToJson(missing))});
  // Only the beginning is compared, because the rest of the message is left to the server.
  EXPECT_TRUE(refused.error.starts_with("the measure's expression does not run here (KS3-2004): "))
      << refused.error;
  EXPECT_FALSE(refused.effect.has_value());
}

TEST_F(ExpertLiveTest, ModelCheckComparesTheSqlPromptOfALiveSource) {
  // The opened source and the vocabulary come from one assembly and are used for all three prompt
  // pairs below, as is the calendar. A prompt that differs from the first can then differ only
  // through the input that was changed.
  const answer::VocabSource::Assembled assembled = engine_->vocab().VocabFor(Context(), source_id_);
  const answer::Calendar calendar = engine_->TodayCalendar(Context());
  // The last argument is the list of approved examples, empty here to give a baseline. The second
  // of the two prompts returned is the one for SQL, which names the dialect and the source's
  // tables.
  const auto before =
      answer::ModelPrompts(assembled.opened, assembled.vocab, calendar, "orders by week", {});
  EXPECT_TRUE(before.second.starts_with("You write SQL for PostgreSQL")) << before.second;
  EXPECT_NE(before.second.find("order_lines"), std::string::npos);

  // A rule reaches both prompts; an approved expert query only the SQL prompt.
  answer::Vocab ruled = assembled.vocab;
  ruled.rules.push_back({.id = 9, .sentence = "Weeks start on Monday."});
  const auto with_rule =
      answer::ModelPrompts(assembled.opened, ruled, calendar, "orders by week", {});
  EXPECT_NE(with_rule.second, before.second);
  const answer::VerifiedMatch example{.question = "orders last week",
                                      .sql = "SELECT COUNT(*) FROM learnshop.orders"};
  const auto with_example = answer::ModelPrompts(assembled.opened, assembled.vocab, calendar,
                                                 "orders by week", {example});
  EXPECT_NE(with_example.second, before.second);
  // The example's query has to appear word for word, which a mere difference from the baseline
  // would not show.
  EXPECT_NE(with_example.second.find("SELECT COUNT(*) FROM learnshop.orders"), std::string::npos);
}

}  // namespace
}  // namespace ks::learn
