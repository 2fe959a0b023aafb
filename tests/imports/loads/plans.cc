/*
 * Builds plans by hand, with no file read and no analysis run, so a load can be checked against
 * known rows and counts. Def makes the column entries both plans use; SmallPlan fills nearly every
 * kind of plan field, while PlainPlan leaves its aside table empty. TestApp supplies the
 * application, with the plugin registered before Open runs.
 */
#include "plans.h"

#include "plugins/files/source.h"

namespace ks::imports::testing {
namespace {

files::core::ColumnDef Def(const std::string& name, const std::string& type) {
  files::core::ColumnDef def;
  def.original_name = name;
  def.name = name;
  def.duck_db_type = type;
  return def;
}

}  // namespace

Plan SmallPlan() {
  Plan plan;
  files::core::Rows cleaned({"Region", "Amount", "Email", "Phone", "load_id"});
  cleaned.AddRow({"North", "10", "ana@example.com", "98765 43210", "a"});
  cleaned.AddRow({"South", "n/a", "bo@example.com", "98765 43211", "b"});
  cleaned.AddRow({"north", "30", "cy@example.com", "98765 43212", "c"});
  cleaned.AddRow({"East", "x7", "di@example.com", "98765 43213", "d"});
  cleaned.AddRow({"West", "50", "ed@example.com", "98765 43214", "e"});
  // Positions count from 0 and file row numbers from 1, so position 1 is file row 2. aside_idx and
  // the quarantine key use the position, num and changed the file row number.
  const size_t aside[] = {1};
  plan.aside = cleaned.Select(aside);
  plan.aside.num = std::vector<int64_t>{2};
  plan.aside_idx = {1};
  plan.rows = files::core::Rows({"Region", "Amount", "Phone", "load_id"});
  // Skips position 1, so the numbers set below must be 1, 3, 4, 5 in the same order.
  for (size_t index : {0, 2, 3, 4}) {
    plan.rows.AddRow({cleaned.Get(index, "Region"), cleaned.Get(index, "Amount"),
                      cleaned.Get(index, "Phone"), cleaned.Get(index, "load_id")});
  }
  plan.rows.num = std::vector<int64_t>{1, 3, 4, 5};
  plan.cols = {Def("Region", "VARCHAR"), Def("Amount", "BIGINT"), Def("Phone", "VARCHAR"),
               Def("load_id", "VARCHAR")};
  plan.cols[2].pii = "phone";
  plan.cols[2].is_protected = true;
  plan.quarantine = {{1, {"Amount is not a number"}}};
  plan.changed = {
      {3, "Region", " north", "north", "trimmed spaces"},
      {2, "Email", "bo@example.com ", "bo@example.com", "trimmed spaces"},
      {4, "Phone", "98765 43213 ", "98765 43213", "trimmed spaces"},
  };
  plan.changes = 3;
  plan.overrides = {{"Email", {{"drop", true}, {"pii", "email"}}},
                    {"Phone", {{"pii", "phone"}, {"protected", true}}}};
  plan.personal = {{"Phone", "phone"}};
  plan.read = 5;
  return plan;
}

Plan PlainPlan(int rows) {
  Plan plan;
  plan.rows = files::core::Rows({"Region", "Amount"});
  // Amount equals the row's position: three rows give North 0, South 1, North 2.
  for (int index = 0; index < rows; index++) {
    const std::string amount = std::to_string(index);
    plan.rows.AddRow({index % 2 == 0 ? "North" : "South", amount});
  }
  plan.aside = files::core::Rows(plan.rows.cols);
  plan.cols = {Def("Region", "VARCHAR"), Def("Amount", "BIGINT")};
  plan.read = rows;
  return plan;
}

store::User Admin() {
  store::User user;
  user.id = 0;
  user.username = "ana";
  user.role = "admin";
  return user;
}

TestApp::TestApp(const std::string& data_dir) : cfg(settings::Parse({{"KS_DATA_DIR", data_dir}})) {
  // A static local is initialised once per process, so building several TestApp objects registers
  // the plugin just once.
  static const bool kRegistered = [] {
    plugins::files::RegisterFilesPlugin();
    return true;
  }();
  (void)kRegistered;
  app = app::App::Open({.settings = &cfg, .desktop = true});
}

}  // namespace ks::imports::testing
