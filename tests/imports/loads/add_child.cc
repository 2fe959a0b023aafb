// Adds one file to an application and waits to be killed; the kill tests stop it at random
// moments of the add. Usage: imports_add_child <data folder> <mode> <source id> <rows>
// Writes "ready\n" once the application is open and "done\n" once the add returned.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "imports/source_loads.h"
#include "plans.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  using namespace ks::imports;
  testing::TestApp test_app(argv[1]);
  const std::string mode = argv[2];
  ItemToLoad item{.item_id = 1,
                  .name = mode == "new" ? "Fresh" : "Sales",
                  .mode = mode,
                  .target_source_id = std::atoll(argv[3]),
                  .on_upload = "replace",
                  .visibility = {.min_role = "user"},
                  .file_name = "more.csv"};
  const Plan plan = testing::PlainPlan(std::atoi(argv[4]));
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  LoadItem(*test_app.app, ks::Context(), testing::Admin(), item, plan, test_app.app->log());
  std::fputs("done\n", stdout);
  std::fflush(stdout);
  for (;;) pause();
}
