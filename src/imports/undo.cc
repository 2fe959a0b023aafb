// Undo of the last replace or append of a files source.
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/source_cache.h"
#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "imports/manager.h"
#include "imports/source_loads.h"
#include "imports/source_settings.h"
#include "imports/source_writes.h"
#include "store/audit.h"

namespace ks::imports {
namespace {

namespace fstore = ks::files::store;

std::string Setting(const store::SourceSettings& settings, const std::string& key) {
  auto it = settings.find(key);
  return it == settings.end() ? "" : it->second;
}

// Leaves the source's settings as they are, because an append changed rows inside the one dataset.
// Whether a load can be taken back is decided by the files engine, whose reason is passed on as
// KS3-5002.
void UndoAppend(app::App& app, const Context& ctx, const store::SourceSettings& settings) {
  std::vector<int64_t> ids = DatasetIds(Setting(settings, "datasets"));
  // An append goes into a single dataset, so none or several ids leave no clear target.
  if (ids.size() != 1) throw Fail("KS3-5002", "there is nothing to undo");
  try {
    app.files().UndoLastLoad(ctx, ids[0]);
  } catch (const fstore::UndoError& e) {
    throw Fail("KS3-5002", e.Msg()).WithCause(std::current_exception());
  }
}

void UndoReplace(app::App& app, const Context& ctx, const store::Source& source,
                 const store::SourceSettings& settings, const slog::Logger& log) {
  const std::vector<int64_t> earlier = DatasetIds(Setting(settings, "previous_datasets"));
  // The earlier data must still be there in full: pointing the source at a dataset that is
  // gone would lose the current data for nothing.
  fstore::Store& files = app.files().St();
  bool kept = !earlier.empty();
  // An empty table name stands for a dataset that cannot be read; one such id among several is
  // enough to refuse.
  for (int64_t id : earlier) kept = kept && !DatasetTable(files, ctx, id).empty();
  if (!kept) {
    throw Fail("KS3-5002", "there is nothing to undo: the data it held before is no longer kept");
  }
  const std::vector<int64_t> current = DatasetIds(Setting(settings, "datasets"));
  // Both table names are looked up before anything changes, since the current dataset is deleted
  // at the end.
  const std::string current_table = current.empty() ? "" : DatasetTable(files, ctx, current[0]);
  const std::string earlier_table = DatasetTable(files, ctx, earlier[0]);
  SourceChange change;
  change.settings = AfterReplaceUndone(settings);
  // Carries dictionary entries made since the replace back to the earlier table. When the current
  // table name is unknown there is nothing to move from.
  if (!current_table.empty()) change.moves.push_back({current_table, earlier_table});
  ApplySourceChange(app.store(), source.id, change);
  // Runs after the settings are written: a stop in between leaves an unused dataset, whereas the
  // other order could leave the source reading deleted data.
  DropDatasets(app, current, source.name, "could not remove the undone data", log);
}

}  // namespace

std::string UndoSourceLoad(app::App& app, const Context& ctx, const store::User& user,
                           int64_t source_id, const slog::Logger& log) {
  std::string kind;
  // Declared outside the locked block because the audit entry and the test still need its id and
  // name after the lock is released.
  store::Source source;
  {
    std::unique_lock held = SourceLocks::Of(app).Hold(source_id);
    // Read under the lock, so no other add or undo can change these settings before the new ones
    // are written.
    source = FilesSourceFor(app, user, source_id);
    // Settling comes first because last_load of an unsettled append may name a load whose rows
    // never went in.
    const store::SourceSettings settings = SettlePendingLoad(app, source, source.settings, log);
    kind = Setting(settings, "last_load");
    if (kind == "append") {
      UndoAppend(app, ctx, settings);
    } else if (kind == "replace") {
      UndoReplace(app, ctx, source, settings, log);
    } else {
      throw Fail("KS3-5002",
                 "there is nothing to undo: no file was replaced or added to since this was kept");
    }
  }
  try {
    store::Audit(app.store(), user.username, "files.undo_load", source.name,
                 {{"source_id", source.id}, {"kind", kind}}, "");
  } catch (const std::exception& e) {
    // The undo is done; a lost audit line is logged, not reported as the undo's failure.
    log.Error("audit write failed",
              {slog::String("action", "files.undo_load"), slog::Err("err", e)});
  }
  try {
    // Runs after the lock is released, so a slow test does not hold up other loads of the source.
    app.sources().Test(ctx, source.id, user.username, "");
  } catch (const std::exception& e) {  // the undo is done; a failed re-test is only logged
    log.Warn("could not test the source after the undo",
             {slog::String("source", source.name), slog::Err("err", e)});
  }
  return kind;
}

std::string Manager::UndoLastLoad(const Context& ctx, const store::User& user, int64_t source_id) {
  if (app_ == nullptr) throw Unavailable("the import wizard has no application to load into");
  return UndoSourceLoad(*app_, ctx, user, source_id, log_);
}

}  // namespace ks::imports
