// The model-suggested questions of the home page: switching them on, queuing and running them.
#include <absl/strings/ascii.h>

#include <chrono>

#include "app/app.h"
#include "app/model_status.h"
#include "base/errors.h"
#include "brief/scheduler.h"
#include "errcodes/error.h"
#include "llm/errors.h"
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

// The note of a failed run: a coded error's detail (its meaning when it has none), else the
// error's own text.
std::string FailureNote(const std::exception& e) {
  if (const auto* coded = dynamic_cast<const Error*>(&e)) {
    return coded->detail().empty() ? std::string(coded->meaning()) : coded->detail();
  }
  return e.what();
}

}  // namespace

void Scheduler::RunSuggestions(const Context& parent) {
  const Context ctx = parent.WithJob("suggestions");
  while (std::optional<int64_t> source_id = suggest_.Wait(ctx)) {
    try {
      SuggestNow(ctx, *source_id);
    } catch (const std::exception&) {  // recorded and logged by SuggestNow; the next run goes on
    }
    std::lock_guard lock(mu_);
    suggesting_.erase(*source_id);
  }
}

std::optional<SuggestRun> Scheduler::SuggestNow(const Context& parent, int64_t source_id) {
  if (!SuggestionsOn()) {
    KeepState(*deps_.app, source_id, "off", "");
    return std::nullopt;
  }
  const Context ctx = parent.WithTimeout(kSuggestLimit);
  const auto started = std::chrono::steady_clock::now();
  std::string model_name;
  try {
    const std::unique_ptr<llm::Provider> model = deps_.app->Model(ctx);
    model_name = model->Model();
    const std::vector<HomeCard> cards =
        DecodeCards(store::HomeStateOf(deps_.app->store(), source_id).cards);
    SuggestRun run;
    try {
      run = SuggestQuestions(*deps_.engine, ctx, source_id, *model, cards);
    } catch (const std::exception& e) {  // only an unreachable model is answered, however wrapped
      if (!Is<llm::Unavailable>(e)) throw;
      throw Fail("KS3-4001", e.what());
    }
    store::SaveSuggestions(deps_.app->store(), source_id, nlohmann::json(run.kept).dump(),
                           run.model, "ready", run.Note(), run.millis);
    home_cache_.Decoded(store::HomeStateOf(deps_.app->store(), source_id));
    return run;
  } catch (const std::exception& e) {  // every failure is kept as the source's state, then rethrown
    const std::string note = FailureNote(e);
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    try {
      store::SaveSuggestions(deps_.app->store(), source_id, "", model_name, "failed", note, ms);
    } catch (const IoError& kept) {
      deps_.app->log().Warn("suggestion state not kept",
                            {slog::Int("source_id", source_id), slog::String("err", kept.what())});
    }
    deps_.app->log().Info("home suggestions not worked out",
                          {slog::Int("source_id", source_id), slog::String("err", note)});
    throw;
  }
}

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
