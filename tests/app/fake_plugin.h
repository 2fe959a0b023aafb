// A data-source kind for tests, registered once under the id "fake". What its sources report,
// return and throw is set through World(); every opened source counts its opening and close.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "plugin/plugin.h"
#include "plugin/registry.h"

namespace ks::app::testing {

// The plain fields need mu because a test and a running source may touch them at once; the two
// counters are atomic and are changed without it. The values last for the whole process, so a test
// that needs a known state has to set it first.
struct FakeWorld {
  std::mutex mu;
  plugin::TestReport report;       // guarded by mu
  plugin::Result result;           // guarded by mu
  std::exception_ptr query_error;  // guarded by mu
  plugin::Catalog catalog;         // guarded by mu
  bool introspect_fails = false;   // guarded by mu
  std::atomic<int> opened{0};
  std::atomic<int> closed{0};
};

inline FakeWorld& World() {
  // Created on first use and never deleted, so a source closed late, even during static
  // destruction, can still count itself.
  static FakeWorld* world = new FakeWorld();
  return *world;
}

class FakeSource : public plugin::Source {
 public:
  void Close() override { ++World().closed; }
  plugin::Dialect GetDialect() const override {
    plugin::Dialect dialect;
    dialect.engine = "duckdb";
    return dialect;
  }
  plugin::Health GetHealth(const Context&) const override { return plugin::Health(); }
  plugin::Catalog Introspect(const Context&) const override {
    std::lock_guard lock(World().mu);
    if (World().introspect_fails) throw std::runtime_error("catalogue unreadable");
    return World().catalog;
  }
  plugin::Result Query(const Context&, const std::string& sql,
                       const plugin::QueryOptions&) const override {
    std::lock_guard lock(World().mu);
    // A set error wins over the result and is thrown again by each query until a test clears it.
    if (World().query_error) std::rethrow_exception(World().query_error);
    // The result is copied under the lock, so writing the SQL into it leaves the shared one as the
    // test set it.
    plugin::Result result = World().result;
    result.sql = sql;
    return result;
  }
  std::vector<std::string> Sample(const Context&, const std::string&, const std::string&,
                                  int) const override {
    return {};
  }
  plugin::TestReport Test(const Context&) const override {
    std::lock_guard lock(World().mu);
    return World().report;
  }
};

class FakePlugin : public plugin::Plugin {
 public:
  plugin::Description Describe() const override {
    plugin::Description description;
    description.id = "fake";
    description.name = "Fake";
    return description;
  }
  std::unique_ptr<plugin::Source> Open(const plugin::Config& config) const override {
    // Validation comes first, so a source refused for the host "bad" throws before it is counted
    // as opened.
    Validate(config);
    ++World().opened;
    return std::make_unique<FakeSource>();
  }
  void Validate(const plugin::Config& config) const override {
    if (config.Setting("host") == "bad") throw plugin::Invalid("host", "no such host");
  }
};

inline void RegisterFake() {
  // The initialiser of a local static runs once per process, so every fixture may call this
  // without registering the kind twice.
  static const bool kRegistered = [] {
    plugin::Register(std::make_unique<FakePlugin>());
    return true;
  }();
  (void)kRegistered;
}

}  // namespace ks::app::testing
