// Reading one item: its analysis and plan through the cache, and the view built from them.
#include <chrono>

#include "base/files.h"
#include "errcodes/error.h"
#include "imports/cache.h"
#include "imports/internal.h"
#include "imports/manager.h"
#include "store/sources.h"

namespace ks::imports {

// The sheet comes last because its name is free text: after the session and the numeric file id, a
// slash in it can't be mistaken for a separator. Decisions are not part of the key, so items on
// the same file and sheet of a session share one analysis.
std::string Manager::CacheKey(const std::string& session_id, const imports::Item& item) {
  return session_id + "/" + std::to_string(item.file_id) + "/" + item.sheet;
}

// Hands the cache a function that does the costly work: wait for the person's "check" slot, read
// the staged file, analyse it and log the figures.
std::shared_ptr<const Analysis> Manager::AnalysisOf(const Context& ctx, const store::User& user,
                                                    const store::ImportSession& row,
                                                    const State& state, const imports::Item& item) {
  const FileEntry* file = state.FindFile(item.file_id);
  if (file == nullptr) throw Fail("KS3-3012", std::string(kUploadAgain));
  return cache_->Get(CacheKey(row.id, item), [&] {
    // A local of the function, so the slot stays taken through both reading and analysis. The call
    // is outside the try block, so an error from it isn't reported as a missing file.
    GateSlot slot = Gate(ctx, "check", user.id);
    std::string bytes;
    try {
      bytes = ReadFile(FilePath(row.id, *file));
    } catch (const std::exception&) {  // a staged file that cannot be read is gone for the person
      throw Fail("KS3-3012", std::string(kFileGone));
    }
    const auto started = std::chrono::steady_clock::now();
    // Also outside the try block: an UnreadableFile raised here keeps its type, which ItemViewOf
    // relies on to tell a bad file from a missing one.
    std::shared_ptr<const Analysis> analysis = Analyse(std::move(bytes), file->name, item.sheet);
    const auto took = std::chrono::steady_clock::now() - started;
    log_.Info(
        "file analysed",
        {slog::String("session", row.id.substr(0, 8)), slog::String("file", file->name),
         slog::String("sheet", item.sheet),
         slog::Int("rows", static_cast<int64_t>(analysis->parsed.rows.Len())),
         slog::Int("issues", static_cast<int64_t>(analysis->issues.size())),
         slog::Int("ms", std::chrono::duration_cast<std::chrono::milliseconds>(took).count())});
    return analysis;
  });
}

std::shared_ptr<const Plan> Manager::PlanFor(const std::string& session_id,
                                             const imports::Item& item,
                                             const std::shared_ptr<const Analysis>& analysis) {
  // The decisions travel beside the key, since the same analysis gives different plans as they
  // change.
  return cache_->PlanFor(CacheKey(session_id, item), analysis, item.decisions, MakePlan);
}

ItemView Manager::ItemViewOf(const Context& ctx, const store::User& user, store::ImportSession& row,
                             State& state, imports::Item& item) {
  std::shared_ptr<const Analysis> analysis;
  try {
    analysis = AnalysisOf(ctx, user, row, state, item);
  } catch (const UnreadableFile& e) {
    item.error = e.what();
    try {
      Save(row, state);
    } catch (const std::exception&) {
      // The refusal below is what the person needs; the note on the item can wait.
    }
    // The inner try block has ended, so the current exception is the UnreadableFile again, even if
    // saving failed in between.
    throw Fail("KS3-3009", e.what()).WithCause(std::current_exception());
  }
  // Forces the save further down, even when the counts come out the same as before.
  bool applied = false;
  if (!item.profile_checked && row.status == "open") {
    // Runs before PlanFor, which reads the item's decisions, so the plan takes in any change made
    // to them here.
    ApplyProfile(*analysis, item, user.id);
    applied = true;
  }
  std::shared_ptr<const Plan> plan = PlanFor(row.id, item, analysis);
  ItemView view = BuildView(analysis, *plan, item, Now());
  view.session = row.id;
  if (const FileEntry* file = state.FindFile(item.file_id)) view.file = *file;
  if (item.target_source_id != 0) {
    try {
      view.target_name = store::FindSource(store_, item.target_source_id, false).name;
    } catch (const std::exception&) {
      // Shown without the name.
    }
  }
  // Saves only when there is something new, so opening an unchanged item again writes nothing.
  if (!item.analysed || item.found != view.found || item.needs_open != view.counts.needs_open ||
      applied) {
    item.analysed = true;
    item.rows = static_cast<int64_t>(analysis->parsed.rows.Len());
    item.columns = static_cast<int64_t>(analysis->parsed.columns.size());
    item.found = view.found;
    item.needs_open = view.counts.needs_open;
    item.error.clear();
    // The view was built before these fields changed, so it gets the item again. For a session
    // that is no longer open, the fresh figures are shown but not saved.
    view.item = item;
    if (row.status == "open") Save(row, state);
  }
  return view;
}

ItemView Manager::Item(const Context& ctx, const store::User& user, const std::string& session_id,
                       int64_t item_id) {
  auto lock = Lock(session_id);
  Loaded loaded = Load(ctx, user, session_id);
  // The type is written with its namespace because the method's own name hides it inside the
  // class.
  imports::Item* item = loaded.state.FindItem(item_id);
  if (item == nullptr) throw Fail("KS3-3012", std::string(kUploadAgain));
  return ItemViewOf(ctx, user, loaded.row, loaded.state, *item);
}

}  // namespace ks::imports
