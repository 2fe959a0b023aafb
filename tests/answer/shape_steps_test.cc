// The shared steps of shaping: pivoting, the Others row, totals, rounding, period phrases,
// axis names, signed figures and result cells.
#include "answer/shape_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "answer/shape.h"
#include "answer/shape_fixture.h"

namespace ks::answer {
namespace {

using Json = nlohmann::json;

// Builds a query with one key, region, and figures named m0, m1 and so on. A plain row is then the
// region followed by the figures; a compare row has its period tag in front. Tests of a single
// figure clear the keys, which removes the region cell from that layout.
Query Keyed(std::string shape, size_t measures = 1) {
  Query query;
  query.shape = std::move(shape);
  query.keys = {Key{.alias = "region", .column = "region"}};
  for (size_t i = 0; i < measures; ++i) query.measures.push_back("m" + std::to_string(i));
  return query;
}

// Four rows go in and three come out, because the empty one is skipped. A row too short for its
// figures gets gaps instead of being dropped. The text "x" is no number and becomes a gap, while
// "7.5" is read as 7.5, and a null label is shown as (blank).
TEST(ShapePivot, PlainRowsKeepOrderAndSkipShortOnes) {
  Query query = Keyed("plain", 2);
  const std::vector<plugin::Row> rows = {{"North", 5, "x"}, {}, {nullptr}, {"East", "7.5"}};
  const std::vector<PivotRow> got = Pivot(query, rows, testing::ShapeCalendar());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].labels, (std::vector<std::string>{"North"}));
  EXPECT_EQ(got[0].cur, (Figures{5.0, std::nullopt}));
  EXPECT_EQ(got[1].labels, (std::vector<std::string>{"(blank)"}));
  EXPECT_EQ(got[1].cur, (Figures{std::nullopt, std::nullopt}));
  EXPECT_EQ(got[2].cur, (Figures{7.5, std::nullopt}));
  EXPECT_TRUE(got[2].prev.empty());
}

// Rows with the same key are folded into one, in the order the keys are first seen, and the tag
// picks the side they fill. The unknown tag "other" still makes a row for East but fills neither
// side. The last row has a tag and no key, so it adds nothing.
TEST(ShapePivot, ComparePairsPeriodsByKey) {
  const std::vector<plugin::Row> rows = {{"previous", "West", 50},   {"current", "North", 120},
                                         {"previous", "North", 100}, {"current", "North", 130},
                                         {"other", "East", 1},       {"current"}};
  const std::vector<PivotRow> got = Pivot(Keyed("compare"), rows, testing::ShapeCalendar());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].labels.front(), "West");  // first seen, though only in the previous period
  EXPECT_EQ(got[0].cur, (Figures{std::nullopt}));
  EXPECT_EQ(got[0].prev, (Figures{50.0}));
  EXPECT_EQ(got[1].cur, (Figures{130.0}));  // a later row of the same tag replaces
  EXPECT_EQ(got[1].prev, (Figures{100.0}));
  EXPECT_EQ(got[2].labels.front(), "East");
  EXPECT_EQ(got[2].cur, (Figures{std::nullopt}));
  EXPECT_EQ(got[2].prev, (Figures{std::nullopt}));
  EXPECT_TRUE(got[2].whole.empty());
}

// Without keys both rows land in one entry. The tags decide where the figures go, not their order:
// the whole comes first here, and the part still ends up as the current figure.
TEST(ShapePivot, ShareFillsPartAndWhole) {
  Query query = Keyed("share");
  query.keys.clear();
  const std::vector<PivotRow> got =
      Pivot(query, {{"whole", 400}, {"part", 100}}, testing::ShapeCalendar());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cur, (Figures{100.0}));
  EXPECT_EQ(got[0].whole, (Figures{400.0}));
}

// Others is the figure over everything less the sum of the rows shown. These rows add up to 8 and
// 2, so a rest row of 10 and 2 leaves 2 and 0. The last case leaves 2.1234567891, which is rounded
// to 2.123457. The first figure decides whether there is a row at all.
TEST(ShapeOthers, OnlyWhenTheRestAddsSomething) {
  Choices choices;
  choices.top = Top{.n = 2};
  Query query = Keyed("plain", 2);
  query.rest = std::make_shared<Query>();
  const std::vector<PivotRow> rows = {PivotRow{.cur = {5.0, 1.0}}, PivotRow{.cur = {3.0, 1.0}}};
  const struct {
    std::vector<plugin::Row> rest;
    std::optional<Figures> want;
  } cases[] = {
      {{{10, 2}}, Figures{2.0, 0.0}},
      {{{8, 3}}, std::nullopt},                // first figure's Others is 0
      {{{8.0000000000001, 3}}, std::nullopt},  // within the tolerance
      {{{"ten", 3}}, std::nullopt},            // not a number
      {{{10}}, std::nullopt},                  // too short
      {{}, std::nullopt},                      // rest query not run
      {{{10.1234567891, 3}}, Figures{2.123457, 1.0}},
  };
  for (const auto& c : cases) EXPECT_EQ(OthersRow(choices, query, rows, c.rest), c.want);

  std::vector<PivotRow> missing = rows;
  // Now one shown row has no second figure. What is left over can't be known, so the whole row is
  // withheld even though the first figure would still give 10 - 8 = 2.
  missing[1].cur[1].reset();
  EXPECT_FALSE(OthersRow(choices, query, missing, {{10, 3}}));
  choices.top->n = 5;  // a top 5 that returned two rows
  EXPECT_FALSE(OthersRow(choices, query, rows, {{10, 3}}));
}

// Averages can't be added up, so their cell in the totals stays null: adding 1 and 3 would show a
// meaningless 4. The sum skips the missing figure of B and gives 2.
TEST(ShapeTotals, OnlyAddingMeasures) {
  Choices choices;
  choices.measures = {Measure{.name = "Avg", .agg = "avg"}, Measure{.name = "Sum", .agg = "sum"}};
  const Query query = Keyed("plain", 2);
  const std::vector<PivotRow> rows = {PivotRow{.labels = {"A"}, .cur = {1.0, 2.0}},
                                      PivotRow{.labels = {"B"}, .cur = {3.0, std::nullopt}}};
  const std::vector<Unit> units(2);
  AnswerTable table = BaseTable(choices, query, rows, units, VTable{});
  AddTotals(table, choices, rows, false);
  EXPECT_EQ(table.totals, (std::vector<Json>{"Total", nullptr, 2.0}));

  // With a single row a total would just repeat it, so none is added.
  AnswerTable one = BaseTable(choices, query, {rows[0]}, units, VTable{});
  AddTotals(one, choices, {rows[0]}, false);
  EXPECT_TRUE(one.totals.empty());

  // An average and a maximum leave no column that adds up, and then the totals are left empty
  // rather than made of nulls.
  choices.measures[1].agg = "max";
  AnswerTable none = BaseTable(choices, query, rows, units, VTable{});
  AddTotals(none, choices, rows, false);
  EXPECT_TRUE(none.totals.empty());
}

// The number of decimals is the first argument and the value the second. Halves move away from
// zero on both sides, so 2.5 gives 3 and -2.5 gives -3.
TEST(ShapeSteps, RoundHalfAwayFromZero) {
  EXPECT_EQ(Round(0, 2.5), 3);
  EXPECT_EQ(Round(0, -2.5), -3);
  EXPECT_EQ(Round(2, 1.005), 1.0);  // 1.005 is stored just below
  EXPECT_EQ(Round(6, 1.23456789), 1.234568);
}

