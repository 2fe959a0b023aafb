// An in-memory application for the industry service: settings, measures and dictionary held in
// maps, transactions that copy the state and swap it in on commit, and the source's data in an
// in-memory DuckDB database. Failures are injected by call count.
#pragma once

#include <duckdb.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "industry/backend.h"

namespace ks::industry {

struct FakeState {
  std::map<std::string, std::string> settings;
  std::map<int64_t, MeasureRow> measures;
  std::map<int64_t, int64_t> measure_source;  // measure id to source id; 1 when absent
  std::vector<DictEntry> dictionary;
};

struct AuditRow {
  std::string actor;
  std::string action;
  std::string target;
  nlohmann::json detail;
};

class FakeBackend final : public Backend {
 public:
  // `setup_sql` creates the source's tables in a fresh in-memory database.
  explicit FakeBackend(const std::string& setup_sql);
  ~FakeBackend() override;

  std::string Setting(std::string_view key) override;
  std::vector<SourceRef> Sources() override { return sources; }
  std::vector<CatalogTable> Catalog(int64_t source_id) override;
  std::vector<MeasureRow> Measures(int64_t source_id) override;
  std::vector<DictEntry> Dictionary(int64_t source_id) override;
  std::unique_ptr<OpenSource> Open(int64_t source_id) override;
  std::optional<User> FirstAdmin() override { return User{1, "admin"}; }
  void Forget(int64_t) override {}
  void Audit(std::string_view actor, std::string_view action, std::string_view target,
             const nlohmann::json& detail) override;
  std::unique_ptr<Transaction> Begin() override;

  // Runs `sql` on the source's data and returns its rows as text.
  std::vector<std::vector<std::string>> Query(std::string_view sql);

  std::mutex mu;
  FakeState state;  // guarded by mu
  std::vector<SourceRef> sources = {{1, "Loans"}};
  std::vector<CatalogTable> catalog;  // every source's
  std::vector<AuditRow> audit;        // guarded by mu
  int fail_put_measure_call = 0;      // the n-th PutMeasure (from 1) throws; 0: none
  bool fail_set_setting = false;
  // Every call of the transaction write of this name ("PutMeasure", "PutDictEntry",
  // "DeleteMeasure", "SwitchMeasure") throws IoError, as a store whose disk fails would.
  std::string failing_write;
  std::atomic<int> put_measure_calls = 0;
  std::atomic<int> queries = 0;
  std::atomic<int64_t> next_id = 1000;  // ids of measures the service adds

 private:
  bool Known(int64_t source_id) const;

  duckdb_database db_ = nullptr;
  duckdb_connection conn_ = nullptr;
  std::mutex db_mu_;
};

}  // namespace ks::industry
