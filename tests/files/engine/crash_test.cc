/*
 * Kills a process in the middle of appending and checks that the database it leaves behind agrees
 * with itself. Each trial starts the child program on a fresh folder, waits on a pipe for its
 * first committed load, sends SIGKILL after a random delay, then opens the database file and
 * compares the table with its recorded loads. Trials run in small batches of threads, so they
 * share no folder or pipe.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/store/datasets.h"
#include "support/temp_dir.h"

extern char** environ;

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;

std::string ChildPath() {
  const char* dir = std::getenv("KS_TEST_BINARY_DIR");
  // Without the variable, the child is looked for beside the running test binary.
  std::filesystem::path base = dir != nullptr
                                   ? std::filesystem::path(dir)
                                   : std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return (base / "files_append_child").string();
}

// Starts the child, waits for its first committed load, lets it append for a
// moment and kills it with SIGKILL.
void RunAndKill(const std::string& folder, std::chrono::milliseconds after) {
  int out[2];
  // A write end leaked into another trial's child would keep the read below waiting if this child
  // died early. The copy made as the child's standard output does not carry the close-on-exec
  // flag.
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);  // no other child inherits this pipe
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string child = ChildPath();
  char* argv[] = {child.data(), const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, child.c_str(), &actions, nullptr, argv, environ), 0) << child;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end before reading, or a child that dies early would never
  // produce end of file.
  close(out[1]);
  char buffer[16];
  ssize_t got = read(out[0], buffer, sizeof buffer);
  close(out[0]);
  EXPECT_GT(got, 0) << "the child never became ready";
  std::this_thread::sleep_for(after);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // False when the child ended by itself, which would mean that no running append was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status));
}

// After a kill at any moment of an append, the next open finds the dataset's
// rows, its row count and its load history in agreement.
void Trial(int trial, std::chrono::milliseconds delay) {
  ks::testing::TempDir dir;
  RunAndKill(dir.path().string(), delay);
  std::unique_ptr<store::Store> st = store::Store::Open((dir.path() / "files.duckdb").string());
  Context ctx;
  std::vector<store::RowMap> datasets = store::ListDatasets(*st, ctx);
  ASSERT_EQ(datasets.size(), 1u) << "trial " << trial;
  const store::RowMap& d = datasets[0];
  int64_t rows = store::TableRowCount(*st, ctx, store::Str(d, "table_name"));
  // Undone loads are left out, and COALESCE turns a sum over no loads into 0.
  int64_t loaded = st->Int(
      ctx,
      "SELECT COALESCE(SUM(rows_added), 0) FROM _meta_dataset_loads WHERE dataset_id = ? AND "
      "undone_at IS NULL",
      {d["id"]});
  EXPECT_EQ(rows, store::Int64(d, "row_count")) << "trial " << trial;
  EXPECT_EQ(rows, loaded) << "trial " << trial;
  for (const store::RowMap& load : store::ListLoads(*st, ctx, store::Int64(d, "id"))) {
    // An empty name means the load recorded no snapshot; a recorded one must still exist as a
    // table.
    std::string copy = store::Str(load, "snapshot_table");
    if (!copy.empty()) {
      EXPECT_TRUE(st->TableExists(ctx, copy)) << copy;
    }
  }
  st->CheckpointAndClose();
}

TEST(CrashDuringAppend, RowsAndLoadHistoryAgree) {
  constexpr int kTrials = 20;
  constexpr int kAtOnce = 4;
  // The fixed seed repeats the same delays on each run, though where a kill lands still varies
  // with timing.
  std::mt19937 random(20251217);
  std::uniform_int_distribution<int> delay_ms(0, 120);
  for (int first = 0; first < kTrials; first += kAtOnce) {
    std::vector<std::thread> batch;
    // The inner loop does not check kTrials, so it should stay a multiple of kAtOnce; 20 and 4
    // give five full batches.
    for (int trial = first; trial < first + kAtOnce; trial++) {
      // The delay is drawn on this thread before the new one starts, so the generator is not
      // shared.
      batch.emplace_back(Trial, trial, std::chrono::milliseconds(delay_ms(random)));
    }
    for (auto& t : batch) t.join();
  }
}

}  // namespace
}  // namespace ks::files::engine