// The phrase brings its own leading space, so it can be put straight after a word, and it is empty
// when there is no period. Labels that open with From or Before already carry their preposition;
// the others get "in". Ordinary first words lose their capital, but FY keeps its own.
TEST(ShapeSteps, InPeriod) {
  const auto phrase = [](std::optional<std::string> label) {
    Choices choices;
    if (label) choices.period = Period{.label = *label};
    return InPeriod(choices);
  };
  EXPECT_EQ(phrase(std::nullopt), "");
  EXPECT_EQ(phrase("From 5 Mar 2025"), " from 5 Mar 2025");
  EXPECT_EQ(phrase("Before 5 Mar 2025"), " before 5 Mar 2025");
  EXPECT_EQ(phrase("Calendar year 2024"), " in calendar year 2024");
  EXPECT_EQ(phrase("FY 2024-25"), " in FY 2024-25");
  // A month of every year is said as a period is.
  Choices july;
  // A month filter counts as a period even though no period is set: 7 gives July.
  july.filters = {Filter{.column = "date", .op = "month", .values = {7}}};
  EXPECT_EQ(InPeriod(july), " in July");
  // ... and so are days of every week.
  Choices mondays;
  // Weekdays are numbered from Monday as 1, and they take "on" rather than "in".
  mondays.filters = {Filter{.column = "date", .op = "weekday", .values = {1}}};
  EXPECT_EQ(InPeriod(mondays), " on Mondays");
}

// The line names the table and the filters but not the period. "All dates" appears when there is
// neither a period nor a date column. Once a date column is set it goes away again, even though
// there is still no period.
TEST(ShapeSteps, SupportingFilters) {
  VTable sales;
  sales.label = "Sales";
  Choices choices;
  choices.period = Period{.label = "FY 2024-25"};
  EXPECT_EQ(SupportingFilters(choices, sales), "From Sales.");
  choices.period.reset();
  choices.filters = {Filter{.column = "region", .op = "=", .values = {"North"}}};
  EXPECT_EQ(SupportingFilters(choices, sales), "From Sales, where region is North, all dates.");
  choices.date_column = "order_date";
  EXPECT_EQ(SupportingFilters(choices, sales), "From Sales, where region is North.");
}

// Works up from a chart without axes to share and change charts, reusing the same choices and
// query with small changes. The order matters: the renamed measure and the replaced key carry over
// to the later checks.
TEST(ShapeSteps, NameAxes) {
  const RegionFacts region;
  // A copy, because the vocabulary is a temporary that ends with this statement; a reference into
  // it would dangle.
  const VTable sales = *testing::SalesVocab().Table("sales");
  Choices choices;
  choices.measures = {
      Measure{.name = "Revenue", .column = "amount", .agg = "sum", .format = "money"}};
  Query query = Keyed("plain");

  // A pie has no axes to name, so both labels stay empty although a measure and a key are there.
  Chart pie{.type = "pie"};
  NameAxes(pie, choices, query, sales, region);
  EXPECT_EQ(pie.value_label, "");
  EXPECT_EQ(pie.category_label, "");

  // A percent unit on bars turns the value label into a share of the measure. The measure's first
  // letter is lowered to fit the phrase: Revenue becomes "Share of revenue".
  Chart share{.type = "bars", .unit = Unit{.kind = "percent"}};
  NameAxes(share, choices, query, sales, region);
  EXPECT_EQ(share.value_label, "Share of revenue");
  EXPECT_EQ(share.category_label, "Region");

  // An abbreviation keeps its capitals where Revenue lost one. The same chart is named a second
  // time, which also shows that old labels are replaced.
  choices.measures[0].name = "GST collected";
  NameAxes(share, choices, query, sales, region);
  EXPECT_EQ(share.value_label, "Share of GST collected");

  Chart change{.type = "change_bars"};
  query.keys = {Key{.alias = "fy", .column = "order_date", .grain = "fy"}};
  NameAxes(change, choices, query, sales, region);
  EXPECT_EQ(change.value_label, "Change in GST collected");
  EXPECT_EQ(change.category_label, "Financial year");

  // The short name of a quarter key is plain "Quarter". The table built below, which has a quarter
  // and a financial year side by side, spells out which kind of quarter it means.
  EXPECT_EQ(KeyName(Key{.column = "order_date", .grain = "quarter"}, sales), "Quarter");
  Choices grains;
  grains.measures = {Measure{.name = "Orders"}};
  const AnswerTable table =
      BaseTable(grains,
                Query{.keys = {Key{.alias = "q", .column = "order_date", .grain = "quarter"},
                               Key{.alias = "y", .column = "order_date", .grain = "fy"}}},
                {}, {}, sales);
  EXPECT_EQ(table.columns[0].label, "Quarter (financial year)");
  EXPECT_EQ(table.columns[1].label, "Financial year");
}

// Zero counts as positive and gets a plus. The minus is the typographic sign U+2212 and not a
// hyphen, so text compared with this output has to use the same character.
TEST(ShapeSteps, Signed) {
  const RegionFacts region;
  const Unit number{.kind = "number", .style = "indian"};
  EXPECT_EQ(Signed(number, 120, region), "+120");
  EXPECT_EQ(Signed(number, 0, region), "+0");
  EXPECT_EQ(Signed(number, -1500, region), "\u22121,500");
}

// The flag says that the best and the worst group are the same one, and then one chip is enough.
// With two groups the second chip appears when the worst one fell: 5 and 1 give a single chip, 5
// and -3 give two. When both fell, the best is said to have fallen least. A change that is not a
// number is treated as no change.
TEST(ShapeSteps, ChangeChips) {
  const struct {
    bool same;
    double best, worst;
    std::vector<std::pair<std::string, std::string>> want;  // label, tone
  } cases[] = {
      {true, 5, 5, {{"A grew", "up"}}},
      {true, -5, -5, {{"A fell", "down"}}},
      {true, 0, 0, {{"A held steady", "neutral"}}},
      {true, std::nan(""), std::nan(""), {{"A held steady", "neutral"}}},
      {false, 5, 1, {{"A grew fastest", "up"}}},
      {false, 5, -3, {{"A grew fastest", "up"}, {"B slipped", "down"}}},
      {false, 0, -3, {{"A held steady", "neutral"}, {"B slipped", "down"}}},
      {false, -1, -3, {{"A fell least", "down"}, {"B fell most", "down"}}},
  };
  for (const auto& c : cases) {
    const std::vector<SummaryChip> chips = ChangeChips("A", "B", c.same, c.best, c.worst);
    std::vector<std::pair<std::string, std::string>> got;
    for (const SummaryChip& chip : chips) got.emplace_back(chip.label, chip.tone);
    EXPECT_EQ(got, c.want) << c.best << " " << c.worst;
  }
  // The chip's value is written as a percentage with one decimal and the typographic minus.
  EXPECT_EQ(ChangeChips("A", "B", false, 5, -3)[1].value, "\u22123.0%");
}

