/*
 * Kills a real process in the middle of an add and checks that the source is left whole. Each
 * trial makes a source in its own folder, lets a child process add a file to it, stops the child
 * with SIGKILL after a random delay and opens the same folder again. The application must be
 * closed in one process before the next opens it, so the order make, kill, check is fixed. Trials
 * share nothing on disk, which lets several run at once.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "imports/source_loads.h"
#include "imports/source_settings.h"
#include "imports/source_writes.h"
#include "plans.h"
#include "store/sources.h"
#include "support/temp_dir.h"

// The child gets this process's environment through posix_spawn.
extern char** environ;

namespace ks::imports {
namespace {

namespace fstore = ks::files::store;

constexpr int kBaseRows = 10;
// The two counts differ widely, so a row count alone tells the outcome: 10 before, 100,000 in a
// new dataset, 100,010 after an append.
constexpr int kAddedRows = 100000;

// Looks in KS_TEST_BINARY_DIR if it is set, else beside the running test binary.
std::string ChildPath() {
  const char* dir = std::getenv("KS_TEST_BINARY_DIR");
  std::filesystem::path base = dir != nullptr
                                   ? std::filesystem::path(dir)
                                   : std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return (base / "imports_add_child").string();
}

// Starts the child, waits until its application is open, lets the add run for `after` and
// kills the child with SIGKILL.
void RunAndKill(const std::vector<std::string>& args, std::chrono::milliseconds after) {
  int out[2];
  // With O_CLOEXEC neither end leaks into children that other trials start at the same time. The
  // copy made on the child's stdout lacks the flag and stays open.
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string child = ChildPath();
  // posix_spawn takes writable char pointers, so argv points into this copy, which must live until
  // the call returns. The list has to end in a null pointer.
  std::vector<std::string> owned = args;
  std::vector<char*> argv = {child.data()};
  for (std::string& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, child.c_str(), &actions, nullptr, argv.data(), environ), 0) << child;
  posix_spawn_file_actions_destroy(&actions);
  // Without this the read below could wait forever if the child died early, since the pipe would
  // still have a writer here.
  close(out[1]);
  char buffer[8];
  // "ready\n" is six bytes. The delay starts after it, so startup time does not count against the
  // add.
  ssize_t got = read(out[0], buffer, 6);
  EXPECT_EQ(got, 6) << "the child never became ready";
  std::this_thread::sleep_for(after);
  kill(pid, SIGKILL);
  // Closed after the kill; earlier, the child's "done" could meet a pipe without a reader and end
  // it by SIGPIPE instead.
  close(out[0]);
  int status = 0;
  // Waits until the process is really gone, so that the data folder is free to open. The child
  // pauses after a finished add, so it ends by the signal either way.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
}

struct Base {
  int64_t source_id = 0;
  int64_t dataset_id = 0;
  store::SourceSettings settings;
};

// The application lives just in this function, so it is closed by the time the child opens the
// folder.
Base MakeBase(const std::string& data_dir) {
  testing::TestApp test_app(data_dir);
  ItemToLoad item{.item_id = 1,
                  .name = "Sales",
                  .mode = "new",
                  .on_upload = "replace",
                  .visibility = {.min_role = "user"},
                  .file_name = "sales.csv"};
  AddResult added = LoadItem(*test_app.app, Context(), testing::Admin(), item,
                             testing::PlainPlan(kBaseRows), test_app.app->log());
  return {added.source_id, added.dataset_id,
          store::FindSource(test_app.app->store(), added.source_id, false).settings};
}

// Returns -1 for a dataset that does not exist. Otherwise it counts the table's rows and also
// checks them against the recorded row_count, so a half-written load shows as a mismatch.
int64_t RowsOf(fstore::Store& files, int64_t dataset_id) {
  std::optional<fstore::RowMap> row = fstore::GetDataset(files, Context(), dataset_id);
  if (!row) return -1;
  const int64_t rows = fstore::TableRowCount(files, Context(), fstore::Str(*row, "table_name"));
  EXPECT_EQ(rows, fstore::Int64(*row, "row_count"));
  return rows;
}

// The source after a kill, once the next user of it settled what was pending: as before the
// add, or as after it, never between.
void CheckBeforeOrAfter(const std::string& mode, const std::string& data_dir, const Base& base,
                        int trial) {
  testing::TestApp test_app(data_dir);
  app::App& app = *test_app.app;
  fstore::Store& files = app.files().St();
  SCOPED_TRACE("trial " + std::to_string(trial) + ", " + mode);
  if (mode == "new") {
    std::vector<store::Source> sources = store::Sources(app.store());
    if (sources.size() == 1) return;  // before
    ASSERT_EQ(sources.size(), 2u);
    // Picks the source by name, as the order of the list is not relied on.
    const store::Source& fresh = sources[0].name == "Fresh" ? sources[0] : sources[1];
    std::vector<int64_t> ids = DatasetIds(fresh.settings.at("datasets"));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(RowsOf(files, ids[0]), kAddedRows);
    return;
  }
  store::SourceSettings settings;
  {
    // Settling reads and rewrites the source's settings, so it runs under the source's lock; the
    // block frees the lock before the checks.
    std::unique_lock held = SourceLocks::Of(app).Hold(base.source_id);
    const store::Source source = store::FindSource(app.store(), base.source_id, false);
    settings = SettlePendingLoad(app, source, source.settings, app.log());
  }
  EXPECT_EQ(settings.count(std::string(kPendingLoad)), 0u);
  // Settings equal to the old ones mean the add did not count, so none of its rows may be in the
  // base dataset.
  if (settings == base.settings) {
    EXPECT_EQ(RowsOf(files, base.dataset_id), kBaseRows);
    std::printf("trial %d (%s): as before\n", trial, mode.c_str());
    return;
  }
  std::printf("trial %d (%s): as after\n", trial, mode.c_str());
  // A replace writes to a dataset of its own and keeps the old one for undo, so just an append
  // changes this count.
  EXPECT_EQ(RowsOf(files, base.dataset_id), mode == "append" ? kBaseRows + kAddedRows : kBaseRows);
  EXPECT_EQ(settings.at("last_load"), mode);
  if (mode == "replace") {
    EXPECT_EQ(settings.at("previous_datasets"), std::to_string(base.dataset_id));
    std::vector<int64_t> ids = DatasetIds(settings.at("datasets"));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(RowsOf(files, ids[0]), kAddedRows);
  }
}

void Trial(int trial, const std::string& mode, std::chrono::milliseconds delay) {
  ::ks::testing::TempDir dir;
  const std::string data_dir = (dir.path() / "data").string();
  Base base = MakeBase(data_dir);
  RunAndKill({data_dir, mode, std::to_string(base.source_id), std::to_string(kAddedRows)}, delay);
  CheckBeforeOrAfter(mode, data_dir, base, trial);
}

TEST(KilledDuringAnAdd, TheSourceIsAsBeforeOrAsAfter) {
  constexpr int kTrials = 21;
  constexpr int kAtOnce = 3;
  const std::vector<std::string> modes = {"append", "replace", "new"};
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> delay_ms(0, 250);
  for (int first = 0; first < kTrials; first += kAtOnce) {
    std::vector<std::thread> batch;
    for (int trial = first; trial < first + kAtOnce; trial++) {
      // The delay is drawn here, on one thread, as the generator is not shared. With three modes
      // and three trials at once, each batch runs every mode once.
      batch.emplace_back(Trial, trial, modes[trial % modes.size()],
                         std::chrono::milliseconds(delay_ms(random)));
    }
    for (auto& t : batch) t.join();
  }
}

}  // namespace
}  // namespace ks::imports
