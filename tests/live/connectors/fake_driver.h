// File: live/connectors/fake_driver.h
//
// A scripted Driver for tests: it records every statement its connections run, answers
// queries from a table of canned results keyed by a text the statement contains (or from a
// function of the statement and its bound values), and can be told to fail connecting or to fail
// a statement.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// A result of `width` text columns named c0, c1, ... holding `rows`.
inline CannedResult Canned(size_t width, std::vector<std::vector<DriverValue>> rows) {
  CannedResult result{.rows = std::move(rows)};
  for (size_t i = 0; i < width; ++i)
    result.columns.push_back({"c" + std::to_string(i), "VARCHAR2"});
  return result;
}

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
  std::vector<std::vector<std::string>> bound;  // the bound values of each of `statements`
  std::map<std::string, CannedResult> results;  // statement fragment -> result
  std::map<std::string, std::string> failures;  // statement fragment -> failure text
  std::vector<std::string> stalls;  // statement fragments that run until their context ends
  // Asked after `failures`, outside the lock so that it may wait for another connection: a
  // result for the statement and its bound values, or nullopt to go on with `results`.
  std::function<std::optional<CannedResult>(std::string_view, const std::vector<std::string>&)>
      answer;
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
  void Exec(const Context& ctx, std::string_view sql,
            const std::vector<std::string>& args) override {
    Run(ctx, sql, args);
  }
  std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                    const std::vector<std::string>& args) override {
    return std::make_unique<FakeRows>(Run(ctx, sql, args));
  }
  bool Broken() const override { return broken; }
  bool broken = false;

 private:
  CannedResult Run(const Context& ctx, std::string_view sql, const std::vector<std::string>& args) {
    ctx.Check();
    if (Stalls(sql, args)) {
      while (!ctx.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ctx.Check();
    }
    {
      std::lock_guard<std::mutex> lock(state_->mu);
      state_->statements.emplace_back(sql);
      state_->bound.push_back(args);
      for (const auto& [fragment, text] : state_->failures) {
        if (sql.find(fragment) != std::string_view::npos) throw FailedPrecondition(text);
      }
    }
    if (state_->answer) {
      if (std::optional<CannedResult> answered = state_->answer(sql, args)) return *answered;
    }
    std::lock_guard<std::mutex> lock(state_->mu);
    for (const auto& [fragment, result] : state_->results) {
      if (sql.find(fragment) != std::string_view::npos) return result;
    }
    return {};
  }
  bool Stalls(std::string_view sql, const std::vector<std::string>& args) {
    std::lock_guard<std::mutex> lock(state_->mu);
    for (const std::string& fragment : state_->stalls) {
      if (sql.find(fragment) != std::string_view::npos) {
        state_->statements.emplace_back(sql);
        state_->bound.push_back(args);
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