// A time at exactly midnight is cut down to its day, judged by the clock as written: 00:00 at
// +05:30 also becomes the plain day. Half a second past midnight is not midnight, so the time
// stays, though the fraction itself is dropped from the text.
TEST(ShapeCells, ValueAndText) {
  EXPECT_EQ(CellValue(Json("2024-03-05T00:00:00Z")), Json("2024-03-05"));
  EXPECT_EQ(CellValue(Json("2024-03-05T00:00:01Z")), Json("2024-03-05T00:00:01Z"));
  EXPECT_EQ(CellValue(Json("2024-03-05T00:00:00.5Z")), Json("2024-03-05T00:00:00Z"));
  EXPECT_EQ(CellValue(Json("2024-03-05T00:00:00+05:30")), Json("2024-03-05"));
  EXPECT_EQ(CellValue(Json("2024-03-05T10:15:00+05:30")), Json("2024-03-05T10:15:00+05:30"));
  EXPECT_EQ(CellValue(Json("North")), Json("North"));
  EXPECT_EQ(CellValue(Json(3)), Json(3));
  // 86400 seconds is one whole day after the start of 1970, so midnight on 2 January, and it
  // shortens to the day. One second more keeps the time.
  EXPECT_EQ(std::get<std::string>(CellValue(Cell(absl::FromUnixSeconds(86400)))), "1970-01-02");
  EXPECT_EQ(std::get<std::string>(CellValue(Cell(absl::FromUnixSeconds(86401)))),
            "1970-01-02T00:00:01Z");

  // Whole decimals lose their fraction, and very large or very small ones switch to an exponent:
  // 123456.5 is written out, but 2500000.5 becomes 2.5000005e+06. Dates go through the same
  // shortening as above.
  const std::pair<Json, std::string> texts[] = {
      {nullptr, "(blank)"},
      {3.0, "3"},
      {-42.0, "-42"},
      {2.5, "2.5"},
      {1e20, "1e+20"},
      {0.00001, "1e-05"},
      {2500000.5, "2.5000005e+06"},
      {123456.5, "123456.5"},
      {7, "7"},
      {true, "true"},
      {"text", "text"},
      {"2024-03-05T00:00:00Z", "2024-03-05"},
  };
  for (const auto& [cell, want] : texts) EXPECT_EQ(CellText(cell), want) << cell.dump();
  // These are built as cells directly, since JSON text has no way to write them. They come out as
  // words and do not throw.
  EXPECT_EQ(CellText(Cell(std::numeric_limits<double>::quiet_NaN())), "NaN");
  EXPECT_EQ(CellText(Cell(std::numeric_limits<double>::infinity())), "+Inf");
  EXPECT_EQ(CellText(Cell(-std::numeric_limits<double>::infinity())), "-Inf");
  EXPECT_EQ(CellText(Cell(std::monostate{})), "(blank)");
}

// Shaping never fails, whatever the rows: short rows, cells of the wrong kind, an unknown table
// or a query shape it does not know.
TEST(ShapeWithRest, OddRowsNeverFail) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  // The tags in the first cells make some of these rows fit the compare and share shapes, so the
  // odd cells behind them are really read. Under the plain shape the same tags are just labels.
  const std::vector<plugin::Row> odd = {
      {},
      {nullptr, nullptr, nullptr},
      {Json::array({1, 2}), Json::object({{"a", 1}}), "x"},
      {"current", true, "12", 3.5, 7},
      {"whole", -1, std::nan("")},
      {"previous", "North"},
  };
  // Crosses five shapes, five outputs and two tables, fifty combinations in all, because a bad row
  // may be harmless in one and not in another. The unknown shape and the missing table belong to
  // the mix.
  for (const std::string shape : {"plain", "compare", "share", "distribution", "unknown"}) {
    for (const std::string output : {"", "trend", "share", "list", "change"}) {
      for (const std::string table : {"sales", "missing"}) {
        Choices choices;
        choices.table = table;
        choices.output = output;
        choices.measures = {Measure{.name = "Orders", .column = "*", .agg = "count"}};
        choices.groupings = {Grouping{.column = "region"}};
        choices.top = Top{.n = 1};
        Query query = Keyed(shape, 2);
        // A rest query and a rest row of text and null send the step that works out Others through
        // bad input too.
        query.rest = std::make_shared<Query>();
        const Shaped shaped = ShapeWithRest(choices, query, odd, {{"x", nullptr}}, vocab, calendar);
        EXPECT_FALSE(shaped.status.empty()) << shape << " " << output << " " << table;
        // Turning the answer into JSON is checked as well: the library throws on text that is not
        // valid UTF-8, which shaping alone would not reveal.
        EXPECT_NO_THROW(nlohmann::ordered_json(shaped).dump());

        // The query still names two figures while the choices now name none, so the two disagree.
        // No answer is expected here, just no exception.
        choices.measures.clear();
        EXPECT_NO_THROW(ShapeWithRest(choices, query, odd, {}, vocab, calendar));
      }
    }
  }
}

// Pins the limit between the two charts. Twelve groups still fit a waterfall, which has 14 steps,
// two more than the groups. With thirteen the chart changes to bars and has no steps.
TEST(ShapeCompare, TwelveGroupsWaterfallThirteenChangeBars) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices;
  choices.table = "sales";
  choices.output = "change";
  choices.measures = {Measure{.name = "Orders", .column = "*", .agg = "count"}};
  choices.groupings = {Grouping{.column = "product"}};
  choices.period = Period{.label = "FY 2024-25"};
  choices.compare = Period{.label = "FY 2023-24"};
  for (const auto& [groups, type, steps] :
       {std::tuple{12, "waterfall", 14u}, std::tuple{13, "change_bars", 0u}}) {
    std::vector<plugin::Row> rows;
    // Group i goes from 10 to 10 + i, so P0 does not change and the last group rises the most.
    // Both periods have a figure for each group, which keeps the rule on missing periods out of
    // this test.
    for (int i = 0; i < groups; ++i) {
      rows.push_back({"current", "P" + std::to_string(i), 10 + i});
      rows.push_back({"previous", "P" + std::to_string(i), 10});
    }
    const Shaped shaped = ShapeWithRest(choices, Keyed("compare"), rows, {}, vocab, calendar);
    ASSERT_TRUE(shaped.chart);
    EXPECT_EQ(shaped.chart->type, type);
    EXPECT_EQ(shaped.chart->steps.size(), steps);
    EXPECT_EQ(shaped.chart->highlight, 1);
  }
}

// A single-figure comparison of sales over two months, asked in either order.
struct TwoMonths {
  Vocab vocab = testing::SalesVocab();
  Calendar calendar = testing::ShapeCalendar();
  Choices choices;
  Query query;

  // The asked period goes with the rows tagged "current" and the other with "previous", whichever
  // comes first in time. Tests rely on that when they put January against February both ways
  // round.
  TwoMonths(Period asked, Period compared) {
    choices.table = "sales";
    choices.output = "change";
    choices.measures = {Measure{.name = "Sales", .column = "amount", .agg = "sum"}};
    choices.period = std::move(asked);
    choices.compare = std::move(compared);
    query = Keyed("compare");
    // No keys, so a row is just its tag and its figure.
    query.keys.clear();
  }
};

// The end dates are exclusive, so January ends on 1 February, the day February starts.
const Period kJanuary{.start = "2025-01-01", .end = "2025-02-01", .label = "Jan 2025"};
const Period kFebruary{.start = "2025-02-01", .end = "2025-03-01", .label = "Feb 2025"};

