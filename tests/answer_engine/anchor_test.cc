// Relative periods over a file whose data ended before the current quarter are counted from
// the data's latest date, and the answer says so; data that is current keeps today.
#include "answer/engine/anchor.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

using testing::EngineTest;

constexpr char kCountedFromData[] = "the latest date in the data.";

struct AnchorCase {
  std::string name;
  absl::CivilDay today;
  std::string road;   // "typed", "build" or "compute"
  std::string asked;  // the question, or the period's phrase for built and computed choices
  std::string start;
  double amount;
  bool counted_from_data;
};

TEST_F(EngineTest, RelativePeriodsOfOldFileDataCountFromItsLatestDate) {
  // The orders end on 9 Jan 2026.
  const AnchorCase cases[] = {
      {"typed, data two years old", absl::CivilDay(2028, 6, 15), "typed", "total amount last month",
       "2025-12-01", 390, true},
      {"typed, data of this quarter", absl::CivilDay(2026, 1, 15), "typed",
       "total amount last month", "2025-12-01", 390, false},
      {"built, phrase only", absl::CivilDay(2028, 6, 15), "build", "this month", "2026-01-01", 500,
       true},
      {"computed tile", absl::CivilDay(2028, 6, 15), "compute", "this month", "2026-01-01", 500,
       true},
      {"fixed year is no relative period", absl::CivilDay(2028, 6, 15), "typed",
       "total amount in december 2025", "2025-12-01", 390, false},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.Set(
        absl::FromCivil(absl::CivilSecond(c.today.year(), c.today.month(), c.today.day(), 12, 0, 0),
                        absl::LocalTimeZone()));
    Choices choices{.v = 1, .table = table_};
    choices.measures.push_back({.column = "amount", .agg = "sum"});
    choices.period = Period{.phrase = c.asked};
    Card card;
    if (c.road == "typed") {
      card = engine_->Ask(Context(), Typed(c.asked, power_));
    } else if (c.road == "build") {
      Request build{.user = power_, .session_key = "s1", .source_id = source_.id};
      build.choices = choices;
      card = engine_->Ask(Context(), build);
    } else {
      card = engine_->Compute(Context(), source_.id, choices, "");
    }
    ASSERT_EQ(card.status, "ok") << card.headline;
    ASSERT_TRUE(card.choices && card.choices->period);
    EXPECT_EQ(card.choices->period->start, c.start);
    ASSERT_FALSE(card.rows.empty());
    EXPECT_EQ(card.rows.back().back().get<double>(), c.amount);
    EXPECT_EQ(card.how.ends_with(kCountedFromData), c.counted_from_data) << card.how;
  }
}

// One table "t" with the date column "day", on a source of `kind`.
Vocab DayTable(const std::string& kind) {
  Vocab vocab;
  vocab.kind = kind;
  vocab.dialect.engine = "duckdb";
  VTable table;
  table.ref = table.name = table.label = "t";
  table.AddColumn({.name = "day", .kind = "date", .chat = "day"});
  vocab.MutableTables().push_back(std::move(table));
  return vocab;
}

TEST(AnchorChoices, OnlyFileDataAndOnlyRelativePeriodsAskForTheLatestDate) {
  Calendar today{.fy_start = 4, .today = absl::CivilDay(2028, 6, 15)};
  struct Case {
    std::string kind;
    Period period;
    bool asks;
    bool anchored;
  };
  const Case cases[] = {
      {"file", Period{.phrase = "last month", .relative = true}, true, true},
      {"file", Period{.phrase = "last month"}, true, true},  // phrase only, not yet completed
      {"file", Period{.phrase = "FY 2019-20", .start = "2019-04-01", .end = "2020-04-01"}, false,
       false},
      {"live", Period{.phrase = "last month", .relative = true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.period.phrase);
    const Vocab vocab = DayTable(c.kind);
    Choices choices{.v = 1, .table = "t", .date_column = "day"};
    choices.period = c.period;
    bool asked = false;
    const Calendar got = AnchorChoices(choices, vocab, today, [&](const std::string&) {
      asked = true;
      return std::vector<plugin::Row>{{nlohmann::json("2019-03-30 00:00:00")}};
    });
    EXPECT_EQ(asked, c.asks);
    EXPECT_EQ(got.data_anchor.has_value(), c.anchored);
    if (c.anchored) {
      EXPECT_EQ(choices.period->start, "2019-02-01");
    }
  }
}

// A note of the reader that names the period it worked out from today names the period
// counted from the data instead, so the card never names two different years.
TEST(AnchorChoices, TheReadersNoteNamesThePeriodCountedFromTheData) {
  const Calendar today{.fy_start = 4, .today = absl::CivilDay(2028, 6, 15)};
  const Vocab vocab = DayTable("file");
  Choices choices{.v = 1, .table = "t", .date_column = "day"};
  choices.period = Period{.phrase = "last year", .relative = true};
  RefreshRelative(choices, today);
  ASSERT_TRUE(choices.period);
  const std::string from_today = choices.period->label;
  choices.notes = {"\u201clast year\u201d read as the financial year (" + from_today +
                   "); tap to use the calendar year"};
  AnchorChoices(choices, vocab, today, [](const std::string&) {
    return std::vector<plugin::Row>{{nlohmann::json("2019-03-30 00:00:00")}};
  });
  ASSERT_NE(choices.period->label, from_today);
  EXPECT_EQ(choices.notes.front(), "\u201clast year\u201d read as the financial year (" +
                                       choices.period->label + "); tap to use the calendar year");
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// Whether the period of a card's choices overlaps the orders (3 Dec 2025 to 9 Jan 2026).
bool OverlapsTheOrders(const nlohmann::json& period) {
  return period.value("start", "") <= "2026-01-09" && period.value("end", "9999") > "2025-12-03";
}

TEST_F(EngineTest, TheBuilderOffersOldFileDataItsOwnPeriods) {
  clock_.Set(absl::FromCivil(absl::CivilSecond(2028, 6, 15, 12, 0, 0), absl::LocalTimeZone()));
  const nlohmann::ordered_json vocab = engine_->BuilderVocabulary(Context(), user_, source_.id);
  EXPECT_EQ(vocab["data_range"],
            (nlohmann::json{{"earliest", "2025-12-03"}, {"latest", "2026-01-09"}}));
  // The cards that name the data's last quarter or its financial year so far reach its rows
  // (the change cards compare whole months, which this short fixture lacks).
  int reaching = 0;
  for (const auto& card : vocab["cards"]) {
    const std::string id = card["id"];
    SCOPED_TRACE(id);
    if (id != "winning" && id != "lookup") continue;
    EXPECT_TRUE(OverlapsTheOrders(card["choices"]["period"])) << card["choices"]["period"];
    ++reaching;
  }
  EXPECT_EQ(reaching, 2) << vocab["cards"];
  bool any_with_data = false;
  for (const auto& period : vocab["builder_periods"]) {
    any_with_data = any_with_data || (period.value("has_data", false) && period.contains("start"));
  }
  EXPECT_TRUE(any_with_data) << vocab["builder_periods"];
}

}  // namespace
}  // namespace ks::answer
