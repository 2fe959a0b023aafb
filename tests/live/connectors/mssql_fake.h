// File: live/connectors/mssql_fake.h
//
// A scripted SQL Server for the connector's tests: it records every statement, answers plan
// requests (while SET SHOWPLAN_XML is on) with recorded plan documents, one result set each,
// answers other queries from canned results by fragment, and raises recorded failures, such as
// the server's numbered errors, by fragment.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "live/connectors/fake_driver.h"

namespace ks::live::connectors::testing {

struct MssqlScript {
  std::mutex mu;
  std::vector<std::string> statements;
  std::vector<std::string> plans;                      // the plan documents of any statement
  std::map<std::string, CannedResult> results;         // statement fragment -> result
  std::map<std::string, std::exception_ptr> failures;  // statement fragment -> failure
  int connections = 0;
  int discarded = 0;  // connections closed by the pool
};

// Plan documents as result sets of one text column each.
class PlanRows : public DriverRows {
 public:
  explicit PlanRows(std::vector<std::string> plans) : plans_(std::move(plans)) {}
  const std::vector<DriverColumn>& Columns() override { return columns_; }
  bool Next() override {
    if (set_ >= plans_.size() || read_) return false;
    read_ = true;
    return true;
  }
  DriverValue Get(size_t) override { return plans_[set_]; }
  bool NextResultSet() override {
    read_ = false;
    return ++set_ < plans_.size();
  }

 private:
  std::vector<std::string> plans_;
  std::vector<DriverColumn> columns_ = {{"Microsoft SQL Server 2005 XML Showplan", "NVARCHAR"}};
  size_t set_ = 0;
  bool read_ = false;
};

class MssqlFakeConnection : public DriverConnection {
 public:
  explicit MssqlFakeConnection(std::shared_ptr<MssqlScript> script) : script_(std::move(script)) {}
  ~MssqlFakeConnection() override {
    std::lock_guard<std::mutex> lock(script_->mu);
    ++script_->discarded;
  }
  void Exec(const Context& ctx, std::string_view sql, const std::vector<std::string>&) override {
    Record(ctx, sql);
    if (sql == "SET SHOWPLAN_XML ON") showplan_ = true;
    if (sql == "SET SHOWPLAN_XML OFF") showplan_ = false;
  }
  std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                    const std::vector<std::string>&) override {
    Record(ctx, sql);
    std::lock_guard<std::mutex> lock(script_->mu);
    if (showplan_) return std::make_unique<PlanRows>(script_->plans);
    for (const auto& [fragment, result] : script_->results) {
      if (sql.find(fragment) != std::string_view::npos) return std::make_unique<FakeRows>(result);
    }
    return std::make_unique<FakeRows>(CannedResult{});
  }
  bool Broken() const override { return false; }

 private:
  void Record(const Context& ctx, std::string_view sql) {
    ctx.Check();
    std::lock_guard<std::mutex> lock(script_->mu);
    script_->statements.emplace_back(sql);
    for (const auto& [fragment, failure] : script_->failures) {
      if (sql.find(fragment) != std::string_view::npos) std::rethrow_exception(failure);
    }
  }
  std::shared_ptr<MssqlScript> script_;
  bool showplan_ = false;
};

class MssqlFakeDriver : public Driver {
 public:
  explicit MssqlFakeDriver(std::shared_ptr<MssqlScript> script) : script_(std::move(script)) {}
  std::unique_ptr<DriverConnection> Connect(const Context& ctx) override {
    ctx.Check();
    std::lock_guard<std::mutex> lock(script_->mu);
    ++script_->connections;
    return std::make_unique<MssqlFakeConnection>(script_);
  }

 private:
  std::shared_ptr<MssqlScript> script_;
};

}  // namespace ks::live::connectors::testing