// The gap between one figure's two periods runs from the period named first (the asked one),
// whichever is earlier; without a figure for one of them there is no gap.
TEST(ShapeCompare, GapOfTwoPeriodsRunsFromTheFirstNamed) {
  // The headline follows the order in which the periods were named, but the value depends on the
  // top. Without a top it is the size of the gap, 20. With a plain top it is asked less compared,
  // so January 100 against February 120 gives -20. An ascending top turns that round and gives 20
  // again.
  const struct {
    Period asked, compared;
    plugin::Row asked_row, compared_row;
    std::optional<Top> top;
    double value;
    const char* headline;
  } cases[] = {
      {kFebruary,
       kJanuary,
       {"current", 120},
       {"previous", 100},
       Top{.n = 1},
       20,
       "Sales was 20 more in Feb 2025 than in Jan 2025 (120 vs 100)."},
      {kJanuary,
       kFebruary,
       {"current", 100},
       {"previous", 120},
       Top{.n = 1, .asc = true},
       20,
       "Sales was 20 less in Jan 2025 than in Feb 2025 (100 vs 120)."},
      {kJanuary,
       kFebruary,
       {"current", 100},
       {"previous", 120},
       std::nullopt,
       20,
       "Sales was 20 less in Jan 2025 than in Feb 2025 (100 vs 120)."},
      {kJanuary,
       kFebruary,
       {"current", 100},
       {"previous", 120},
       Top{.n = 1},
       -20,
       "Sales was 20 less in Jan 2025 than in Feb 2025 (100 vs 120)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headline);
    TwoMonths ask(c.asked, c.compared);
    // The helper sets its output to "change", which reads the periods by date, so it has to be
    // replaced before shaping.
    ask.choices.output = "difference";
    ask.choices.top = c.top;
    const Shaped shaped = ShapeWithRest(ask.choices, ask.query, {c.asked_row, c.compared_row}, {},
                                        ask.vocab, ask.calendar);
    EXPECT_EQ(shaped.headline, c.headline);
    EXPECT_EQ(shaped.value, c.value);
  }
  // Same question, but the compared period's row is there with a null figure. That must not be
  // read as zero, which would give a gap of 120.
  TwoMonths ask(kFebruary, kJanuary);
  ask.choices.output = "difference";
  const Shaped missing =
      ShapeWithRest(ask.choices, ask.query, {{"current", 120}, {"previous", nullptr}}, {},
                    ask.vocab, ask.calendar);
  EXPECT_NE(missing.status, "ok") << missing.headline;
  EXPECT_FALSE(missing.value.has_value());
}

// Unlike the gap above, a change is read in time order: both cases give 120 less 100 on a base of
// 100. Had the asked order counted, the second case would have been a fall.
TEST(ShapeCompare, ChangeRunsFromTheEarlierPeriodWhicheverWasAskedFirst) {
  // January 100, February 120: a rise of 20 % from January to February either way round.
  const struct {
    Period asked, compared;
    plugin::Row asked_row, compared_row;
  } cases[] = {
      {kFebruary, kJanuary, {"current", 120}, {"previous", 100}},
      {kJanuary, kFebruary, {"current", 100}, {"previous", 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked.label);
    TwoMonths ask(c.asked, c.compared);
    const Shaped shaped = ShapeWithRest(ask.choices, ask.query, {c.asked_row, c.compared_row}, {},
                                        ask.vocab, ask.calendar);
    // A position of 0 means the headline opens with these words. The two checks after it make sure
    // that February is named with the new figure and January with the old one.
    EXPECT_EQ(shaped.headline.find("Sales grew 20"), 0u) << shaped.headline;
    EXPECT_NE(shaped.headline.find("in Feb 2025 to"), std::string::npos) << shaped.headline;
    EXPECT_NE(shaped.headline.find("in Jan 2025."), std::string::npos) << shaped.headline;
    ASSERT_TRUE(shaped.chart);
    // The later period comes first in the tiles, whichever was asked for. The size is asserted
    // because the lines below index into them.
    ASSERT_EQ(shaped.chart->tiles.size(), 2u);
    EXPECT_EQ(shaped.chart->tiles[0].label, "Feb 2025");
    EXPECT_EQ(shaped.chart->tiles[0].value, 120.0);
    EXPECT_EQ(shaped.chart->tiles[1].label, "Jan 2025");
    ASSERT_EQ(shaped.table.rows.size(), 1u);
    const std::vector<nlohmann::json>& cells = shaped.table.rows.front();
    // There is no key, so the row starts straight with figures: the later one, the earlier one and
    // the change between them. At least one more cell follows, which is not compared here.
    ASSERT_GE(cells.size(), 4u);
    EXPECT_EQ(cells[0], 120);
    EXPECT_EQ(cells[1], 100);
    EXPECT_EQ(cells[2], 20);
  }
}

// A period without rows is unknown, not zero. Taking it as zero would make the whole of January
// look like growth, so the answer gives the one figure and says in the supporting line that there
// was nothing to compare with.
TEST(ShapeCompare, NeverAgainstAPeriodWithoutData) {
  // The month before the data starts: only the asked period has rows.
  TwoMonths single(kJanuary,
                   Period{.start = "2024-12-01", .end = "2025-01-01", .label = "Dec 2024"});
  const Shaped one = ShapeWithRest(single.choices, single.query, {{"current", 100}}, {},
                                   single.vocab, single.calendar);
  EXPECT_EQ(one.status, "ok");
  EXPECT_EQ(one.headline.find("grew"), std::string::npos) << one.headline;
  EXPECT_NE(one.supporting.find("There is no data for Dec 2024 to compare with."),
            std::string::npos)
      << one.supporting;
  for (const SummaryChip& chip : one.summary_chips) EXPECT_NE(chip.label, "Change");

  // The same rule for groups: North and East have current figures alone, so neither a waterfall
  // nor a headline about a rise may be built from them.
  TwoMonths grouped(kJanuary,
                    Period{.start = "2024-12-01", .end = "2025-01-01", .label = "Dec 2024"});
  grouped.choices.groupings = {Grouping{.column = "region"}};
  grouped.query = Keyed("compare");
  const Shaped many = ShapeWithRest(grouped.choices, grouped.query,
                                    {{"current", "North", 70}, {"current", "East", 30}}, {},
                                    grouped.vocab, grouped.calendar);
  ASSERT_TRUE(many.chart);
  EXPECT_NE(many.chart->type, "waterfall");
  EXPECT_EQ(many.headline.find("rose"), std::string::npos) << many.headline;
  EXPECT_NE(many.supporting.find("no data for Dec 2024"), std::string::npos) << many.supporting;
}

// "Were sales higher in Jan 2025 or in Feb 2025": the headline opens with the period above (the
// one below for a bottom), "Neither" when the two are equal, and nothing is answered when either
// period has no figure.
TEST(ShapeCompare, WhichOfTwoPeriodsNamesTheOneAbove) {
  // The two labels are what the headline must open with. The phrases differ in form, one with "in"
  // and one without, and that must not leak into the opening.
  const Period january{
      .phrase = "in Jan 2025", .start = "2025-01-01", .end = "2025-02-01", .label = "Jan 2025"};
  const Period february{
      .phrase = "Feb 2025", .start = "2025-02-01", .end = "2025-03-01", .label = "Feb 2025"};
  // January is the asked period throughout, so "current" is its figure. With 100 against 120 the
  // higher one is February and the lower one January. In the last two cases one period has no row,
  // and the period that does have one must not win by default.
  const struct {
    bool lower;
    std::vector<plugin::Row> rows;
    std::string status, opening;
  } cases[] = {
      {false, {{"current", 100}, {"previous", 120}}, "ok", "Feb 2025: "},
      {false, {{"current", 130}, {"previous", 120}}, "ok", "Jan 2025: "},
      {true, {{"current", 100}, {"previous", 120}}, "ok", "Jan 2025: "},
      {false, {{"current", 120}, {"previous", 120}}, "ok", "Neither: "},
      {false, {{"current", 100}}, "no_data", "No data"},
      {false, {{"previous", 100}}, "no_data", "No data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opening);
    TwoMonths ask(january, february);
    // Replaces the "change" output, and the top of one gives the direction: ascending asks for the
    // lower period.
    ask.choices.output = "comparison";
    ask.choices.top = Top{.n = 1, .asc = c.lower};
    const Shaped shaped =
        ShapeWithRest(ask.choices, ask.query, c.rows, {}, ask.vocab, ask.calendar);
    EXPECT_EQ(shaped.status, c.status);
    EXPECT_EQ(shaped.headline.find(c.opening), 0u) << shaped.headline;
  }
}

// An average can fall between whole numbers even when its column holds whole ones, so it gets two
// decimals, or one as a percentage. A count per customer is an average too. The rows are the same
// in each case, 12.25 and 7.5, and the sum still gets none: the measure decides, not the figures.
TEST(ShapeUnits, AveragesKeepTheDecimalsTheHeadlineShows) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  const struct {
    Measure measure;
    int want_decimals;
  } cases[] = {
      {{.name = "Average amount", .column = "amount", .agg = "avg"}, 2},
      {{.name = "Median amount", .column = "amount", .agg = "median"}, 2},
      {{.name = "Orders per customer", .column = "*", .agg = "count", .per = "customer_id"}, 2},
      {{.name = "Amount", .column = "amount", .agg = "sum"}, 0},
      {{.name = "Orders", .column = "*", .agg = "count"}, 0},
      {{.name = "Average sale", .column = "amount", .agg = "avg", .format = "money"}, 2},
      {{.name = "Average discount", .column = "discount_pct", .agg = "avg", .format = "percent"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.measure.name);
    Choices choices;
    choices.table = "sales";
    choices.measures = {c.measure};
    choices.groupings = {Grouping{.column = "region"}};
    const Shaped shaped = ShapeWithRest(choices, Keyed("plain"), {{"North", 12.25}, {"East", 7.5}},
                                        {}, vocab, calendar);
    ASSERT_GE(shaped.table.columns.size(), 2u);
    // The unit is optional, so it is checked before it is read. Column 0 is the region and column
    // 1 the measure.
    ASSERT_TRUE(shaped.table.columns[1].unit);
    EXPECT_EQ(shaped.table.columns[1].unit->decimals, c.want_decimals);
  }
}

TEST(ShapeShare, HeadlineAndTableRoundTheSameShare) {
  // 50.849999 %: once rounded it is 50.8; rounding 50.85 again would show 50.9 in the table.
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices part;
  part.table = "sales";
  part.output = "share";
  part.measures = {Measure{.name = "Amount", .column = "amount", .agg = "sum"}};
  part.share_of = {Filter{.column = "region", .op = "=", .values = {"North"}}};
  Query part_query = Keyed("share");
  // The share of one part has no groups, so the rows begin with the tag.
  part_query.keys.clear();
  const Shaped one = ShapeWithRest(part, part_query, {{"whole", 100000000}, {"part", 50849999}}, {},
                                   vocab, calendar);
  // The spaces around the figure keep a longer number that merely contains it from matching.
  // Headline, table and chip must agree on 50.8.
  EXPECT_NE(one.headline.find(" 50.8% "), std::string::npos) << one.headline;
  ASSERT_EQ(one.table.rows.size(), 1u);
  EXPECT_EQ(one.table.rows[0].back(), 50.8);
  ASSERT_FALSE(one.summary_chips.empty());
  EXPECT_EQ(one.summary_chips.front().value, "50.8%");

  // The same share reached another way: no part is named, so the whole is the sum of the groups.
  // 50849999 and 49150001 add up to 100000000, which gives North the same 50.849999 %.
  Choices groups = part;
  groups.share_of.clear();
  groups.groupings = {Grouping{.column = "region"}};
  const Shaped many = ShapeWithRest(groups, Keyed("plain"),
                                    {{"North", 50849999}, {"East", 49150001}}, {}, vocab, calendar);
  EXPECT_NE(many.headline.find(": 50.8% "), std::string::npos) << many.headline;
  ASSERT_FALSE(many.table.rows.empty());
  EXPECT_EQ(many.table.rows[0].back(), 50.8);
}

// Sales and Revenue are both the sum of amount, so they would show the same figure twice. The
// first name is kept and the second is dropped.
TEST(ShapeMeasures, ASynonymOfAMeasureIsShownOnce) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices;
  choices.table = "sales";
  choices.measures = {Measure{.name = "Sales", .column = "amount", .agg = "sum"},
                      Measure{.name = "Revenue", .column = "amount", .agg = "sum"},
                      Measure{.name = "Orders", .column = "*", .agg = "count"}};
  // The query still returns three figures. The dropped measure's figure has to go with it, or
  // Orders would show 1200 instead of 7.
  Query single = Keyed("plain", 3);
  single.keys.clear();
  const Shaped one = ShapeWithRest(choices, single, {{1200, 1200, 7}}, {}, vocab, calendar);
  EXPECT_EQ(one.headline.find("Revenue"), std::string::npos) << one.headline;
  ASSERT_TRUE(one.chart);
  ASSERT_EQ(one.chart->tiles.size(), 2u);
  EXPECT_EQ(one.chart->tiles[1].label, "Orders");
  EXPECT_EQ(one.chart->tiles[1].value, 7.0);
  // Units are matched to measures by position, so they have to shrink along with them.
  EXPECT_EQ(one.units.size(), 2u);

  // The same rule in a table with groups: the region and two measures remain, and North's row
  // skips the repeated 900 to end in 4.
  choices.groupings = {Grouping{.column = "region"}};
  const Shaped many =
      ShapeWithRest(choices, Keyed("plain", 3), {{"North", 900, 900, 4}, {"East", 300, 300, 3}}, {},
                    vocab, calendar);
  ASSERT_EQ(many.table.columns.size(), 3u);
  EXPECT_EQ(many.table.columns[1].label, "Sales");
  EXPECT_EQ(many.table.columns[2].label, "Orders");
  ASSERT_FALSE(many.table.rows.empty());
  EXPECT_EQ(many.table.rows[0], (std::vector<nlohmann::json>{"North", 900, 4}));
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// A top-one ranking whose query kept every group tied at the top names them all as a tie,
// with no winner and no lead of one over the other.
TEST(ShapeRanking, ATieAtTheTopNamesEveryTiedGroup) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  struct Case {
    bool asc;
    std::vector<plugin::Row> rows;
    std::string headline_start;
    // A default, so that the first two cases can leave the measure out and the last one can
    // replace it.
    Measure measure = {.name = "Sales", .column = "amount", .agg = "sum"};
  };
  const Case cases[] = {
      {false, {{"North", 520}, {"West", 520}}, "North and West tie for the highest"},
      {true, {{"East", 5}, {"North", 5}, {"South", 5}}, "East, North and South tie for the lowest"},
      // A largest of each group is the figure itself, not "the highest largest amount".
      {false,
       {{"North", 520}, {"West", 520}},
       "North and West tie for the highest amount,",
       {.name = "Largest amount", .column = "amount", .agg = "max"}},
  };
  for (const Case& c : cases) {
    // The top asks for one row, yet two or three are passed in. More rows than asked for is how a
    // tie reaches the shaping.
    const Choices choices{.table = "sales",
                          .measures = {c.measure},
                          .groupings = {{.column = "region"}},
                          .top = Top{.n = 1, .asc = c.asc},
                          .output = "ranking"};
    const Shaped shaped = ShapeWithRest(choices, Keyed("plain"), c.rows, {}, vocab, calendar);
    EXPECT_EQ(shaped.headline.find(c.headline_start), 0u) << shaped.headline;
    // A chip that says how far the winner is ahead makes no sense when the first rows are equal.
    for (const SummaryChip& chip : shaped.summary_chips) {
      EXPECT_EQ(chip.label.find("Ahead of"), std::string::npos) << chip.label;
    }
  }
  // One row is a plain winner.
  const Choices one{.table = "sales",
                    .measures = {{.name = "Sales", .column = "amount", .agg = "sum"}},
                    .groupings = {{.column = "region"}},
                    .top = Top{.n = 1},
                    .output = "ranking"};
  const Shaped winner = ShapeWithRest(one, Keyed("plain"), {{"West", 520}}, {}, vocab, calendar);
  EXPECT_EQ(winner.headline.find("tie"), std::string::npos) << winner.headline;
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// The gap between two named rows: taken in the order they were named, either way without a
// top, and no answer when a name picks no row or several.
TEST(ShapeDifference, GapOfTheTwoNamedRows) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  // The filter's values carry the order of the question. North is named first, while the rows
  // arrive with East first, so the test fails if the order of the rows is used by mistake.
  Choices choices{.table = "sales",
                  .measures = {{.name = "Quantity", .column = "quantity", .agg = "sum"}},
                  .groupings = {{.column = "region"}},
                  .filters = {{.column = "region", .op = "in", .values = {"North", "East"}}},
                  .output = "difference"};
  Query query = Keyed("difference");
  const std::vector<plugin::Row> rows = {{"East", 28}, {"North", 40}};
  struct Case {
    std::optional<Top> top;
    double value;
  };
  // North less East is 40 - 28 = 12. An ascending top turns the sign to -12, but the headline
  // stays the same because it follows the naming order.
  for (const Case& c :
       {Case{std::nullopt, 12}, Case{Top{.n = 1}, 12}, Case{Top{.n = 1, .asc = true}, -12}}) {
    choices.top = c.top;
    const Shaped shaped = ShapeWithRest(choices, query, rows, {}, vocab, calendar);
    EXPECT_EQ(shaped.status, "ok");
    EXPECT_EQ(shaped.value, c.value);
    EXPECT_EQ(shaped.headline, "North had 12 more Quantity than East (40 vs 28).");
  }
  // Back to no top, and the names are swapped while the rows stay as they were. The headline now
  // starts from East and says "less".
  choices.top.reset();
  choices.filters.front().values = {"East", "North"};
  EXPECT_EQ(ShapeWithRest(choices, query, rows, {}, vocab, calendar).headline,
            "East had 12 less Quantity than North (28 vs 40).");

  // Choosing one of several matches or counting a gap as zero would give a figure that looks right
  // and isn't, so each of these has to end without a value.
  const std::vector<std::vector<plugin::Row>> unsure = {
      {{"North", 40}},                              // East picks no row
      {{"East", 28}, {"North", 40}, {"North", 3}},  // North picks two
      {{"East", nullptr}, {"North", 40}},           // East has no figure
  };
  for (const std::vector<plugin::Row>& odd : unsure) {
    const Shaped shaped = ShapeWithRest(choices, query, odd, {}, vocab, calendar);
    EXPECT_EQ(shaped.status, "no_data") << shaped.headline;
    EXPECT_FALSE(shaped.value.has_value()) << shaped.headline;
  }
}

// Two years named as numbers pick their rows by number, whether the choices hold them as whole
// numbers or as decimals (read back from a card) and whether the year column comes back as
// either; a year with no row gives no answer.
TEST(ShapeDifference, GapOfTwoYearsNamedAsNumbers) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  // The region column stands in for a year column here: what is tested is how the named values are
  // matched to the cells of the first column.
  Choices choices{.table = "sales",
                  .measures = {{.name = "Quantity", .column = "quantity", .agg = "sum"}},
                  .groupings = {{.column = "region"}},
                  .top = Top{.n = 1},
                  .output = "difference"};
  const Query query = Keyed("difference");
  // Crosses both ways of holding the named years with both ways of returning them. The top makes
  // the value signed, 25 - 28 = -3, and the headline must say 2004 even when the value is held as
  // 2004.0.
  for (const std::vector<nlohmann::json>& years :
       {std::vector<nlohmann::json>{2004, 2003}, std::vector<nlohmann::json>{2004.0, 2003.0}}) {
    choices.filters = {{.column = "region", .op = "in", .values = years}};
    for (const std::vector<plugin::Row>& rows :
         {std::vector<plugin::Row>{{2003, 28}, {2004, 25}},
          std::vector<plugin::Row>{{2003.0, 28}, {2004.0, 25}}}) {
      const Shaped shaped = ShapeWithRest(choices, query, rows, {}, vocab, calendar);
      EXPECT_EQ(shaped.status, "ok");
      EXPECT_EQ(shaped.value, -3);
      EXPECT_EQ(shaped.headline, "2004 had 3 less Quantity than 2003 (25 vs 28).");
    }
    // 2003 is found and 2004 is not. The row for 2005 must not be taken in its place.
    const std::vector<plugin::Row> missing = {{2003.0, 28}, {2005.0, 25}};
    EXPECT_EQ(ShapeWithRest(choices, query, missing, {}, vocab, calendar).status, "no_data");
  }
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// The gap between two figures of the one row kept: the first measure less the second as the
// top asks, either way without one; no answer when no row or several are kept, or a figure is
// missing.
TEST(ShapeDifference, GapOfTwoFiguresOfOneRow) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices{.table = "sales",
                  .measures = {{.name = "Amount", .column = "amount", .agg = "max"},
                               {.name = "Quantity", .column = "quantity", .agg = "max"}},
                  .filters = {{.column = "region", .op = "=", .values = {"North"}}},
                  .output = "difference"};
  // Two figures and no key, so a row is just the amount and the quantity. The filter on region is
  // what brings the query down to one row.
  Query query = Keyed("difference", 2);
  query.keys.clear();
  struct Case {
    std::optional<Top> top;
    double value;
  };
  // Amount less quantity is 28 - 40 = -12 with a plain top and 12 with an ascending one. Without a
  // top the value is the size of the gap. The headline does not depend on it, since it follows the
  // order of the measures.
  for (const Case& c :
       {Case{std::nullopt, 12}, Case{Top{.n = 1}, -12}, Case{Top{.n = 1, .asc = true}, 12}}) {
    choices.top = c.top;
    const Shaped shaped = ShapeWithRest(choices, query, {{28, 40}}, {}, vocab, calendar);
    EXPECT_EQ(shaped.status, "ok");
    EXPECT_EQ(shaped.value, c.value);
    EXPECT_EQ(shaped.headline, "Amount was 12 less than Quantity (28 vs 40).");
  }
  // With two rows kept there is no telling which one was meant, so taking the first would be a
  // guess.
  const std::vector<std::vector<plugin::Row>> unsure = {
      {},                  // no row kept
      {{28, 40}, {3, 4}},  // two rows kept
      {{28, nullptr}},     // the second figure is missing
  };
  for (const std::vector<plugin::Row>& odd : unsure) {
    const Shaped shaped = ShapeWithRest(choices, query, odd, {}, vocab, calendar);
    EXPECT_NE(shaped.status, "ok") << shaped.headline;
    EXPECT_FALSE(shaped.value.has_value()) << shaped.headline;
  }
}

// A yes or no on two named rows: "Yes" when the first stands the asked way of the second (above
// for a top, below for a bottom), with both figures; a tie is no for either way.
TEST(ShapeDifference, YesOrNoOnTheTwoNamedRows) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices{.table = "sales",
                  .measures = {{.name = "Quantity", .column = "quantity", .agg = "sum"}},
                  .groupings = {{.column = "region"}},
                  .filters = {{.column = "region", .op = "in", .values = {"North", "East"}}},
                  .output = "yes_no"};
  const Query query = Keyed("difference");
  // East stays at 28, so North's figure and the direction alone decide the answer.
  struct Case {
    int north;
    bool below;
    const char* headline;
  };
  // The pairs with the same figure show that the direction turns the answer round: 40 is a yes for
  // above and a no for below. At 28 against 28 both directions say no, so the comparison has to be
  // strict.
  const Case cases[] = {
      {40, false, "Yes: North had 40 Quantity, East 28."},
      {40, true, "No: North had 40 Quantity, East 28."},
      {20, true, "Yes: North had 20 Quantity, East 28."},
      {20, false, "No: North had 20 Quantity, East 28."},
      {28, false, "No: North had 28 Quantity, East 28."},
      {28, true, "No: North had 28 Quantity, East 28."},
  };
  for (const Case& c : cases) {
    choices.top = Top{.n = 1, .asc = c.below};
    const std::vector<plugin::Row> rows = {{"East", 28}, {"North", c.north}};
    const Shaped shaped = ShapeWithRest(choices, query, rows, {}, vocab, calendar);
    EXPECT_EQ(shaped.status, "ok");
    EXPECT_EQ(shaped.headline, c.headline);
  }
  // A name that picks no row gives no answer rather than a guess.
  const Shaped unsure = ShapeWithRest(choices, query, {{"North", 40}}, {}, vocab, calendar);
  EXPECT_EQ(unsure.status, "no_data") << unsure.headline;
}

