// Question to card over a loaded table of one million orders, and the four stages of the road
// measured on their own with the same inputs: reading the question, writing its SQL, running
// the query, and shaping the rows. Each benchmark repeats one question many times and reports
// the median and the 95th percentile of the repetitions. Running the written SQL directly
// (BM_RawQuery) is the peer the whole road is compared with.
//
// Run: build/bench/answer_engine/bm_answer_engine --benchmark_min_warmup_time=0.1
#include <absl/strings/str_format.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/engine.h"
#include "answer/reader.h"
#include "answer/shape.h"
#include "answer/sql_writer.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/queries.h"
#include "app/source_cache.h"
#include "plugins/files/source.h"
#include "store/conversations.h"
#include "store/users.h"
#include "support/percentile.h"
#include "support/temp_dir.h"

namespace ks::answer {
namespace {

constexpr int kRows = 1000000;
constexpr int kRepetitions = 100;
constexpr char kQuestion[] = "sum of amount by region";

std::string OrdersCsv() {
  static const char* const kRegions[] = {"North", "South", "East", "West", "Central"};
  static const char* const kStatus[] = {"shipped", "cancelled", "returned"};
  std::mt19937 random(7);
  std::string csv = "order_id,order_date,region,status,amount\n";
  csv.reserve(static_cast<size_t>(kRows) * 40);
  const absl::CivilDay first(2024, 1, 1);
  for (int row = 0; row < kRows; ++row) {
    absl::StrAppendFormat(&csv, "%d,%s,%s,%s,%d.%02d\n", row + 1,
                          absl::FormatCivilTime(first + static_cast<int>(random() % 730)),
                          kRegions[random() % 5], kStatus[random() % 3], random() % 5000,
                          random() % 100);
  }
  return csv;
}

// One application with the orders loaded, shared by every benchmark of the run.
struct World {
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World()
      : cfg(settings::Parse(
            {{"KS_DATA_DIR", (dir / "data").string()}, {"KS_MAX_UPLOAD_BYTES", "1000000000"}})) {
    plugins::files::RegisterFilesPlugin();
    app = app::App::Open({.settings = &cfg});
    app->store().SetSetting("model.provider", "none", "bench");
    store::SourceSave form{.name = "Orders", .enabled = true};
    form.visibility.min_role = "user";
    source = app->sources().AddFile(Context(), OrdersCsv(), "orders.csv", "", form, "admin").first;
    engine = std::make_unique<Engine>(app::EngineServicesOf(*app));
    engine->vocab().GuessRoles(Context(), source.id, false);
    admin = store::UserByName(app->store(), "admin");
    assembled = engine->vocab().VocabFor(Context(), source.id);
    calendar = engine->TodayCalendar(Context());
    parsed = Parse(assembled.vocab, kQuestion, calendar);
    choices = parsed.choices;
    if (std::optional<Invalid> invalid = Check(assembled.vocab, choices, calendar)) throw *invalid;
    query = Generate(choices, assembled.vocab, calendar);
    ran = app::RunQuery(*app, Context(), &admin, "", assembled.opened, query.sql, 0);
  }

  ks::testing::TempDir dir;
  settings::Settings cfg;
  std::unique_ptr<app::App> app;
  store::Source source;
  std::unique_ptr<Engine> engine;
  store::User admin;
  VocabSource::Assembled assembled;
  Calendar calendar;
  Parsed parsed;
  Choices choices;
  Query query;
  Ran ran;
};

// Made on first use and closed at exit, which removes its data folder.
World& TheWorld() {
  static World world;
  return world;
}

using ks::testing::Percentile;

template <class Benchmark>
void Percentiles(Benchmark* bench) {
  bench->Iterations(1)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("p50", [](const std::vector<double>& v) { return Percentile(v, 0.5); })
      ->ComputeStatistics("p95", [](const std::vector<double>& v) { return Percentile(v, 0.95); });
}

void BM_QuestionToCard(benchmark::State& state) {
  World& world = TheWorld();
  int64_t query_ms = 0;
  for (auto _ : state) {
    const Card card = world.engine->Ask(Context(), {.user = world.admin,
                                                    .session_key = "bench",
                                                    .question = kQuestion,
                                                    .source_id = world.source.id});
    query_ms += card.query_ms;
    benchmark::DoNotOptimize(card.headline);
  }
  state.counters["query_ms"] = static_cast<double>(query_ms);
}
BENCHMARK(BM_QuestionToCard)->Apply(Percentiles);

void BM_Reading(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Parse(world.assembled.vocab, kQuestion, world.calendar));
  }
}
BENCHMARK(BM_Reading)->Apply(Percentiles);

void BM_Sql(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    Choices choices = world.parsed.choices;
    benchmark::DoNotOptimize(Check(world.assembled.vocab, choices, world.calendar));
    benchmark::DoNotOptimize(Generate(choices, world.assembled.vocab, world.calendar));
  }
}
BENCHMARK(BM_Sql)->Apply(Percentiles);

void BM_RawQuery(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    benchmark::DoNotOptimize(app::RunQuery(*world.app, Context(), &world.admin, "",
                                           world.assembled.opened, world.query.sql, 0));
  }
}
BENCHMARK(BM_RawQuery)->Apply(Percentiles);

// The same query kept in the result area of a browser session, as every asked question's is.
void BM_KeptQuery(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    benchmark::DoNotOptimize(app::RunQuery(*world.app, Context(), &world.admin, "bench-kept",
                                           world.assembled.opened, world.query.sql, 0));
  }
}
BENCHMARK(BM_KeptQuery)->Apply(Percentiles);

// The rows one asked question leaves in app.db: its conversation, the question and the answer.
void BM_StoredRows(benchmark::State& state) {
  World& world = TheWorld();
  store::Store& store = world.app->store();
  for (auto _ : state) {
    store::Question question{
        .conversation_id = store::CreateConversation(store, world.admin.id, kQuestion),
        .user_id = world.admin.id,
        .source_id = world.source.id,
        .text = kQuestion,
        .asked_by = "typed"};
    store::AddQuestion(store, question);
    store::Answer answer{.question_id = question.id, .status = "ok"};
    store::AddAnswer(store, answer);
  }
}
BENCHMARK(BM_StoredRows)->Apply(Percentiles);

void BM_Shaping(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ShapeWithRest(world.choices, world.query, world.ran.rows, {},
                                           world.assembled.vocab, world.calendar));
  }
}
BENCHMARK(BM_Shaping)->Apply(Percentiles);

void BM_Vocabulary(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.engine->vocab().Vocab(Context(), world.assembled.opened));
  }
}
BENCHMARK(BM_Vocabulary)->Apply(Percentiles);

}  // namespace
}  // namespace ks::answer
