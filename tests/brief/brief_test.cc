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
#include "brief/choose.h"
#include "brief/home_cards.h"
#include "brief/insights.h"
#include "brief/period.h"
#include "file_world.h"
#include "plugin/registry.h"
#include "plugins/files/source.h"
#include "resultarea/area.h"
#include "store/sources.h"
#include "support/temp_dir.h"

namespace ks::brief {
namespace {

// 200 sales from 1 January to 28 October 2025 over four regions: North grows, South falls,
// East and West stay level. The contact person and the customer's e-mail address are personal,
// however well the contact person's few values would group. With `quiet_summer`, nothing was
// sold from July to September: every figure of that quarter is zero.
std::string SalesCsv(bool quiet_summer = false) {
  std::string csv = "order_id,sold_on,region,contact_person,customer_email,amount\n";
  const char* regions[] = {"North", "South", "East", "West"};
  for (int i = 0; i < 200; ++i) {
    // The product is worked out before the integer division, so i = 0 gives 1 January and i = 199
    // adds exactly 300 days, which is 28 October. Several tests rely on that last day.
    const absl::CivilDay day = absl::CivilDay(2025, 1, 1) + i * 300 / 199;
    const int region = i % 4;
    // Over the rows North climbs from 100 to 296 and South drops from 399 to 203, so the direction
    // of each region holds in any pair of successive quarters.
    int amount = region == 0 ? 100 + i : region == 1 ? 400 - i : region == 2 ? 200 : 150;
    // The end day is excluded, so sales on 1 October keep their amounts.
    if (quiet_summer && day >= absl::CivilDay(2025, 7, 1) && day < absl::CivilDay(2025, 10, 1)) {
      amount = 0;
    }
    // The order number is unique per row, while the contact person has 7 values and the customer
    // address 50. The contact would therefore pass as a grouping by its number of values alone.
    absl::StrAppend(&csv, i + 1, ",", answer::FormatDay(day), ",", regions[region], ",Desk ", i % 7,
                    ",customer", i % 50, "@example.com,", amount, "\n");
  }
  return csv;
}

// Loads the sales file before each test, as GoogleTest builds a new fixture object for every one.
// Tests reach the file through source_ and run the brief code on the engine that the base class
// provides.
class BriefTest : public FileWorld {
 protected:
  BriefTest() { source_ = AddSales("Sales", SalesCsv()); }

  // The file has to be added first, because guessing the column roles needs the id of the stored
  // source. The returned source lets a test work with a second file beside source_.
  store::Source AddSales(const std::string& name, const std::string& csv) {
    const store::Source source = AddFile(name, csv, "sales.csv");
    engine_->vocab().GuessRoles(Context(), source.id, false);
    return source;
  }

