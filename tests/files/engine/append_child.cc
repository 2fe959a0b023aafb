// Appends to one dataset in a loop until it is killed. The first load makes
// the dataset; "ready" is printed once it is committed.
#include <cstdio>
#include <string>

#include "files/core/rows.h"
#include "files/engine/engine.h"

using ks::files::engine::Engine;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: files_append_child FOLDER\n");
    return 2;
  }
  std::shared_ptr<Engine> engine = Engine::Open(argv[1]);
  ks::files::core::Rows rows({"n", "label"});
  for (int i = 0; i < 500; i++) rows.AddRow({std::to_string(i), "row " + std::to_string(i)});
  std::vector<ks::files::core::ColumnDef> defs(2);
  defs[0].original_name = defs[0].name = "n";
  defs[0].duck_db_type = "BIGINT";
  defs[1].original_name = defs[1].name = "label";
  defs[1].duck_db_type = "VARCHAR";
  ks::Context ctx;
  int64_t id = engine->Ingest(ctx, rows, defs, "numbers.csv", {}).dataset_id;
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;)
    engine->Ingest(ctx, rows, defs, "more.csv",
                   {.actor = "", .description = "", .append_to = id, .excluded = {}});
}