// An either-or on two named rows opens with the option that holds: the first word when the first
// named stands above the second (below for a bottom, as a smaller place does), the second word
// the other way, and neither on a tie.
TEST(ShapeDifference, EitherOrOnTheTwoNamedRows) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices{.table = "sales",
                  .measures = {{.name = "Quantity", .column = "quantity", .agg = "sum"}},
                  .groupings = {{.column = "region"}},
                  .filters = {{.column = "region", .op = "in", .values = {"North", "East"}}}};
  const Query query = Keyed("difference");
  // The output names the pair of words, North's figure is set against East's 28, and the flag says
  // whether the smaller figure holds the first word.
  struct Case {
    const char* output;
    int north;
    bool below;
    const char* headline;
  };
  // The words in the headline are those of the output's name. For places the smaller number is the
  // better one: 20 against 28 with the flag set reads as "Higher", not as "Lower".
  const Case cases[] = {
      {"more_or_less", 40, false, "More: North had 40 Quantity, East 28."},
      {"more_or_less", 20, false, "Less: North had 20 Quantity, East 28."},
      {"before_or_after", 20, true, "Before: North had 20 Quantity, East 28."},
      {"before_or_after", 40, true, "After: North had 40 Quantity, East 28."},
      {"higher_or_lower", 20, true, "Higher: North had 20 Quantity, East 28."},
      {"above_or_below", 28, false, "Neither: North had 28 Quantity, East 28."},
  };
  for (const Case& c : cases) {
    choices.output = c.output;
    choices.top = Top{.n = 1, .asc = c.below};
    const std::vector<plugin::Row> rows = {{"East", 28}, {"North", c.north}};
    const Shaped shaped = ShapeWithRest(choices, query, rows, {}, vocab, calendar);
    EXPECT_EQ(shaped.status, "ok");
    EXPECT_EQ(shaped.headline, c.headline);
  }
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// The earliest or latest year of a ranking is a year: written 1990, never 1,990.
TEST(ShapeYears, EarliestYearIsWrittenAsAYear) {
  // Uses a table of its own because the sales fixture has no year column. The column has no
  // samples, so the unit has to be settled without them.
  Vocab vocab;
  VTable table;
  table.ref = table.name = table.label = "finals";
  table.AddColumn({.name = "Year", .kind = "number"});
  table.AddColumn({.name = "Champion", .kind = "text"});
  vocab.AddTable(std::move(table));
  const Choices choices{.table = "finals",
                        .measures = {{.name = "Year", .column = "Year", .agg = "min"}},
                        .groupings = {{.column = "Champion"}},
                        .top = Top{.n = 1, .asc = true},
                        .output = "ranking"};
  Query query;
  query.shape = "plain";
  query.keys = {Key{.alias = "champion", .column = "Champion"}};
  query.measures = {"year"};
  // Runs once with a single winner and once with a tie, since the two headlines are worded
  // differently and both have to write the year without a separator.
  for (const std::vector<plugin::Row>& rows :
       {std::vector<plugin::Row>{{"Lions", 1990}},
        std::vector<plugin::Row>{{"Lions", 1990}, {"Hawks", 1990}}}) {
    const Shaped shaped = ShapeWithRest(choices, query, rows, {}, vocab, testing::ShapeCalendar());
    EXPECT_NE(shaped.headline.find("1990"), std::string::npos) << shaped.headline;
    EXPECT_EQ(shaped.headline.find("1,990"), std::string::npos) << shaped.headline;
    // Checked first, because reading the front of an empty list is undefined.
    ASSERT_FALSE(shaped.units.empty());
    EXPECT_EQ(shaped.units.front().kind, "year");
  }
}

