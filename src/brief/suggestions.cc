// The model-suggested questions of the home page: switching them on, queuing and running them.
#include <absl/strings/ascii.h>

#include "app/app.h"
#include "app/model_status.h"
#include "base/errors.h"
#include "brief/scheduler.h"
#include "store/home_state.h"

namespace ks::brief {
namespace {

// A state the page shows; a failed write is logged, the queuing goes on.
void KeepState(app::App& app, int64_t source_id, std::string_view state, std::string_view note) {
  try {
    store::SetSuggestionsState(app.store(), source_id, state, note);
  } catch (const IoError& e) {
    app.log().Warn("suggestion state not kept",
                   {slog::Int("source_id", source_id), slog::String("err", e.what())});
  }
}

}  // namespace

bool Scheduler::SuggestionsOn() const {
  const std::string setting = absl::AsciiStrToLower(
      absl::StripAsciiWhitespace(deps_.app->store().Setting("home.suggestions", "on")));
  return setting != "off" && !deps_.app->models().NoModel();
}

bool Scheduler::QueueSuggestions(int64_t source_id) {
  if (!SuggestionsOn()) {
    KeepState(*deps_.app, source_id, "off", "");
    return false;
  }
  {
    std::lock_guard lock(mu_);
    if (!suggesting_.insert(source_id).second) return false;
  }
  KeepState(*deps_.app, source_id, "working", "");
  if (suggest_.Offer(source_id)) return true;
  {
    std::lock_guard lock(mu_);
    suggesting_.erase(source_id);
  }
  // Not left "working": nothing would ever finish it.
  KeepState(*deps_.app, source_id, "failed",
            "too many suggestion runs are waiting; try again later");
  return false;
}

}  // namespace ks::brief
