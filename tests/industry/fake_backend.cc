/*
 * Stands in for the application behind the industry service, with one in-memory DuckDB connection
 * for the source's rows and a FakeState for what the application stores. Open hands out sources
 * that forward their SQL to Query, which runs one statement at a time under db_mu_. Begin hands
 * out a transaction that queues its writes as functions; Commit runs them on the state under mu,
 * and a transaction dropped before that leaves the state as it was. The failure switches are
 * checked when a write is queued, so an injected error comes before any change.
 */
#include "industry/fake_backend.h"

#include <thread>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::industry {
namespace {

class FakeSource final : public OpenSource {
 public:
  explicit FakeSource(FakeBackend& backend) : backend_(backend) {}
  // Quotes a name for SQL and doubles the quotes inside it: a"b becomes "a""b".
  std::string Ident(std::string_view name) const override {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  }
  std::vector<std::vector<std::string>> RunQuery(std::string_view sql, std::string_view,
                                                 int max_rows, const User&) override {
    auto rows = backend_.Query(sql);
    // The query runs in full and the surplus is cut off afterwards: 5 rows with max_rows 2 leave
    // the first 2. A negative limit turns into a huge size_t, so nothing is cut.
    if (rows.size() > static_cast<size_t>(max_rows)) rows.resize(max_rows);
    // Widen the window in which two unserialised operations would interleave.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return rows;
  }

 private:
  FakeBackend& backend_;
};

// Collects writes and applies them all at commit, as a database transaction would; like one,
// it does not stop two transactions from both inserting.
class FakeTransaction final : public Transaction {
 public:
  explicit FakeTransaction(FakeBackend& backend) : backend_(backend) {}
  int64_t PutMeasure(int64_t, const NewMeasure& m) override {
    FailIfAsked("PutMeasure");
    // Calls are counted from 1 across all transactions of the backend, so 0 never matches. A
    // refused call still counts, but it takes no id and queues nothing.
    if (++backend_.put_measure_calls == backend_.fail_put_measure_call)
      throw AlreadyExists("measure store refused");
    // The id is taken now because the caller needs it before the commit. If the transaction is
    // dropped, the number is not used again.
    const int64_t id = backend_.next_id++;
    MeasureRow row{id, m.name, m.expression, m.table, m.status};
    writes_.push_back([row](FakeState& state) { state.measures[row.id] = row; });
    return id;
  }
  bool DeleteMeasure(int64_t, int64_t id, std::string_view name,
                     std::string_view expression) override {
    FailIfAsked("DeleteMeasure");
    writes_.push_back(
        [id, name = std::string(name), expression = std::string(expression)](FakeState& state) {
          // The comparison waits until the commit: a measure whose name or formula no longer
          // matches what the caller knew is left alone.
          const auto it = state.measures.find(id);
          if (it != state.measures.end() && it->second.name == name &&
              it->second.expression == expression) {
            state.measures.erase(it);
          }
        });
    return true;
  }
  bool SwitchMeasure(int64_t, int64_t id, std::string_view expression, std::string_view from,
                     std::string_view to) override {
    FailIfAsked("SwitchMeasure");
    writes_.push_back([id, expression = std::string(expression), from = std::string(from),
                       to = std::string(to)](FakeState& state) {
      const auto it = state.measures.find(id);
      // Switches just a measure that still has the expected formula and status, so one edited in
      // the meantime keeps its status.
      if (it != state.measures.end() && it->second.expression == expression &&
          it->second.status == from) {
        it->second.status = to;
      }
    });
    return true;
  }
  void PutDictEntry(int64_t, const DictEntry& entry) override {
    FailIfAsked("PutDictEntry");
    writes_.push_back([entry](FakeState& state) {
      // Table and column together identify an entry. A match is replaced whole, so fields left
      // empty in the new entry clear the old ones; without a match the entry is appended.
      for (DictEntry& e : state.dictionary) {
        if (e.table == entry.table && e.column == entry.column) {
          e = entry;
          return;
        }
      }
      state.dictionary.push_back(entry);
    });
  }
  void SetSetting(std::string_view key, std::string_view value, std::string_view) override {
    if (backend_.fail_set_setting) throw IoError("disk full");
    writes_.push_back([key = std::string(key), value = std::string(value)](FakeState& state) {
      state.settings[key] = value;
    });
  }
  void Commit() override {
    // One lock covers the whole batch, so a reader that takes mu sees either none of the writes or
    // all of them, in the order they were queued.
    std::lock_guard lock(backend_.mu);
    for (const auto& write : writes_) write(backend_.state);
    writes_.clear();
  }

