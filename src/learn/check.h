// File: learn/check.h
//
// The check of a fix before it is published: its replay and, when asked for, a model check of
// the questions only the AI model reads.
//
// Thread-safe as the learner is.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/context.h"
#include "learn/fix.h"
#include "learn/learner.h"
#include "learn/model_check.h"
#include "learn/replay.h"

namespace ks::learn {

struct Check {
  bool model_check = false;  // ask the AI model too
  absl::Duration budget;     // the model check's time budget; 0 or less: the default
  bool accept = false;       // publish even when something unexpected would change
};

// The replay of `fix` on the source, with the model check's outcome when one was asked for.
// Errors of the replay are thrown.
Replay CheckFix(const Learner& learner, const Context& ctx, int64_t source_id,
                std::string_view question, const Check& check, const Fix& fix);

// Checks the fix of a review item (the first suggestion's without one) on the item's source
// and question and, while the item waits, keeps the replay with it; a replay that cannot be
// kept is not reported.
Replay ReplayWith(const Learner& learner, const Context& ctx, int64_t review_id,
                  const std::optional<Fix>& fix, const Check& check);

// The estimate of a model check of a review item's fix (chosen as ReplayWith chooses it).
ModelCheckEstimate EstimateItem(const Learner& learner, const Context& ctx, int64_t review_id,
                                const std::optional<Fix>& fix);

// Whether the check lets the fix be published without accepting changes.
bool Passes(const Replay& replay);

}  // namespace ks::learn
