// An application over a temporary data folder with files sources loaded through the real
// files engine, for the assembly tests.
#pragma once

#include <absl/time/time.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/engine_services.h"
#include "app/source_cache.h"
#include "plugin/plugin.h"
#include "plugins/files/source.h"
#include "settings/settings.h"
#include "store/sources.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::answer::testing {

// Six orders: invoice numbers all different, three customers, two regions.
inline constexpr char kOrdersCsv[] =
    "invoice_no,customer_id,order_date,region,amount,qty\n"
    "INV-1,C1,2025-04-03,North,1200.50,3\n"
    "INV-2,C2,2025-04-17,South,800.00,2\n"
    "INV-3,C1,2025-05-09,North,450.25,1\n"
    "INV-4,C3,2025-05-21,East,990.00,4\n"
    "INV-5,C2,2025-06-02,South,1500.00,5\n"
    "INV-6,C3,2025-06-28,North,300.00,1\n";

// Shares no column name with the orders table, and its only figure is hours, which holds
// fractions.
inline constexpr char kTicketsCsv[] =
    "ticket_id,opened_on,team,priority,hours\n"
    "T1,2025-04-01,Support,High,3.5\n"
    "T2,2025-04-02,Billing,Low,1.0\n"
    "T3,2025-04-05,Support,Medium,2.0\n";

// Each instance opens an application of its own over a fresh temporary folder, so sources added by
// one test are not seen by the next. The members depend on each other in declaration order: the
// settings are parsed from a path inside the folder, and the application is opened with a pointer
// to those settings.
class OrdersApp {
 public:
  OrdersApp() : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})) {
    // A function-local static runs its initializer once per process, so the plugin is registered a
    // single time however many instances the tests create. It must happen before the application
    // opens and files are added.
    static const bool kRegistered = [] {
      plugins::files::RegisterFilesPlugin();
      return true;
    }();
    (void)kRegistered;
    app_ = app::App::Open({.settings = &cfg_, .desktop = true});
  }

  app::App& app() { return *app_; }
  answer::EngineServices services() { return app::EngineServicesOf(*app_); }
  store::User Admin() { return store::UserByName(app_->store(), "admin"); }

  // Loads the text through the application's own source cache as an enabled source, acting as
  // "admin", and keeps only the first part of the result, the stored source. Its id is what tests
  // pass on.
  store::Source AddCsv(const std::string& csv, const std::string& file_name) {
    store::SourceSave form;
    form.enabled = true;
    return app_->sources().AddFile(Context(), csv, file_name, "", form, "admin").first;
  }

 private:
  ::ks::testing::TempDir dir_;
  settings::Settings cfg_;
  // Declared last so that it is destroyed first, while the settings it points to and the data
  // folder still exist.
  std::unique_ptr<app::App> app_;
};

// A source that passes every call to another and counts the sample and other queries, keeping
// the deadline each sample query ran under.
class CountingSource : public plugin::Source {
 public:
  explicit CountingSource(std::shared_ptr<plugin::Source> inner) : inner_(std::move(inner)) {}

  // Leaves the wrapped source open, since it is shared and other holders may still be using it.
  void Close() override {}
  plugin::Dialect GetDialect() const override { return inner_->GetDialect(); }
  plugin::Health GetHealth(const Context& ctx) const override { return inner_->GetHealth(ctx); }
  plugin::Catalog Introspect(const Context& ctx) const override { return inner_->Introspect(ctx); }
  plugin::Result Query(const Context& ctx, const std::string& sql,
                       const plugin::QueryOptions& options) const override {
    // Counted before the call is passed on, so a query that throws is counted too.
    ++queries;
    return inner_->Query(ctx, sql, options);
  }
  std::vector<std::string> Sample(const Context& ctx, const std::string& table,
                                  const std::string& column, int n) const override {
    ++samples;
    last_deadline = ctx.deadline();
    return inner_->Sample(ctx, table, column, n);
  }
  plugin::TestReport Test(const Context& ctx) const override { return inner_->Test(ctx); }

  // Mutable because the const query methods update them.
  mutable std::atomic<int> samples{0};
  mutable std::atomic<int> queries{0};
  // Stays at the infinite future until the first sample query, which is also what a context
  // without a deadline gives.
  mutable absl::Time last_deadline = absl::InfiniteFuture();

 private:
  std::shared_ptr<plugin::Source> inner_;
};

}  // namespace ks::answer::testing