  store::Source source_;
};

std::vector<std::string> Kinds(const std::vector<BriefCard>& cards) {
  std::vector<std::string> kinds;
  for (const BriefCard& card : cards) kinds.push_back(card.kind);
  return kinds;
}

// The data stops on 28 October, so the quarter from October is unfinished and the brief falls back
// to July to September, compared with April to June. The trend reaches back to January, which
// gives the nine monthly points asked for at least.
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
  // The order of the cards is part of the check, since the next two lines pick the attention and
  // growing cards by position.
  EXPECT_EQ(Kinds(brief.cards), (std::vector<std::string>{"total", "attention", "growing", "top"}));
  EXPECT_EQ(brief.cards[1].value_text, "South");
  EXPECT_EQ(brief.cards[2].value_text, "North");
  EXPECT_FALSE(Insights(figures).empty());
}

// Looks for personal data in three places: the groupings, the filters behind each card's dig-in,
// and the text shown. The "@" and "Desk" searches catch a personal value that arrives under
// another column's name.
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

// Unlike the quarter, the month chosen is the one holding the last data day: October is briefed
// although its rows end on the 28th.
TEST_F(BriefTest, MonthlySettingBriefsTheLastMonthOfTheData) {
  app_->store().SetSetting("brief.period", "month", "test");
  const Brief brief = WorkOutBrief(*engine_, Context(), source_.id);
  ASSERT_TRUE(brief.period.has_value());
  EXPECT_EQ(brief.period->start, "2025-10-01");
  EXPECT_EQ(brief.period->end, "2025-11-01");
  EXPECT_EQ(brief.compare->start, "2025-09-01");
}

// Runs a plain total with no grouping, so exactly one row with one current figure should come
// back. The empty list under the system session key shows that the run left no stored result
// behind.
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

std::vector<std::string> CardKinds(const std::vector<HomeCard>& cards) {
  std::vector<std::string> kinds;
  for (const HomeCard& card : cards) kinds.push_back(card.kind);
  return kinds;
}

// Goes through the steps by hand (vocabulary, calendar, data spans, probe, choice) and expects the
// same kinds in the same order as BuildHomeCards. That keeps the one-call route and its parts from
// drifting apart.
TEST_F(BriefTest, BriefAndHomeCardsOfTheSalesFile) {
  const Brief brief = WorkOutBrief(*engine_, Context(), source_.id);
  ASSERT_EQ(brief.note, "");

  const answer::VocabSource::Assembled assembled = engine_->vocab().VocabFor(Context(), source_.id);
  const answer::Calendar calendar = engine_->TodayCalendar(Context());
  const DataSpans spans = SpansOf(*engine_, Context(), assembled.vocab, assembled.opened, calendar);
  // One span, because the file loads as a single table.
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(answer::FormatDay(spans.begin()->second.latest), "2025-10-28");
  EXPECT_EQ(answer::FormatDay(*spans.begin()->second.earliest), "2025-01-01");

  const Probe system = SystemProbe(*engine_, assembled.vocab, assembled.opened, calendar);
  int probes = 0;
  // Wraps the real probe to count its calls without changing its answers. It captures by
  // reference, so the counter and the system probe must outlive the call to ChooseHomeCards.
  const Probe counted = [&](const Context& ctx, const answer::Choices& choices) {
    ++probes;
    return system(ctx, choices);
  };
  const std::vector<HomeCard> chosen =
      ChooseHomeCards(assembled.vocab, Context(), calendar, spans, &counted);
  // Choosing cards may run only a limited number of queries, however many candidates there are.
  EXPECT_LE(probes, kMostProbes);

  const std::vector<HomeCard> cards = BuildHomeCards(*engine_, Context(), source_.id);
  EXPECT_EQ(CardKinds(cards), CardKinds(chosen));
  // The regions group the winning and mix cards; a third card by region gives way.
  EXPECT_EQ(CardKinds(cards), (std::vector<std::string>{"winning", "trend", "aov", "mix", "lookup",
                                                        "compare", "best_month", "orders"}));
  for (const HomeCard& card : cards) {
    SCOPED_TRACE(card.kind);
    EXPECT_EQ(card.source_name, "Sales");
    EXPECT_FALSE(card.question.empty());
    for (const answer::Grouping& grouping : card.choices.groupings) {
      EXPECT_NE(grouping.column, "customer_email");
      EXPECT_NE(grouping.column, "contact_person");
    }
    // A measure can expose a personal column in two ways, as the column it aggregates or as the
    // one it is averaged per.
    for (const answer::Measure& measure : card.choices.measures) {
      EXPECT_NE(measure.column, "customer_email");
      EXPECT_NE(measure.per, "customer_email");
    }
  }
  EXPECT_EQ(cards[0].subtitle, "Top regions by Amount, Jul–Sep 2025");
  EXPECT_TRUE(app_->results().List(answer::kSystemSessionKey).empty());
}

// Zeroing July to September removes the winning, aov, mix and compare cards seen for the normal
// file; the four that remain keep their relative order.
TEST_F(BriefTest, AHomeCardWithOnlyZerosGivesWayToAnotherKind) {
  const store::Source quiet = AddSales("Quiet summer", SalesCsv(true));
  const std::vector<std::string> kinds = CardKinds(BuildHomeCards(*engine_, Context(), quiet.id));
  // Every card of the last quarter shows only zeros; the cards of the year take their places.
  EXPECT_EQ(kinds, (std::vector<std::string>{"trend", "lookup", "best_month", "orders"}));
}

// A query that cannot run makes the probe return false instead of throwing, so one bad candidate
// does not stop the choice of the others. The same choices with a real column then return true,
// which shows that the column name was the cause. An unknown source is different: there
// BuildHomeCards has to throw.
TEST_F(BriefTest, AFailedProbeIsNoFigureAndAnUnknownSourceFails) {
  const answer::VocabSource::Assembled assembled = engine_->vocab().VocabFor(Context(), source_.id);
  const answer::Calendar calendar = engine_->TodayCalendar(Context());
  const Probe probe = SystemProbe(*engine_, assembled.vocab, assembled.opened, calendar);
  answer::Choices choices{.v = 1,
                          .source_id = source_.id,
                          .table = assembled.vocab.Tables().at(0).ref,
                          .output = "number"};
  choices.measures = {{.column = "no_such_column", .agg = "sum"}};
  EXPECT_FALSE(probe(Context(), choices));
  choices.measures = {{.column = "amount", .agg = "sum"}};
  EXPECT_TRUE(probe(Context(), choices));
  EXPECT_TRUE(app_->results().List(answer::kSystemSessionKey).empty());

  EXPECT_ANY_THROW(BuildHomeCards(*engine_, Context(), source_.id + 1000));
}

}  // namespace
}  // namespace ks::brief
