// File: learn/expert_fixes.h
//
// The fixes an expert's query suggests, each tried on the data source at once: the rows the
// system would give with it, whether they are the expert's rows, or why it cannot work. The
// expert may change a fix in the browser and try it again (ExpertTry). Nothing here is stored;
// the queries go through the learner's `run_query` and keep nothing in the result area.
//
// Functions of a learner; no state of their own, safe from any thread.
//
// Example:
//   for (const ProposalView& view : Proposals(learner, ctx, user, key, opened, item, sql, dba))
//     Show(ToJson(view));
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/assembly/source_road.h"
#include "base/context.h"
#include "learn/expert_run.h"
#include "learn/fix.h"
#include "learn/learner.h"
#include "learn/proposal.h"
#include "store/review.h"
#include "store/users.h"

namespace ks::learn {

// One proposal as the expert sees it, with the fix that publishing it would publish.
struct ProposalView {
  Proposal proposal;
  Fix fix;
  std::optional<ResultView> effect = {};
  bool same = false;  // the effect has the expert's rows
  std::string error = {};
};

// Every key of the proposal, then "fix", "effect" (left out when none), "same" and "error"
// (left out when empty).
nlohmann::ordered_json ToJson(const ProposalView& view);

// The fix a proposal stands for, for the review item's `question`.
Fix FixOf(std::string_view question, const Proposal& proposal);

// Tries the view's fix on the source and fills its effect, same and error; a fix that cannot
// work gets its error, never a failure. `expert` is the expert's own result, when there is one.
void TryFix(const Learner& learner, const Context& ctx, const store::User& user,
            const std::string& session_key, const answer::OpenedSource& opened, ProposalView& view,
            const std::optional<ResultView>& expert);

// The proposals of the expert's query on a review item, each tried: first the general ones
// that give the expert's rows, then the others, each group in the proposer's order. Empty when
// the source's vocabulary cannot be built.
std::vector<ProposalView> Proposals(const Learner& learner, const Context& ctx,
                                    const store::User& user, const std::string& session_key,
                                    const answer::OpenedSource& opened,
                                    const store::ReviewDetail& item, const std::string& sql,
                                    const ResultView& expert);

// Tries one fix again against a fresh run of the expert's last query. The item's errors and
// "KS3-5002" ("run the query first") before any run, the source's errors and the coded error
// of a failed run are thrown; a fix that cannot work comes back with its error.
ProposalView ExpertTry(const Learner& learner, const Context& ctx, const store::User& user,
                       const std::string& session_key, int64_t review_id, Fix fix);

}  // namespace ks::learn
