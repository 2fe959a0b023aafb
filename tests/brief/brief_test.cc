// The source brief over a loaded sales file, with the real files engine.
#include "brief/brief.h"

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/source_cache.h"
#include "brief/insights.h"
#include "brief/period.h"
#include "plugins/files/source.h"
#include "resultarea/area.h"
#include "store/sources.h"
#include "support/temp_dir.h"

namespace ks::brief {
namespace {

// 200 sales from 1 January to 28 October 2025 over four regions: North grows, South falls,
// East and West stay level. The contact person and the customer's e-mail address are personal,
// however well the contact person's few values would group.
std::string SalesCsv() {
  std::string csv = "order_id,sold_on,region,contact_person,customer_email,amount\n";
  const char* regions[] = {"North", "South", "East", "West"};
  for (int i = 0; i < 200; ++i) {
    const absl::CivilDay day = absl::CivilDay(2025, 1, 1) + i * 300 / 199;
    const int region = i % 4;
    const int amount = region == 0 ? 100 + i : region == 1 ? 400 - i : region == 2 ? 200 : 150;
    absl::StrAppend(&csv, i + 1, ",", answer::FormatDay(day), ",", regions[region], ",Desk ", i % 7,
                    ",customer", i % 50, "@example.com,", amount, "\n");
  }
  return csv;
}

class BriefTest : public ::testing::Test {
 protected:
  BriefTest()
      : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})),
        clock_(absl::FromCivil(absl::CivilSecond(2025, 11, 10, 12, 0, 0), absl::LocalTimeZone())) {
    static const bool kRegistered = [] {
      plugins::files::RegisterFilesPlugin();
      return true;
    }();
    (void)kRegistered;
    app_ = app::App::Open({.settings = &cfg_});
    app_->store().SetSetting("model.provider", "none", "test");
    store::SourceSave form{.name = "Sales", .enabled = true};
    form.visibility.min_role = "user";
    source_ = app_->sources().AddFile(Context(), SalesCsv(), "sales.csv", "", form, "admin").first;
    EXPECT_EQ(source_.status, "healthy") << source_.status_detail;
    engine_ = std::make_unique<answer::Engine>(app::EngineServicesOf(*app_));
    engine_->SetClock(clock_);
    engine_->vocab().GuessRoles(Context(), source_.id, false);
  }

  ::ks::testing::TempDir dir_;
  settings::Settings cfg_;
  FakeClock clock_;
  std::unique_ptr<app::App> app_;
  store::Source source_;
  std::unique_ptr<answer::Engine> engine_;
};

std::vector<std::string> Kinds(const std::vector<BriefCard>& cards) {
  std::vector<std::string> kinds;
  for (const BriefCard& card : cards) kinds.push_back(card.kind);
  return kinds;
}

TEST_F(BriefTest, BriefsTheLastQuarterOfTheData) {
  const Brief brief = WorkOutBrief(*engine_, Context(), source_.id);
  ASSERT_EQ(brief.note, "");
  EXPECT_EQ(brief.source_name, "Sales");
  EXPECT_EQ(brief.date_column, "sold_on");
  EXPECT_EQ(brief.latest, "2025-10-28");
  EXPECT_EQ(brief.earliest, "2025-01-01");
  ASSERT_TRUE(brief.period.has_value());
  EXPECT_EQ(brief.period->start, "2025-07-01");
  EXPECT_EQ(brief.period->end, "2025-10-01");
  EXPECT_EQ(brief.compare->start, "2025-04-01");
  ASSERT_TRUE(brief.figures.has_value());
  const BriefFigures& figures = *brief.figures;
  EXPECT_TRUE(figures.additive);
  EXPECT_GT(*figures.total, 0);
  EXPECT_GT(*figures.prev, 0);
  // Monthly points up to the end of the brief period, in time order.
  ASSERT_GE(figures.trend.size(), 9u);
  ASSERT_TRUE(figures.trend_period.has_value());
  EXPECT_EQ(figures.trend_period->end, "2025-10-01");

  EXPECT_EQ(brief.grouping, "region");
  EXPECT_EQ(Kinds(brief.cards), (std::vector<std::string>{"total", "attention", "growing", "top"}));
  EXPECT_EQ(brief.cards[1].value_text, "South");
  EXPECT_EQ(brief.cards[2].value_text, "North");
  EXPECT_FALSE(Insights(figures).empty());
}

TEST_F(BriefTest, APersonalColumnIsNeverTheGrouping) {
  const Brief brief = WorkOutBrief(*engine_, Context(), source_.id);
  ASSERT_TRUE(brief.figures.has_value());
  EXPECT_NE(brief.figures->grouping, "customer_email");
  EXPECT_NE(brief.figures->next_grouping, "customer_email");
  EXPECT_NE(brief.figures->grouping, "contact_person");
  EXPECT_NE(brief.figures->next_grouping, "contact_person");
  for (const BriefCard& card : brief.cards) {
    for (const answer::Filter& filter : card.dig_in.filters) {
      EXPECT_NE(filter.column, "customer_email") << card.kind;
    }
    EXPECT_EQ(card.value_text.find('@'), std::string::npos) << card.kind;
    EXPECT_EQ(card.value_text.find("Desk"), std::string::npos) << card.kind;
  }
}

TEST_F(BriefTest, MonthlySettingBriefsTheLastMonthOfTheData) {
  app_->store().SetSetting("brief.period", "month", "test");
  const Brief brief = WorkOutBrief(*engine_, Context(), source_.id);
  ASSERT_TRUE(brief.period.has_value());
  EXPECT_EQ(brief.period->start, "2025-10-01");
  EXPECT_EQ(brief.period->end, "2025-11-01");
  EXPECT_EQ(brief.compare->start, "2025-09-01");
}

TEST_F(BriefTest, RunsAsTheSystemAndKeepsNothing) {
  const answer::VocabSource::Assembled assembled = engine_->vocab().VocabFor(Context(), source_.id);
  answer::Choices choices{.v = 1,
                          .source_id = source_.id,
                          .table = assembled.vocab.Tables().at(0).ref,
                          .output = "number"};
  choices.measures = {{.name = "Sales", .column = "amount", .agg = "sum"}};
  const SystemRows rows = RunAsSystem(*engine_, Context(), assembled.vocab, assembled.opened,
                                      choices, engine_->TodayCalendar(Context()));
  ASSERT_EQ(rows.rows.size(), 1u);
  ASSERT_FALSE(rows.rows[0].cur.empty());
  EXPECT_GT(*rows.rows[0].cur[0], 0);
  EXPECT_TRUE(app_->results().List(answer::kSystemSessionKey).empty());
}

}  // namespace
}  // namespace ks::brief
