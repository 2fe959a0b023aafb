// Small decided plans and an application to load them into, shared by the load tests and the
// child process that the kill tests stop at random moments.
#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "imports/plan.h"
#include "settings/settings.h"
#include "store/users.h"

namespace ks::imports::testing {

// Five file rows of Region, Amount, Email, Phone and load_id. Row 2 is set aside by a decision
// and row 4 holds an Amount no number reads from, so the loader rejects it. Email is dropped as
// personal data, Phone kept protected, and Region's third row trimmed.
Plan SmallPlan();

// `rows` clean rows of Region and Amount.
Plan PlainPlan(int rows);

store::User Admin();

// An application over `data_dir` with the files kind registered.
struct TestApp {
  explicit TestApp(const std::string& data_dir);
  settings::Settings cfg;
  std::unique_ptr<app::App> app;
};

}  // namespace ks::imports::testing
