#include "learn/check.h"

namespace ks::learn {

Replay CheckFix(const Learner& learner, const Context& ctx, int64_t source_id,
                std::string_view question, const Check& check, const Fix& fix) {
  Replay replay = RunReplay(learner, ctx, source_id, question, fix);
  if (check.model_check) {
    replay.summary +=
        "; no model check (No AI model is chosen: only the built-in reader reads questions, and "
        "the replay checked it)";
  }
  return replay;
}

bool Passes(const Replay& replay) {
  if (replay.unexpected > 0) return false;
  if (!replay.model_check) return true;
  const auto changed = replay.model_check->find("changed");
  return changed == replay.model_check->end() || changed->get<int>() == 0;
}

}  // namespace ks::learn
