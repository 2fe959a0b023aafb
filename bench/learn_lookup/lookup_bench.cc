// Looking a question up among verified answers by words (no embedding model), against SQLite
// FTS5 ranking the same stored questions with bm25(), same queries, same run. Prints one row
// per number of verified answers: our time per lookup, the peer's, and the ratio.
//
// Usage: bm_learn_lookup [seconds per measurement, default 1]

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "answer/question_compare.h"
#include "learn/learner.h"
#include "reader/vocab_json.h"
#include "store/store.h"
#include "store/verified.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::bench {
namespace {

const char* const kAggregates[] = {"total", "average", "count of", "top 5", "median"};
const char* const kMeasures[] = {"sales", "amount", "revenue",  "profit", "cost",
                                 "units", "orders", "discount", "margin", "tax"};
const char* const kGroups[] = {"region",  "customer", "product",  "month", "quarter",
                               "channel", "store",    "category", "city",  "team"};
const char* const kFilters[] = {"",
                                "in 2024",
                                "last month",
                                "this year",
                                "for north",
                                "for acme",
                                "excluding returns",
                                "for online orders",
                                "in the first half",
                                "since january",
                                "for new customers",
                                "over 1000",
                                "with free shipping",
                                "for the west coast",
                                "in q3",
                                "for paid invoices",
                                "for repeat buyers",
                                "on weekends",
                                "for premium plans",
                                "in europe"};

// The n-th stored question: every mix of the word lists above, 10,000 in all.
std::string StoredQuestion(int n) {
  const int filters = std::size(kFilters), groups = std::size(kGroups);
  const int measures = std::size(kMeasures);
  const std::string filter = kFilters[n % filters];
  n /= filters;
  const std::string group = kGroups[n % groups];
  n /= groups;
  const std::string measure = kMeasures[n % measures];
  n /= measures;
  return absl::StrCat(kAggregates[n % std::size(kAggregates)], " ", measure, " by ", group,
                      filter.empty() ? "" : " ", filter);
}

// Questions as people type them: half reworded stored questions, half unrelated.
std::vector<std::string> Queries() {
  std::vector<std::string> out;
  for (int i = 0; i < 50; ++i) {
    const int n = (i * 197) % 10000;
    out.push_back(absl::StrCat("show me the ", kMeasures[(n / 200) % 10], " per ",
                               kGroups[(n / 20) % 10], " ", kFilters[n % 20]));
    out.push_back(absl::StrCat("how many employees joined ", kFilters[(i * 7) % 20], " week ", i));
  }
  return out;
}

answer::Vocab SalesVocab() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 1,
    "tables": [{"ref": "orders", "rows": 100, "columns": [
      {"name": "order_date", "kind": "date"},
      {"name": "amount", "kind": "number", "role": "measure", "main": true},
      {"name": "customer", "kind": "text", "samples": ["Acme", "Zenith"]},
      {"name": "region", "kind": "text", "samples": ["North", "South"]}]}]})"));
}

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(absl::StrCat(what, ": ", sqlite3_errmsg(db)));
  }
}

