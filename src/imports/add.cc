// Manager::Add: every chosen item of a session checked first, then each loaded in turn.
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>

#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "base/number_text.h"
#include "errcodes/error.h"
#include "imports/cache.h"
#include "imports/issue_model.h"
#include "imports/manager.h"
#include "imports/source_loads.h"

namespace ks::imports {
namespace {

// Walks the session's items rather than the ids, so the result is in session order, an id given
// twice yields its item once, and an id that matches nothing is passed over without an error. With
// no ids, every item not yet added is chosen.
std::vector<imports::Item*> Chosen(State& state, const std::vector<int64_t>& ids) {
  std::vector<imports::Item*> chosen;
  for (imports::Item& item : state.items) {
    if (item.added) continue;
    if (ids.empty() || std::find(ids.begin(), ids.end(), item.id) != ids.end()) {
      chosen.push_back(&item);
    }
  }
  return chosen;
}

// One undecided issue reads "1 thing", three read "3 things"; the list itself travels in the
// "issues" extra.
Error StillToDecide(const imports::Item& item, const std::vector<std::string>& undecided) {
  const std::string count = undecided.size() == 1
                                ? "1 thing"
                                : Thousands(static_cast<int64_t>(undecided.size())) + " things";
  return Fail("KS3-3013", absl::StrFormat("%s: %s still to decide", item.name, count))
      .WithExtra("item", item.id)
      .WithExtra("issues", undecided);
}

}  // namespace

// Works in two passes. The first throws if an item is not ready, before any data is loaded. The
// second returns a load failure inside the outcome, because items loaded before it are already in,
// so callers must look at outcome.error even when nothing is thrown.
AddOutcome Manager::Add(const Context& ctx, const store::User& user, const std::string& session_id,
                        const AddRequest& request) {
  if (app_ == nullptr) throw Unavailable("the import wizard has no application to load into");
  // Taken before the state is read and held until return, so reading, loading and saving happen
  // under one lock.
  auto session_lock = Lock(session_id);
  Loaded loaded = Load(ctx, user, session_id);
  RequireOpen(loaded.row);
  State& state = loaded.state;
  std::vector<imports::Item*> chosen = Chosen(state, request.items);
  if (chosen.empty()) throw Fail("KS3-5002", "nothing to add");

  // Nothing is loaded until every chosen item is ready.
  struct Ready {
    // Points into state.items, so that container must not grow or shrink while `ready` is in use.
    imports::Item* item;
    std::shared_ptr<const Analysis> analysis;
    std::shared_ptr<const Plan> plan;
  };
  std::vector<Ready> ready;
  for (imports::Item* item : chosen) {
    std::shared_ptr<const Analysis> analysis = AnalysisOf(ctx, user, loaded.row, state, *item);
    if (!item->profile_checked) ApplyProfile(*analysis, *item, user.id);
    std::shared_ptr<const Plan> plan = PlanFor(session_id, *item, analysis);
    if (!plan->undecided.empty()) throw StillToDecide(*item, plan->undecided);
    // A request that says nothing about remembering leaves the item's own setting alone.
    if (request.remember) item->remember = *request.remember;
    ready.push_back({item, analysis, plan});
  }

  AddOutcome outcome;
  for (const Ready& one : ready) {
    imports::Item& item = *one.item;
    const FileEntry* file = state.FindFile(item.file_id);
    try {
      // Checked inside the try so that a missing file lands in the outcome like a failed load,
      // instead of hiding the items added earlier in the loop.
      if (file == nullptr)
        throw Fail("KS3-3012", "The uploaded file is no longer here. Upload it again.");
      AddResult result = LoadItem(*app_, ctx, user,
                                  {.item_id = item.id,
                                   .name = item.name,
                                   .mode = item.mode,
                                   .target_source_id = item.target_source_id,
                                   .on_upload = item.on_upload,
                                   .sheet = item.sheet,
                                   .visibility = item.visibility,
                                   .file_name = file->name,
                                   .remember = item.remember},
                                  *one.plan, log_);
      if (item.remember) {
        try {
          RememberChoices(*one.analysis, item, result.source_id, user.id);
        } catch (const std::exception& e) {  // the data is added; unremembered choices are logged
          log_.Warn("could not remember the choices", {slog::Err("err", e)});
        }
      }
      // Copied before the move below gives the result away. Chosen skips an item with this set, so
      // a retry after a later failure does not load it twice.
      item.added = result;
      outcome.added.push_back(std::move(result));
    } catch (...) {  // the failure travels in the outcome, beside what was added before it
      outcome.error = std::current_exception();
      Save(loaded.row, state);
      outcome.session = View(loaded.row, state);
      return outcome;
    }
  }

  // Looks at the whole session, not just the chosen items: with three items and two requested, the
  // third keeps the session open.
  const bool all_added =
      std::all_of(state.items.begin(), state.items.end(),
                  [](const imports::Item& item) { return item.added.has_value(); });
  if (all_added) {
    loaded.row.status = "added";
    state.step = "done";
    loaded.row.expires_at = Now() + kSessionTtl;
    std::error_code ignored;
    // The error_code form reports a failed delete without throwing, so leftover files do not turn
    // a finished import into an error.
    std::filesystem::remove_all(dir_ / session_id, ignored);
    cache_->Forget(session_id + "/");
  }
  try {
    Save(loaded.row, state);
  } catch (...) {  // reported in the outcome: the added data must still be shown
    outcome.error = std::current_exception();
  }
  outcome.session = View(loaded.row, state);
  return outcome;
}

}  // namespace ks::imports
