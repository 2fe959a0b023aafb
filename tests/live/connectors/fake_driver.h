// File: live/connectors/fake_driver.h
//
// A scripted Driver for tests: it records every statement its connections run, answers
// queries from a table of canned results keyed by a text the statement contains, and can be
// told to fail connecting or to fail a statement.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "live/connectors/driver.h"

namespace ks::live::connectors::testing {

struct CannedResult {
  std::vector<DriverColumn> columns;
  std::vector<std::vector<DriverValue>> rows;
  // Thrown by Next() after the last row (a cursor that fails late); empty: none.
  std::string late_failure;
};

// Rows over a CannedResult.
class FakeRows : public DriverRows {
 public:
  explicit FakeRows(CannedResult result) : result_(std::move(result)) {}
  const std::vector<DriverColumn>& Columns() override { return result_.columns; }
  bool Next() override {
    if (++at_ < result_.rows.size()) return true;
    if (!result_.late_failure.empty()) throw Unavailable(result_.late_failure);
    return false;
  }
  DriverValue Get(size_t i) override { return result_.rows[at_][i]; }
  size_t read() const { return at_ + 1; }

 private:
  CannedResult result_;
  size_t at_ = static_cast<size_t>(-1);
};

struct FakeState {
  std::mutex mu;
  std::vector<std::string> statements;          // every statement of every connection, in order
  std::map<std::string, CannedResult> results;  // statement fragment -> result
  std::map<std::string, std::string> failures;  // statement fragment -> failure text
  std::vector<std::string> stalls;  // statement fragments that run until their context ends
  int connects = 0;
  int closed = 0;
  bool refuse_connect = false;
};

class FakeConnection : public DriverConnection {
 public:
  explicit FakeConnection(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}
  ~FakeConnection() override {
    std::lock_guard<std::mutex> lock(state_->mu);
    ++state_->closed;
  }
  void Exec(const Context& ctx, std::string_view sql, const std::vector<std::string>&) override {
    Run(ctx, sql);
  }
  std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                    const std::vector<std::string>&) override {
    return std::make_unique<FakeRows>(Run(ctx, sql));
  }
  bool Broken() const override { return broken; }
  bool broken = false;

 private:
  CannedResult Run(const Context& ctx, std::string_view sql) {
    ctx.Check();
    if (Stalls(sql)) {
      while (!ctx.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ctx.Check();
    }
    std::lock_guard<std::mutex> lock(state_->mu);
    state_->statements.emplace_back(sql);
    for (const auto& [fragment, text] : state_->failures) {
      if (sql.find(fragment) != std::string_view::npos) throw FailedPrecondition(text);
    }
    for (const auto& [fragment, result] : state_->results) {
      if (sql.find(fragment) != std::string_view::npos) return result;
    }
    return {};
  }
  bool Stalls(std::string_view sql) {
    std::lock_guard<std::mutex> lock(state_->mu);
    for (const std::string& fragment : state_->stalls) {
      if (sql.find(fragment) != std::string_view::npos) {
        state_->statements.emplace_back(sql);
        return true;
      }
    }
    return false;
  }
  std::shared_ptr<FakeState> state_;
};

class FakeDriver : public Driver {
 public:
  explicit FakeDriver(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}
  std::unique_ptr<DriverConnection> Connect(const Context& ctx) override {
    ctx.Check();
    std::lock_guard<std::mutex> lock(state_->mu);
    if (state_->refuse_connect) throw Unavailable("connection refused");
    ++state_->connects;
    return std::make_unique<FakeConnection>(state_);
  }

 private:
  std::shared_ptr<FakeState> state_;
};

}  // namespace ks::live::connectors::testing