// SQLite FTS5 over the same questions in a file of its own.
class FtsPeer {
 public:
  FtsPeer(const std::string& path, int answers) {
    Check(sqlite3_open(path.c_str(), &db_), db_, "open");
    Check(sqlite3_exec(db_, "CREATE VIRTUAL TABLE q USING fts5(question); BEGIN", nullptr, nullptr,
                       nullptr),
          db_, "create");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db_, "INSERT INTO q (question) VALUES (?)", -1, &insert, nullptr), db_,
          "prepare");
    for (int i = 0; i < answers; ++i) {
      const std::string text = StoredQuestion(i);
      sqlite3_bind_text(insert, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      Check(sqlite3_step(insert), db_, "insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_, "commit");
    Check(sqlite3_prepare_v2(db_, "SELECT rowid FROM q WHERE q MATCH ? ORDER BY bm25(q) LIMIT 1",
                             -1, &find_, nullptr),
          db_, "prepare");
  }
  ~FtsPeer() {
    sqlite3_finalize(find_);
    sqlite3_close(db_);
  }

  // The best-ranked row holding any of the question's words, or 0.
  int64_t Lookup(const std::string& question) {
    std::vector<std::string> words;
    for (absl::string_view word :
         absl::StrSplit(question, absl::ByAnyChar(" ,.?"), absl::SkipEmpty())) {
      words.push_back(absl::StrCat("\"", absl::AsciiStrToLower(word), "\""));
    }
    const std::string match = absl::StrJoin(words, " OR ");
    sqlite3_bind_text(find_, 1, match.c_str(), static_cast<int>(match.size()), SQLITE_TRANSIENT);
    int64_t id = 0;
    if (sqlite3_step(find_) == SQLITE_ROW) id = sqlite3_column_int64(find_, 0);
    sqlite3_reset(find_);
    return id;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
};

// Microseconds per call of `lookup` over every query, repeated for at least `seconds`.
double MicrosPerLookup(const std::vector<std::string>& queries, double seconds,
                       const std::function<void(const std::string&)>& lookup) {
  using Clock = std::chrono::steady_clock;
  for (const std::string& q : queries) lookup(q);  // warm caches first
  const auto start = Clock::now();
  int64_t calls = 0;
  do {
    for (const std::string& q : queries) lookup(q);
    calls += static_cast<int64_t>(queries.size());
  } while (std::chrono::duration<double>(Clock::now() - start).count() < seconds);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
         static_cast<double>(calls);
}

void Run(double seconds) {
  const answer::Vocab vocab = SalesVocab();
  const std::vector<std::string> queries = Queries();
  const settings::Settings settings;
  std::printf("| verified answers | ours (Lookup) | SQLite FTS5 bm25() | ratio | matched |\n");
  std::printf("|---|---|---|---|---|\n");
  for (int answers : {100, 1000, 10000}) {
    ks::testing::TempDir dir;
    const vault::Vault vault = vault::Vault::New(std::string(32, 'k'));
    auto store = store::Store::Open(dir / "app.db", &vault, store::OpenOptions{.password_cost = 4});
    int64_t source = 0;
    store->Write([&](store::Conn& conn) {
      const std::string now = store->Now();
      conn.Run(
          "INSERT INTO sources (name, plugin, created_at, updated_at) VALUES ('Sales', 'files', "
          "?, ?)",
          now, now);
      source = conn.LastInsertId();
    });
    for (int i = 0; i < answers; ++i) {
      store::VerifiedAnswer answer{.source_id = source,
                                   .question = StoredQuestion(i),
                                   .question_norm = answer::NormaliseQuestion(StoredQuestion(i)),
                                   .sql = "SELECT 1"};
      store::AddVerified(*store, answer);
    }
    learn::Learner learner(
        learn::LearnerServices{
            .store = store.get(),
            .settings = &settings,
            .vocab_for = [&](const Context&, int64_t) { return vocab; },
            .calendar =
                [](const Context&) {
                  return answer::Calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
                },
            .embedder_for = [](const Context&) { return std::unique_ptr<llm::Embedder>(); }},
        learn::LearnerOptions{});
    const Context ctx;
    int matched = 0;
    for (const std::string& q : queries) matched += learner.Lookup(ctx, source, q) ? 1 : 0;
    const double ours = MicrosPerLookup(
        queries, seconds, [&](const std::string& q) { (void)learner.Lookup(ctx, source, q); });

    FtsPeer peer((dir / "fts.db").string(), answers);
    const double fts =
        MicrosPerLookup(queries, seconds, [&](const std::string& q) { (void)peer.Lookup(q); });
    std::printf("| %d | %.1f µs | %.1f µs | %.2f | %d of %zu |\n", answers, ours, fts, ours / fts,
                matched, queries.size());
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace ks::bench

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  ks::bench::Run(seconds > 0 ? seconds : 1.0);
  return 0;
}
