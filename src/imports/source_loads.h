// File: imports/source_loads.h
//
// Loading one decided item into a files source, and taking the last load of a source back:
// the wizard's add and undo without the session around them. An item becomes a new source,
// replaces a source's data (keeping the earlier datasets for one undo) or adds rows to its one
// dataset (the files engine keeps the copy for undo). Each load keeps, in the same files
// database transaction as the rows, the rows its decisions or the loader set aside and the
// values its fixes changed; a column the decisions dropped appears in neither, and a protected
// personal column appears there masked.
//
// What one add or undo leaves when the process dies at any moment: the source as it was
// before, or as it is after. Settings and personal marks are written in one transaction; an
// older undo copy is deleted only after the settings stop naming it; an append's settings carry
// a pending mark until the rows are known to be in (see source_settings.h), and the next add or
// undo of the source settles it. A failure may leave a dataset that no source reads.
//
// Both hold the source's lock (SourceLocks) across the read and the write of its settings.
//
// Example:
//   AddResult r = LoadItem(app, ctx, user, {.name = "Sales", .mode = "new", ...}, *plan, log);
//   std::string kind = UndoSourceLoad(app, ctx, user, r.source_id, log);  // refused: KS3-5002
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/context.h"
#include "files/core/parsed.h"
#include "files/engine/typed_load.h"
#include "files/store/store.h"
#include "imports/plan.h"
#include "imports/session.h"
#include "logging/slog/slog.h"
#include "plugins/files/side_tables.h"
#include "store/users.h"

namespace ks::app {
class App;
}

namespace ks::imports {

// What LoadItem needs of an item.
struct ItemToLoad {
  int64_t item_id = 0;
  std::string name = {};
  std::string mode = {};  // "new", "replace" or "append"
  int64_t target_source_id = 0;
  std::string on_upload = {};
  std::string sheet = {};
  store::Visibility visibility = {};
  std::string file_name = {};  // the uploaded file's name
  bool remember = false;
};

// Loads the plan of one item, points a source at it, marks its personal columns and tests it.
// Refusals (nothing changed): KS3-3007 taken name, KS3-3001 target not a visible files source,
// KS3-3014 append not possible, KS3-5002 unknown mode, KS3-3009 no row loadable. A failing
// test gives status "failing"; a test that cannot run is returned as its failure.
AddResult LoadItem(app::App& app, const Context& ctx, const store::User& user,
                   const ItemToLoad& item, const Plan& plan, const slog::Logger& log);

// Undoes the last replace or append of a files source; gives "replace" or "append". Refusals:
// KS3-3001 as for LoadItem, KS3-5002 with the reason there is nothing to undo.
std::string UndoSourceLoad(app::App& app, const Context& ctx, const store::User& user,
                           int64_t source_id, const slog::Logger& log);

// Refuses with KS3-3014 an append of `cols` to a dataset that is gone or whose columns differ
// (name by position, then type without regard to case; at most four differences named).
void SameColumns(files::store::Store& files, const Context& ctx, int64_t dataset_id,
                 const std::vector<files::core::ColumnDef>& cols);

// What the side tables keep of a load of `plan`: the plan's set-aside rows in row order, then
// the loader's rejected rows; only the columns the plan loads, masked where protected.
plugins::files::SideRecord SideRecordOf(const Plan& plan,
                                        const std::vector<ks::files::engine::RejectedRow>& rejected,
                                        const std::string& file_name);

// The table of a dataset, from its meta row; empty when it cannot be read.
std::string DatasetTable(files::store::Store& files, const Context& ctx, int64_t dataset_id);
// The id of the dataset's newest load record, undone or not; 0 when it has none.
int64_t NewestLoadId(files::store::Store& files, int64_t dataset_id);

// The files source `source_id` as `user` may reach it; KS3-3001 (no detail) when it cannot be
// read, is hidden from the user, is switched off for a non-administrator or is not a files
// source.
store::Source FilesSourceFor(app::App& app, const store::User& user, int64_t source_id);

// Deletes each dataset under a context no request ends; a failure is logged at warn as
// `message` with `source`, `dataset` and `err`, and the next is tried.
void DropDatasets(app::App& app, const std::vector<int64_t>& ids, const std::string& source_name,
                  const std::string& message, const slog::Logger& log);

// The source's settings with a pending append mark settled (the outcome written back).
// REQUIRES: the source's lock is held.
store::SourceSettings SettlePendingLoad(app::App& app, const store::Source& source,
                                        const store::SourceSettings& settings,
                                        const slog::Logger& log);

}  // namespace ks::imports