// The edges of a time held, one row per person: the first and last year of each.
Vocab TermsVocab() {
  // The samples are what set these columns apart. From and Until hold four-digit years, Attendance
  // holds numbers of the same size under another kind of name, and Start has a fitting name with
  // figures far too large for a year.
  Vocab vocab;
  VTable table;
  table.ref = table.name = table.label = "terms";
  table.AddColumn({.name = "Name", .kind = "text"});
  table.AddColumn({.name = "From", .kind = "number", .samples = {"2004", "2010"}});
  table.AddColumn({.name = "Until", .kind = "number", .samples = {"2010", "2013"}});
  // Figures that look like years but are no edge of a time, and an edge that holds no years.
  table.AddColumn({.name = "Attendance", .kind = "number", .samples = {"1850", "2013"}});
  table.AddColumn({.name = "Start", .kind = "number", .samples = {"12500", "30000"}});
  vocab.AddTable(std::move(table));
  return vocab;
}

// The card of `first` less `second` on Ada Kwan's row, over TermsVocab's table.
Shaped ShapeGapOfOneRow(const Vocab& vocab, const char* first, const char* second,
                        const plugin::Row& row) {
  // Each figure is taken as a maximum, but the filter keeps one person, so it is simply that
  // person's value.
  const Choices choices{.table = "terms",
                        .measures = {{.name = first, .column = first, .agg = "max"},
                                     {.name = second, .column = second, .agg = "max"}},
                        .filters = {{.column = "Name", .op = "=", .values = {"Ada Kwan"}}},
                        .output = "difference"};
  // No keys are set, so the row passed in is just the two figures, first and second in that order.
  Query query;
  query.shape = "difference";
  query.measures = {"m0", "m1"};
  return ShapeWithRest(choices, query, {row}, {}, vocab, testing::ShapeCalendar());
}

