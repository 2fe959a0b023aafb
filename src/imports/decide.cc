// Recording decisions on an item's issues.
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>

#include "base/text.h"
#include "errcodes/error.h"
#include "files/core/unicode.h"
#include "imports/decisions.h"
#include "imports/item_view.h"
#include "imports/plan.h"

namespace ks::imports {
namespace {

// Counted in bytes, not characters: a name in a script that takes three bytes per character in
// UTF-8 reaches the limit after 20 characters.
constexpr size_t kMaxColumnNameBytes = 60;

Error Refuse(std::string detail, std::string field) {
  Error error = Fail("KS3-5002", std::move(detail));
  if (!field.empty()) error.WithExtra("field", std::move(field));
  return error;
}

// Fills in only what still waits. A stored decision with a non-empty action stays as it is, and an
// issue whose recommended action is not among its options is skipped. Parameters come from the
// defaults alone, and those without a default are not stored.
void TakeRecommended(const Analysis& analysis, Item& item) {
  for (const Issue& issue : analysis.issues) {
    if (issue.group != "needs" || !issue.HasOptions()) continue;
    auto stored = item.decisions.find(issue.id);
    if (stored != item.decisions.end() && !stored->second.action.empty()) continue;
    const Option* option = issue.OptionFor(issue.recommended);
    if (option == nullptr) continue;
    std::map<std::string, std::string> params;
    for (const Param& param : option->params) {
      if (!param.default_value.empty()) params[param.name] = param.default_value;
    }
    item.decisions[issue.id] = Decision(option->action, std::move(params), "you");
  }
}

// Works on the standing decision, which need not be one stored on the item. If the no-change
// action already stands, nothing happens, so a second undo can't overwrite the decision kept for
// redo.
void Undo(const Issue& issue, Item& item) {
  std::optional<Decision> standing = StandingDecision(issue, item.decisions);
  if (!standing || standing->action == issue.no_change) return;
  Decision undo(issue.no_change, {}, "you");
  // Drops any older decision nested in this one before it is wrapped, which keeps the history at
  // one level.
  standing->undone.reset();
  undo.undone = std::make_unique<Decision>(std::move(*standing));
  item.decisions[issue.id] = std::move(undo);
}

void Redo(const Issue& issue, Item& item) {
  auto stored = item.decisions.find(issue.id);
  if (stored == item.decisions.end() || stored->second.undone == nullptr) return;
  // The earlier decision is owned by the entry about to be overwritten, so it is moved out to a
  // local first. Its own `undone` is cleared, so a second redo finds nothing to restore.
  Decision earlier = std::move(*stored->second.undone);
  earlier.undone.reset();
  stored->second = std::move(earlier);
}

}  // namespace

// Walks the declared parameters rather than the typed ones, so typed names the option doesn't
// declare are dropped. Blank input, including only spaces, falls back to the default before any
// check runs.
std::map<std::string, std::string> CheckParams(const Option& option,
                                               const std::map<std::string, std::string>& typed) {
  std::map<std::string, std::string> params;
  for (const Param& param : option.params) {
    auto entry = typed.find(param.name);
    std::string value =
        entry == typed.end() ? "" : std::string(files::core::TrimSpace(entry->second));
    if (value.empty()) value = param.default_value;
    if (param.name == "rate") {
      try {
        // Called only for its check: the result is discarded and the text itself is stored.
        ParseRate(value);
      } catch (const DecisionError&) {
        throw Refuse("type the rate as a number above zero, for example 83.20", "rate");
      }
    } else if (param.name == "period_name" || param.name == "value_name") {
      if (value.empty() || value.size() > kMaxColumnNameBytes ||
          value.find_first_of(std::string_view("\"\0", 2)) != std::string::npos) {
        throw Refuse("give the new column a short name", param.name);
      }
    }
    params[param.name] = value;
  }
  return params;
}

void ApplyDecision(const Analysis& analysis, Item& item, const DecideRequest& request) {
  if (request.all_recommended) {
    TakeRecommended(analysis, item);
    return;
  }
  const Issue* issue = analysis.Find(request.issue);
  if (issue == nullptr) throw Refuse("no such issue in this file: " + request.issue, "issue");
  if (!issue->HasOptions()) throw Refuse("there is nothing to decide about this one", "issue");
  if (request.undo) {
    Undo(*issue, item);
    return;
  }
  if (request.redo) {
    Redo(*issue, item);
    return;
  }
  const Option* option = issue->OptionFor(request.action);
  if (option == nullptr) {
    throw Refuse(Quote(request.action) + " is not one of the choices for this", "action");
  }
  // The right side of an assignment is evaluated first, so when CheckParams throws, no empty entry
  // has been created for the issue.
  item.decisions[issue->id] = Decision(option->action, CheckParams(*option, request.params), "you");
  item.hints.erase(issue->id);
}

ItemView Manager::Decide(const Context& ctx, const store::User& user, const std::string& session_id,
                         int64_t item_id, const DecideRequest& request) {
  // Held until the method returns, so loading, changing and saving the session is one step for
  // others who take the same lock.
  auto session_lock = Lock(session_id);
  Loaded loaded = Load(ctx, user, session_id);
  RequireOpen(loaded.row);
  State& state = loaded.state;
  imports::Item* item = state.FindItem(item_id);
  if (item == nullptr) throw Fail("KS3-3012", "Upload the file again to start a new import.");
  if (item->added) throw Fail("KS3-5002", "this file has already been added");
  std::shared_ptr<const Analysis> analysis = AnalysisOf(ctx, user, loaded.row, state, *item);
  ApplyDecision(*analysis, *item, request);
  std::shared_ptr<const Plan> plan;
  // The plan is made before Save, so a decision that can't be planned is refused without being
  // saved. The reason and field are passed on, so the refusal names the input at fault.
  try {
    plan = PlanFor(session_id, *item, analysis);
  } catch (const DecisionError& e) {
    throw Refuse(e.reason(), e.field());
  }
  if (state.step == "choose") state.step = "check";
  ItemView view = BuildView(analysis, *plan, *item);
  view.session = session_id;
  if (const FileEntry* file = state.FindFile(item->file_id)) view.file = *file;
  // The counts go onto the item before the item goes into the view and the state is saved, so both
  // carry the figures that follow from the new decision.
  item->found = view.found;
  item->needs_open = view.counts.needs_open;
  view.item = *item;
  Save(loaded.row, state);
  return view;
}

}  // namespace ks::imports
