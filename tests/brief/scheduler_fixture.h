// A loaded file of orders with a brief scheduler over it, for the scheduler's tests.
#pragma once

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/brief_scheduler.h"
#include "app/engine_services.h"
#include "app/source_cache.h"
#include "brief/scheduler.h"
#include "file_world.h"
#include "plugin/registry.h"
#include "plugins/files/source.h"
#include "store/sources.h"
#include "store/sqlite.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::brief {

// 120 orders over ten months of 2025 in three regions; the north grows.
inline std::string OrdersCsv() {
  std::string csv = "order_no,ordered_on,region,amount\n";
  const char* regions[] = {"North", "South", "East"};
  for (int i = 0; i < 120; ++i) {
    // Integer division spreads the rows over 300 days: row 0 falls on 1 January and row 119 on 28
    // October, the earliest and latest dates the refresh tests expect. Changing the row count or
    // the span moves them.
    const absl::CivilDay day = absl::CivilDay(2025, 1, 1) + i * 300 / 119;
    // North takes rows 0, 3, 6 and so on, so its amounts climb from 50 to 284 (row 117), while the
    // other two regions stay at 120.
    absl::StrAppend(&csv, 1000 + i, ",", answer::FormatDay(day), ",", regions[i % 3], ",",
                    i % 3 == 0 ? 50 + 2 * i : 120, "\n");
  }
  return csv;
}

class SchedulerTest : public FileWorld {
 protected:
  SchedulerTest() {
    source_ = AddFile("Orders", OrdersCsv(), "orders.csv");
    admin_ = store::CreateUser(app_->store(),
                               {.username = "ada", .password = "password-1", .role = "admin"});
    user_ = store::CreateUser(app_->store(),
                              {.username = "uwe", .password = "password-1", .role = "user"});
  }

  // The scheduler gets plain pointers into the fixture, so it must not outlive the test body. Left
  // out, home is an empty function.
  std::unique_ptr<Scheduler> Make(
      std::function<int(const Context&, int64_t, std::string_view)> home = {}) {
    return std::make_unique<Scheduler>(SchedulerDeps{.app = app_.get(),
                                                     .engine = engine_.get(),
                                                     .clock = &clock_,
                                                     .refresh_home = std::move(home),
                                                     .busy_poll = absl::Milliseconds(5)});
  }

  // Empties the queue as it reads, so a test can also call it just to discard what setup queued.
  // Call it while no Run loop is taking from the same queue.
  std::vector<std::string> QueuedReasons() {
    std::vector<std::string> out;
    while (auto next = app_->briefs().Next()) out.push_back(next->reason);
    return out;
  }

  store::Source source_;
  store::User admin_;
  store::User user_;
};

}  // namespace ks::brief