 private:
  void FailIfAsked(std::string_view write) const {
    if (backend_.failing_write == write) throw IoError("disk I/O error");
  }

  FakeBackend& backend_;
  std::vector<std::function<void(FakeState&)>> writes_;
};

}  // namespace

FakeBackend::FakeBackend(const std::string& setup_sql) {
  // A null path asks DuckDB for an in-memory database. The connection is tried only after the open
  // has succeeded.
  if (duckdb_open(nullptr, &db_) != DuckDBSuccess || duckdb_connect(db_, &conn_) != DuckDBSuccess) {
    throw Internal("duckdb open failed");
  }
  Query(setup_sql);
}

FakeBackend::~FakeBackend() {
  duckdb_disconnect(&conn_);
  duckdb_close(&db_);
}

std::vector<std::vector<std::string>> FakeBackend::Query(std::string_view sql) {
  ++queries;
  std::lock_guard lock(db_mu_);
  duckdb_result result;
  const bool ok = duckdb_query(conn_, std::string(sql).c_str(), &result) == DuckDBSuccess;
  std::vector<std::vector<std::string>> rows;
  if (!ok) {
    // The message belongs to the result, so it is copied into a string before the result is
    // destroyed.
    std::string error =
        duckdb_result_error(&result) ? duckdb_result_error(&result) : "query failed";
    duckdb_destroy_result(&result);
    throw InvalidArgument(error);
  }
  const idx_t columns = duckdb_column_count(&result);
  const idx_t row_count = duckdb_row_count(&result);
  for (idx_t row = 0; row < row_count; ++row) {
    auto& out = rows.emplace_back();
    for (idx_t col = 0; col < columns; ++col) {
      // DuckDB allocates this text and the caller must free it. A NULL comes back as a null
      // pointer and is returned as "", so it looks the same as an empty text.
      char* value = duckdb_value_varchar(&result, col, row);
      out.emplace_back(value ? value : "");
      duckdb_free(value);
    }
  }
  duckdb_destroy_result(&result);
  return rows;
}

std::string FakeBackend::Setting(std::string_view key) {
  std::lock_guard lock(mu);
  const auto it = state.settings.find(std::string(key));
  return it == state.settings.end() ? "" : it->second;
}

bool FakeBackend::Known(int64_t source_id) const {
  return std::any_of(sources.begin(), sources.end(),
                     [&](const SourceRef& s) { return s.id == source_id; });
}

std::vector<CatalogTable> FakeBackend::Catalog(int64_t source_id) {
  if (!Known(source_id)) throw NotFound("source never tested");
  return catalog;
}

std::vector<MeasureRow> FakeBackend::Measures(int64_t source_id) {
  std::lock_guard lock(mu);
  std::vector<MeasureRow> rows;
  // The map is walked by ascending id, so measures come back in the order their ids were given
  // out.
  for (const auto& [id, row] : state.measures) {
    const auto owner = state.measure_source.find(id);
    if ((owner == state.measure_source.end() ? 1 : owner->second) == source_id) rows.push_back(row);
  }
  return rows;
}

std::vector<DictEntry> FakeBackend::Dictionary(int64_t) {
  std::lock_guard lock(mu);
  return state.dictionary;
}

std::unique_ptr<OpenSource> FakeBackend::Open(int64_t source_id) {
  if (!Known(source_id)) throw NotFound("no such source");
  return std::make_unique<FakeSource>(*this);
}

void FakeBackend::Audit(std::string_view actor, std::string_view action, std::string_view target,
                        const nlohmann::json& detail) {
  // Audit rows are written at once and not through a transaction, so dropping a transaction does
  // not take them back.
  std::lock_guard lock(mu);
  audit.push_back({std::string(actor), std::string(action), std::string(target), detail});
}

std::unique_ptr<Transaction> FakeBackend::Begin() {
  return std::make_unique<FakeTransaction>(*this);
}

}  // namespace ks::industry
