/*
 * Replays a fix and, when asked, adds a check by the AI model. CheckFix does the work for a given
 * question; ReplayWith and EstimateItem first resolve a review item to its question and fix
 * through ItemFix, so an estimate covers the same input as the later run. The outcome gathers in
 * one Replay, which Passes then judges.
 */
#include "learn/check.h"

#include "learn/model_check.h"
#include "learn/review_items.h"
#include "store/review.h"

namespace ks::learn {

Replay CheckFix(const Learner& learner, const Context& ctx, int64_t source_id,
                std::string_view question, const Check& check, const Fix& fix) {
  auto [replay, run] = RunReplayWithRun(learner, ctx, source_id, question, fix);
  // The explicit move is needed because replay is a structured binding, which a plain return would
  // copy.
  if (!check.model_check) return std::move(replay);
  const LearnerServices& services = learner.services();
  std::unique_ptr<llm::Provider> model;
  try {
    // Both services must be present; if one is missing the model stays null and the summary says
    // so below. The try block covers just obtaining the model, so an exception from the check
    // itself reaches the caller.
    if (services.chat_model && services.model_reader) model = services.chat_model(ctx);
  } catch (const std::exception&) {  // a model that cannot be had only leaves the check out
    replay.summary += "; the model check was not run (the AI model is not answering)";
    return std::move(replay);
  }
  if (model == nullptr) {
    replay.summary +=
        "; no model check (No AI model is chosen: only the built-in reader reads questions, and "
        "the replay checked it)";
    return std::move(replay);
  }
  // A check kept for this source, fix and run is used again, which saves another run of the model
  // and its budget.
  std::optional<ModelCheck> done = KeptCheck(learner, source_id, fix, run);
  if (!done) {
    done = RunModelCheck(learner, ctx, source_id, run, fix, *model, check.budget);
    KeepCheck(learner, source_id, fix, run, *done);
  }
  replay.model_check = ToJson(*done);
  replay.summary += "; " + done->summary;
  return std::move(replay);
}

Replay ReplayWith(const Learner& learner, const Context& ctx, int64_t review_id,
                  const std::optional<Fix>& fix, const Check& check) {
  auto [item, chosen] = ItemFix(learner, ctx, review_id, fix);
  Replay replay =
      CheckFix(learner, ctx, item.stored.item.source_id, item.reading.question, check, chosen);
  // An item that is no longer waiting keeps the replay it has; the new one is just returned.
  if (item.stored.item.status != "waiting") return replay;
  try {
    store::SaveReplay(*learner.services().store, review_id, item.stored.item.fix,
                      ToJson(replay).dump());
  } catch (const std::exception& e) {  // Best effort: the replay is shown whether or not kept.
    learner.services().log.Warn("a replay was not kept with its review item",
                                {slog::Int("review_id", review_id), slog::String("err", e.what())});
  }
  return replay;
}

ModelCheckEstimate EstimateItem(const Learner& learner, const Context& ctx, int64_t review_id,
                                const std::optional<Fix>& fix) {
  auto [item, chosen] = ItemFix(learner, ctx, review_id, fix);
  return EstimateModelCheck(learner, ctx, item.stored.item.source_id, item.reading.question,
                            chosen);
}

// Unexpected changes fail the replay whatever the model check says. Without a model check, or with
// one that has no "changed" count, the replay alone decides; a count of 2 fails it.
bool Passes(const Replay& replay) {
  if (replay.unexpected > 0) return false;
  if (!replay.model_check) return true;
  const auto changed = replay.model_check->find("changed");
  return changed == replay.model_check->end() || changed->get<int>() == 0;
}

}  // namespace ks::learn
