// Shaping answers of 1, 1,000 and 5,000 rows, by kind. BM_Pivot is the peer: gathering the
// same rows into keyed figures, the least any shaping must do; the ratio of a shaper to it is
// what the sentences, chips, chart, table and follow-ups cost on top.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "answer/shape.h"
#include "answer/shape_fixture.h"

namespace ks::answer {
namespace {

// Builds made-up query answers of n rows and times turning them into shaped answers, one benchmark
// per kind of output. A maker function fills a Case with the user's choices, the query that would
// answer them and the rows it would return; these three must agree, since the shaper gets them
// together. RunShape builds the Case before the timed loop, so only the shaping is measured.
// BM_Pivot and BM_ShapedJson both start from the ranking rows, which makes their times comparable
// with BM_ShapeRanking at the same size.
struct Case {
  Choices choices;
  Query query;
  std::vector<plugin::Row> rows;
};

Choices Orders(std::string output) {
  Choices choices;
  choices.table = "sales";
  // The makers name these measures in lower case in query.measures and put their values at the end
  // of each row in this order, so a change here must be repeated there.
  choices.measures = {
      Measure{.name = "Orders", .column = "*", .agg = "count"},
      Measure{.name = "Sales", .column = "amount", .agg = "sum", .format = "money"}};
  choices.date_column = "order_date";
  choices.period = testing::ShapeCalendar().Make("fy", "fy", false, absl::CivilDay(2024, 4, 1),
                                                 absl::CivilDay(2025, 4, 1));
  choices.output = std::move(output);
  return choices;
}

Case Ranking(int64_t n) {
  Case c{Orders("ranking"), {}, {}};
  c.choices.groupings = {Grouping{.column = "product"}};
  c.query.shape = "plain";
  c.query.keys = {Key{.alias = "product", .column = "product"}};
  c.query.measures = {"orders", "sales"};
  for (int64_t i = 0; i < n; ++i) {
    // Both measures fall as i grows, so the rows arrive largest first. At 5,000 rows the last has
    // 95001 orders, still positive.
    c.rows.push_back({"Product " + std::to_string(i), 100000 - i, 2500000.5 - 17.25 * i});
  }
  return c;
}

Case Trend(int64_t n) {
  Case c{Orders("trend"), {}, {}};
  c.choices.groupings = {Grouping{.column = "order_date", .grain = "day"}};
  c.query.shape = "plain";
  c.query.keys = {Key{.alias = "day", .column = "order_date", .grain = "day"}};
  c.query.measures = {"orders", "sales"};
  const absl::CivilDay first(2010, 1, 1);
  for (int64_t i = 0; i < n; ++i) {
    // Since 7919 shares no factor with 1000, the counts jump about (0, 919, 838) and take every
    // value from 0 to 999 before repeating, while the dates rise without gaps.
    c.rows.push_back(
        {FormatDay(first + i), (i * 7919) % 1000, 1234.5 * static_cast<double>(i % 97)});
  }
  return c;
}

Case Change(int64_t n) {
  Case c{Orders("change"), {}, {}};
  c.choices.groupings = {Grouping{.column = "customer_id"}};
  // Reads the period that Orders has set, so Orders must come first.
  c.choices.compare = testing::ShapeCalendar().Previous(*c.choices.period);
  c.query.shape = "compare";
  c.query.keys = {Key{.alias = "customer", .column = "customer_id"}};
  c.query.measures = {"orders", "sales"};
  for (int64_t i = 0; i < n; ++i) {
    const std::string key = "C" + std::to_string(i);
    // Each customer gives two rows, told apart by the first value, which stands before the key.
    // Sales always rise by 100, but orders go both ways: customer 0 goes from 40 to 50, customer
    // 13 from 53 to 50.
    c.rows.push_back({"current", key, 50 + i % 13, 900.0 + static_cast<double>(i)});
    c.rows.push_back({"previous", key, 40 + i % 17, 800.0 + static_cast<double>(i)});
  }
  return c;
}

Case List(int64_t n) {
  Case c{Orders("list"), {}, {}};
  // Orders fills in measures; a list has none, only plain columns, and each row follows their
  // order.
  c.choices.measures.clear();
  c.choices.columns = {"customer_id", "amount", "order_date"};
  c.query.shape = "plain";
  c.query.columns = c.choices.columns;
  for (int64_t i = 0; i < n; ++i) {
    c.rows.push_back(
        {"C" + std::to_string(i), 12.5 * static_cast<double>(i), "2024-03-05T00:00:00Z"});
  }
  return c;
}

void RunShape(benchmark::State& state, Case (*make)(int64_t)) {
  const Case c = make(state.range(0));
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ShapeWithRest(c.choices, c.query, c.rows, {}, vocab, calendar));
  }
  // Counts n per iteration, which for Change means customers, not its 2n rows.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Pivot(benchmark::State& state) {
  const Case c = Ranking(state.range(0));
  const Calendar calendar = testing::ShapeCalendar();
  for (auto _ : state) benchmark::DoNotOptimize(Pivot(c.query, c.rows, calendar));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ShapeRanking(benchmark::State& state) { RunShape(state, Ranking); }
void BM_ShapeTrend(benchmark::State& state) { RunShape(state, Trend); }
void BM_ShapeChange(benchmark::State& state) { RunShape(state, Change); }
void BM_ShapeList(benchmark::State& state) { RunShape(state, List); }

// The shaped answer as the card's JSON text.
void BM_ShapedJson(benchmark::State& state) {
  const Case c = Ranking(state.range(0));
  const Shaped shaped = ShapeWithRest(c.choices, c.query, c.rows, {}, testing::SalesVocab(),
                                      testing::ShapeCalendar());
  // The conversion to a JSON value is inside the loop too, so the time covers building the tree as
  // well as writing the text.
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json(shaped).dump());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Pivot)->Arg(1)->Arg(1000)->Arg(5000);
BENCHMARK(BM_ShapeRanking)->Arg(1)->Arg(1000)->Arg(5000);
BENCHMARK(BM_ShapeTrend)->Arg(1)->Arg(1000)->Arg(5000);
BENCHMARK(BM_ShapeChange)->Arg(1)->Arg(1000)->Arg(5000);
BENCHMARK(BM_ShapeList)->Arg(1)->Arg(1000)->Arg(5000);
BENCHMARK(BM_ShapedJson)->Arg(1)->Arg(1000)->Arg(5000);

}  // namespace
}  // namespace ks::answer
