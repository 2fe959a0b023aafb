// The home page and the briefs of a person who sees 50 sources, read from stored rows, against
// plain SELECTs of those same rows (BM_PlainSelects), the peer they are compared with;
// BM_HomeUndecoded is the first page over cards this process never decoded. Each
// benchmark repeats its read and reports the median and the 95th percentile.
//
// Run: build/bench/brief/bm_brief --benchmark_min_warmup_time=0.1
#include <absl/strings/str_cat.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "brief/scheduler.h"
#include "store/briefs.h"
#include "store/home_state.h"
#include "store/sources.h"
#include "store/users.h"
#include "support/percentile.h"
#include "support/temp_dir.h"

namespace ks::brief {
namespace {

constexpr int kSources = 50;
constexpr int kRepetitions = 50;

// Eight home cards of the source, as a refresh stores them; each round's differ.
std::string CardsOf(int64_t source_id, int round = 0) {
  std::vector<HomeCard> cards;
  for (int i = 0; i < 8; ++i) {
    HomeCard card{.kind = "ranking",
                  .title = absl::StrCat("Who's winning? ", round),
                  .question = "top regions"};
    card.choices = {.v = 1, .source_id = source_id, .table = "orders", .output = "ranking"};
    card.choices.measures = {{.name = "Amount", .column = "amount", .agg = "sum"}};
    card.choices.groupings = {{.column = absl::StrCat("region_", i)}};
    card.source_id = source_id;
    card.score = 100 - i;
    cards.push_back(std::move(card));
  }
  return nlohmann::json(cards).dump();
}

struct World {
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World() : cfg(settings::Parse({{"KS_DATA_DIR", (dir / "data").string()}})) {
    app = app::App::Open({.settings = &cfg});
    app->store().SetSetting("model.provider", "none", "bench");
    engine = std::make_unique<answer::Engine>(app::EngineServicesOf(*app));
    scheduler =
        std::make_unique<Scheduler>(SchedulerDeps{.app = app.get(), .engine = engine.get()});
    user = store::CreateUser(app->store(),
                             {.username = "uma", .password = "password-1", .role = "user"});
    for (int i = 0; i < kSources; ++i) {
      store::SourceSave form{
          .name = absl::StrCat("Source ", i), .plugin = "files", .enabled = true};
      form.visibility.min_role = "user";
      const int64_t id = store::CreateSource(app->store(), form).id;
      store::SaveHomeCards(app->store(), id, CardsOf(id));
      std::vector<store::BriefCard> brief;
      for (int c = 0; c < 4; ++c) {
        brief.push_back({.source_id = id,
                         .kind = "total",
                         .title = "Amount",
                         .value_text = "$1,516",
                         .delta_text = "-1.2%",
                         .position = c});
      }
      store::ReplaceBrief(app->store(), id, brief);
    }
  }

  ks::testing::TempDir dir;
  settings::Settings cfg;
  std::unique_ptr<app::App> app;
  std::unique_ptr<answer::Engine> engine;
  std::unique_ptr<Scheduler> scheduler;
  store::User user;
};

World& TheWorld() {
  static World world;
  return world;
}

using ks::testing::Percentile;

template <class Benchmark>
void Percentiles(Benchmark* bench) {
  bench->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond)
      ->ComputeStatistics("p50", [](const std::vector<double>& v) { return Percentile(v, 0.5); })
      ->ComputeStatistics("p95", [](const std::vector<double>& v) { return Percentile(v, 0.95); });
}

void BM_Home(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.scheduler->Home(Context(), world.user, 0));
  }
}
BENCHMARK(BM_Home)->Apply([](auto* bench) { Percentiles(bench); });

// The first home page after every source's cards were stored by another process (or before a
// restart): nothing decoded is kept yet. A refresh itself leaves its cards decoded.
void BM_HomeUndecoded(benchmark::State& state) {
  World& world = TheWorld();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (const store::Source& source : store::Sources(world.app->store())) {
      store::SaveHomeCards(world.app->store(), source.id, CardsOf(source.id, round));
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(world.scheduler->Home(Context(), world.user, 0));
  }
}
BENCHMARK(BM_HomeUndecoded)->Apply([](auto* bench) { Percentiles(bench); });

void BM_Briefs(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.scheduler->Read(Context(), world.user, 0));
  }
}
BENCHMARK(BM_Briefs)->Apply([](auto* bench) { Percentiles(bench); });

// The rows both pages read, selected and copied out as text.
void BM_PlainSelects(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    size_t bytes = world.app->store().Read([](store::Conn& conn) {
      size_t total = 0;
      for (const char* sql : {"SELECT * FROM sources ORDER BY name", "SELECT * FROM home_state",
                              "SELECT * FROM brief_cards ORDER BY source_id, position",
                              "SELECT * FROM refresh_state"}) {
        store::Stmt stmt = conn.Prepare(sql);
        while (stmt.Step()) {
          for (int column = 0; column < 4; ++column) total += stmt.Text(column).size();
        }
      }
      return total;
    });
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PlainSelects)->Apply([](auto* bench) { Percentiles(bench); });

}  // namespace
}  // namespace ks::brief
