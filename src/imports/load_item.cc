// LoadItem: one decided item into a files source (see source_loads.h).
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>

#include <algorithm>

#include "app/app.h"
#include "app/source_cache.h"
#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "files/store/times.h"
#include "imports/source_loads.h"
#include "imports/source_settings.h"
#include "imports/source_writes.h"

namespace ks::imports {
namespace {

namespace fengine = ks::files::engine;
namespace fstore = ks::files::store;
namespace pfiles = ks::plugins::files;

// The plan's columns with every personal column marked in the column record itself, so that
// the dataset registers them as personal in the same transaction that makes it.
std::vector<files::core::ColumnDef> ColumnsToLoad(const Plan& plan) {
  // The plan is const and is read again after this, so the marks go on a copy.
  std::vector<files::core::ColumnDef> cols = plan.cols;
  for (files::core::ColumnDef& def : cols) {
    // Personal columns are keyed by the loaded name, `def.name`, not by the original heading.
    auto personal = plan.personal.find(def.name);
    // A mark already on the column is kept. An empty kind becomes "personal", since an empty `pii`
    // is what counts as unmarked here.
    if (personal != plan.personal.end() && def.pii.empty()) {
      def.pii = personal->second.empty() ? "personal" : personal->second;
      def.is_protected = true;
    }
  }
  return cols;
}

std::vector<TableColumn> PersonalMarks(const Plan& plan, const std::string& table) {
  std::vector<TableColumn> marks;
  for (const auto& [column, kind] : plan.personal) marks.push_back({table, column});
  return marks;
}

// `append_to` is 0 for a new dataset, otherwise the id of the dataset that takes the rows.
fengine::IngestResult Ingest(app::App& app, const Context& ctx, const store::User& user,
                             const ItemToLoad& item, const Plan& plan, int64_t append_to) {
  fengine::IngestOptions options;
  options.actor = user.username;
  options.description = item.name;
  options.append_to = append_to;
  options.excluded = plan.excluded;
  // The side record is written through the ingest's own connection, inside its transaction, so it
  // stands or falls with the rows. It captures by reference, which holds because `options` does
  // not outlive this call.
  options.in_transaction = [&](fstore::Conn& conn, const fengine::IngestResult& result) {
    pfiles::KeepSideRecord(conn, result.dataset_id, result.load_id, fstore::NowIso(),
                           SideRecordOf(plan, result.rejected, item.file_name));
  };
  try {
    return app.files().Ingest(ctx, plan.rows, ColumnsToLoad(plan), item.file_name, options);
  } catch (const fengine::IngestError& e) {
    // Turns the engine's error into one with a code and keeps the original as its cause. Other
    // exceptions pass through unchanged.
    throw Fail("KS3-3009", e.Msg()).WithCause(std::current_exception());
  }
}

void RequireFreeName(app::App& app, const ItemToLoad& item) {
  // Names are compared trimmed and in lower case, so "Sales " clashes with "sales". Just ASCII
  // letters are folded.
  const std::string wanted = absl::AsciiStrToLower(absl::StripAsciiWhitespace(item.name));
  for (const store::Source& source : store::Sources(app.store())) {
    if (absl::AsciiStrToLower(absl::StripAsciiWhitespace(source.name)) == wanted) {
      throw Fail("KS3-3007",
                 absl::StrCat("“", item.name, "” is taken. Choose another name in chat."))
          .WithExtra("field", "name")
          .WithExtra("item", item.item_id);
    }
  }
}

// "new": a source of its own over the new dataset.
int64_t AddAsNew(app::App& app, const Context& ctx, const store::User& user, const ItemToLoad& item,
                 const Plan& plan, fengine::IngestResult& loaded) {
  // Checked before the ingest, so a taken name is refused before any rows are loaded.
  RequireFreeName(app, item);
  loaded = Ingest(app, ctx, user, item, plan, 0);
  store::SourceSave form;
  form.name = item.name;
  form.plugin = "files";
  form.settings = ForNew(loaded.dataset_id, item.file_name, item.on_upload, item.sheet);
  form.enabled = true;
  form.visibility = item.visibility;
  form.by = user.id;
  // Stays 0 until the source has been saved, which is how the handler below tells the two failures
  // apart.
  int64_t source_id = 0;
  try {
    source_id = app.sources().Save(ctx, 0, form).id;
    ApplySourceChange(app.store(), source_id, {.personal = PersonalMarks(plan, loaded.table_name)});
  } catch (...) {  // cleanup, then the failure travels on
    // If the source was not saved, nothing reads the dataset and it is dropped. If saving worked
    // and writing the personal marks failed, the source already reads it, so it stays. The fresh
    // `Context` keeps the cleanup independent of the request's own.
    if (source_id == 0) app.files().Drop(Context(), loaded.dataset_id);
    throw;
  }
  return source_id;
}

// "replace": the source reads the new dataset; the datasets it read before are kept for one
// undo, and the copies an earlier replace kept are deleted once nothing names them.
void Replace(app::App& app, const Context& ctx, const store::User& user, const ItemToLoad& item,
             const Plan& plan, const store::Source& source, const store::SourceSettings& before,
             fengine::IngestResult& loaded, const slog::Logger& log) {
  // The new data is loaded beside the old. Until the source change below is applied, the source
  // goes on reading what it read before, so a failed ingest leaves it as it was.
  loaded = Ingest(app, ctx, user, item, plan, 0);
  SourceChange change;
  change.settings =
      AfterReplace(before, loaded.dataset_id, item.file_name, item.on_upload, item.sheet);
  // `at` throws on a missing key, hence the count. Each old table is paired with the new one; a
  // dataset whose table is no longer found gives an empty name and is passed over.
  for (int64_t old_id : DatasetIds(before.count("datasets") ? before.at("datasets") : "")) {
    const std::string old_table = DatasetTable(app.files().St(), ctx, old_id);
    if (!old_table.empty()) change.moves.push_back({old_table, loaded.table_name});
  }
  change.personal = PersonalMarks(plan, loaded.table_name);
  try {
    ApplySourceChange(app.store(), source.id, change);
  } catch (...) {  // cleanup, then the failure travels on
    app.files().Drop(Context(), loaded.dataset_id);
    throw;
  }
  // Runs after the change has been applied, and on the settings from before it. If the source read
  // dataset 7 and kept 5 for undo, loading 9 hands 5 to `DropDatasets`, while 7 becomes the undo
  // copy.
  auto older = before.find("previous_datasets");
  if (older != before.end()) {
    DropDatasets(app, DatasetIds(older->second), source.name, "could not remove an older undo copy",
                 log);
  }
}

// "append": the rows go into the source's one dataset. The settings after are written first,
// marked pending, and settled once the load history tells whether the rows went in.
void Append(app::App& app, const Context& ctx, const store::User& user, const ItemToLoad& item,
            const Plan& plan, const store::Source& source, const store::SourceSettings& before,
            fengine::IngestResult& loaded, const slog::Logger& log) {
  // A missing setting is read as an empty list and refused below, just like a list of several.
  std::vector<int64_t> ids = DatasetIds(before.count("datasets") ? before.at("datasets") : "");
  if (ids.size() != 1) {
    throw Fail("KS3-3014",
               "this source holds no single dataset to add rows to; replace its data instead");
  }
  const int64_t dataset_id = ids[0];
  // Compared before the first write, so columns that do not fit leave the source's settings alone.
  SameColumns(app.files().St(), ctx, dataset_id, plan.cols);
  const std::string table = DatasetTable(app.files().St(), ctx, dataset_id);
  // The newest load id must be read before the ingest: a newer one afterwards shows that the rows
  // went in. `before` travels along as the state to return to if they did not.
  const PendingLoad pending{dataset_id, NewestLoadId(app.files().St(), dataset_id), before};
  // The personal marks are written together with the pending settings, so they are in place before
  // the new rows arrive.
  ApplySourceChange(app.store(), source.id,
                    {.settings = WithPending(AfterAppend(before, item.on_upload), pending),
                     .personal = PersonalMarks(plan, table)});
  try {
    loaded = Ingest(app, ctx, user, item, plan, dataset_id);
  } catch (...) {  // cleanup, then the failure travels on
    // Settling can fail too. Catching that here lets the `throw` below pass on the ingest's own
    // error instead of this one.
    try {
      SettlePendingLoad(app, source, WithPending(AfterAppend(before, item.on_upload), pending),
                        log);
    } catch (const std::exception& e) {  // the load's own failure is the one to report
      log.Warn("could not settle the source after a failed load",
               {slog::String("source", source.name), slog::Err("err", e)});
    }
    throw;
  }
  // Rebuilds the same pending settings that were written above, now that the load is in the
  // history.
  SettlePendingLoad(app, source, WithPending(AfterAppend(before, item.on_upload), pending), log);
}

}  // namespace

// Fills in what the plan already tells, runs the one function that fits the mode, then adds what
// the ingest reported through `loaded`.
AddResult LoadItem(app::App& app, const Context& ctx, const store::User& user,
                   const ItemToLoad& item, const Plan& plan, const slog::Logger& log) {
  AddResult result;
  result.source_name = item.name;
  result.mode = item.mode;
  result.totals_removed = plan.totals;
  // These are the rows the plan held back. Rows the engine refused while loading are counted
  // apart, in `rows_rejected`.
  result.set_aside = static_cast<int64_t>(plan.quarantine.size());
  result.columns = static_cast<int64_t>(plan.cols.size());
  result.values_changed = plan.changes;
  for (const auto& [column, kind] : plan.personal) result.personal.push_back(column);
  std::sort(result.personal.begin(), result.personal.end());
  result.remembered = item.remember;

  fengine::IngestResult loaded;
  if (item.mode == "new") {
    result.source_id = AddAsNew(app, ctx, user, item, plan, loaded);
  } else if (item.mode == "replace" || item.mode == "append") {
    // The lock comes before the source is read, so two loads into one source cannot both start
    // from the same settings. It is released at the end of this branch, before the source is
    // tested.
    std::unique_lock held = SourceLocks::Of(app).Hold(item.target_source_id);
    const store::Source source = FilesSourceFor(app, user, item.target_source_id);
    // An earlier append may have left its pending mark behind. Settling it first gives both modes
    // settled settings to start from and to fall back on.
    const store::SourceSettings before = SettlePendingLoad(app, source, source.settings, log);
    if (item.mode == "replace") {
      Replace(app, ctx, user, item, plan, source, before, loaded, log);
    } else {
      Append(app, ctx, user, item, plan, source, before, loaded, log);
    }
    result.source_id = source.id;
  } else {
    // An unknown mode is refused before anything has been loaded or written.
    throw Fail("KS3-5002", "unknown mode " + item.mode);
  }
  result.dataset_id = loaded.dataset_id;
  result.table = loaded.table_name;
  result.rows_loaded = loaded.rows_ingested;
  result.rows_rejected = loaded.rows_rejected;

  // The test comes after the load is complete. A bad report sets the status to "failing" but does
  // not take the data back out.
  plugin::TestReport report = app.sources().Test(ctx, result.source_id, user.username, "");
  result.status = report.ok ? "healthy" : "failing";
  result.added_at = absl::Now();
  log.Info("file added",
           {slog::String("source", item.name), slog::String("mode", item.mode),
            slog::Int("rows", result.rows_loaded), slog::Int("rejected", result.rows_rejected),
            slog::Int("set_aside", result.set_aside), slog::Int("totals", result.totals_removed),
            slog::String("user", user.username)});
  return result;
}

}  // namespace ks::imports