// The last year less the first of one row is written with its years as years; figures that only
// look like years, or an edge named so that holds other figures, keep their separators.
TEST(ShapeYears, EdgesOfATimeHeldAreWrittenAsYears) {
  const Vocab vocab = TermsVocab();
  struct Case {
    const char* first;
    const char* second;
    plugin::Row row;
    const char* headline;
  };
  // The first gap is 2013 - 2010 = 3, with both years written plain. When one of the two is no
  // year, both are written as numbers, so even From shows as 2,010. The last gap is 12500 - 2010 =
  // 10,490.
  const Case cases[] = {
      {"Until", "From", {2013, 2010}, "Until was 3 more than From (2013 vs 2010)."},
      {"Attendance", "From", {2013, 2010}, "Attendance was 3 more than From (2,013 vs 2,010)."},
      {"Start", "Until", {12500, 2010}, "Start was 10,490 more than Until (12,500 vs 2,010)."},
  };
  for (const Case& c : cases) {
    const Shaped shaped = ShapeGapOfOneRow(vocab, c.first, c.second, c.row);
    EXPECT_EQ(shaped.headline, c.headline);
  }
}

// A list of the edges of one row shows them as years in its table.
TEST(ShapeYears, ListedEdgesCarryAYearUnit) {
  const Vocab vocab = TermsVocab();
  // A list has columns instead of measures, so the unit must be found from the column itself. 1850
  // would pass for a year by its size, but Attendance has to stay a number.
  const Choices choices{.table = "terms",
                        .filters = {{.column = "Name", .op = "=", .values = {"Ada Kwan"}}},
                        .columns = {"From", "Attendance"},
                        .output = "list"};
  Query query;
  query.shape = "plain";
  query.columns = {"From", "Attendance"};
  const Shaped shaped =
      ShapeWithRest(choices, query, {{2010, 1850}}, {}, vocab, testing::ShapeCalendar());
  ASSERT_EQ(shaped.table.columns.size(), 2u);
  ASSERT_TRUE(shaped.table.columns[0].unit.has_value());
  EXPECT_EQ(shaped.table.columns[0].unit->kind, "year");
  ASSERT_TRUE(shaped.table.columns[1].unit.has_value());
  EXPECT_EQ(shaped.table.columns[1].unit->kind, "number");
}

// A time still held has no last year: the card says the span is open, with no figure, rather
// than that nothing matched. A missing first year, or a missing figure that is no year, is plain
// no data.
TEST(ShapeYears, AnOpenEndSaysTheSpanIsStillOpen) {
  const Vocab vocab = TermsVocab();
  struct Case {
    const char* first;
    const char* second;
    plugin::Row row;
    bool open;
  };
  // The row holds Until or Start first and From second. A missing end with a known start means the
  // span still runs. A missing start says nothing of the kind, and Start is not a year here, so
  // its gap is ordinary missing data.
  const Case cases[] = {
      {"Until", "From", {nullptr, 2010}, true},
      {"Until", "From", {2013, nullptr}, false},
      {"Start", "From", {nullptr, 2010}, false},
  };
  for (const Case& c : cases) {
    const Shaped shaped = ShapeGapOfOneRow(vocab, c.first, c.second, c.row);
    EXPECT_EQ(shaped.status, "no_data");
    EXPECT_FALSE(shaped.value.has_value());
    // Comparing with the flag checks both directions: the open wording must appear in the first
    // case and be absent from the others, and the plain wording the other way round.
    EXPECT_EQ(shaped.headline.find("still open") != std::string::npos, c.open) << shaped.headline;
    EXPECT_EQ(shaped.headline.find("No data") != std::string::npos, !c.open) << shaped.headline;
  }
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// The row at the earliest or latest day of a date column shows that day, never a figure read
// from the date; rows at the same day are all named as equals.
TEST(ShapeDayRanking, ShowsTheDayAndNamesEveryRowAtIt) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  // The direction sets both the aggregate and the wording: ascending takes the minimum and says
  // "earliest", otherwise the maximum and "latest". In the second case the cell is a time at
  // midnight and must still be written as a day.
  struct Case {
    bool asc;
    std::vector<plugin::Row> rows;
    std::string headline;
  };
  const Case cases[] = {
      {false, {{"North", "2021-05-06"}}, "North has the latest order date: 6 May 2021."},
      {true, {{"East", "2019-01-02T00:00:00Z"}}, "East has the earliest order date: 2 Jan 2019."},
      {false,
       {{"North", "2021-05-06"}, {"West", "2021-05-06"}},
       "North and West share the latest order date: 6 May 2021."},
  };
  for (const Case& c : cases) {
    const Choices choices{
        .table = "sales",
        .measures = {{.name = "order_date", .column = "order_date", .agg = c.asc ? "min" : "max"}},
        .groupings = {{.column = "region"}},
        .top = Top{.n = 1, .asc = c.asc},
        .output = "ranking"};
    const Shaped shaped = ShapeWithRest(choices, Keyed("plain"), c.rows, {}, vocab, calendar);
    EXPECT_EQ(shaped.headline, c.headline);
    // The tied rows are merged in the headline but not in the table, where each keeps its own
    // line.
    EXPECT_EQ(shaped.table.rows.size(), c.rows.size());
  }
  // A ranking of a figure is shaped as before, and so is a cell that holds no day.
  const Choices summed{.table = "sales",
                       .measures = {{.name = "Sales", .column = "amount", .agg = "sum"}},
                       .groupings = {{.column = "region"}},
                       .top = Top{.n = 1},
                       .output = "ranking"};
  const Shaped figure = ShapeWithRest(summed, Keyed("plain"), {{"West", 520}}, {}, vocab, calendar);
  EXPECT_EQ(figure.headline.find("has the latest"), std::string::npos) << figure.headline;
  const Choices dated{.table = "sales",
                      .measures = {{.name = "order_date", .column = "order_date", .agg = "max"}},
                      .groupings = {{.column = "region"}},
                      .top = Top{.n = 1},
                      .output = "ranking"};
  // The choices ask for the latest day, but "soon" can't be read as one. The day wording is then
  // dropped rather than built around a text that is no date.
  const Shaped odd = ShapeWithRest(dated, Keyed("plain"), {{"West", "soon"}}, {}, vocab, calendar);
  EXPECT_EQ(odd.headline.find("has the latest"), std::string::npos) << odd.headline;
}

}  // namespace
}  // namespace ks::answer
