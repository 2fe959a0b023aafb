// File: learn/expert_send.h
//
// An expert's query sent to the person who asked: a new answer card in their conversation
// (made by the answer engine, masked as they see it), recorded in the item's expert state.
// While the item waits, that person's same question is answered from the sent query
// (PendingExpert, which the learner's Pending tries on each waiting item).
//
// Functions of a learner; no state of their own, safe from any thread.
//
// Example:
//   answer::Card sent = ExpertSend(learner, ctx, admin, review_id);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "answer/engine/card.h"
#include "answer/engine/verified.h"
#include "base/context.h"
#include "learn/expert_state.h"
#include "learn/fix.h"
#include "learn/learner.h"
#include "store/review.h"
#include "store/users.h"

namespace ks::learn {

// Sends the SQL of the expert's last run on a waiting item. The item's errors, and "KS3-5002"
// ("run the query first: ...") when no query ran, before anything is sent.
answer::Card ExpertSend(const Learner& learner, const Context& ctx, const store::User& user,
                        int64_t review_id);

// Sends `sql` to the item's asker as `expert` and stores `state` with the sending recorded.
// "KS3-1009" when the asker no longer has an account; the card's errors pass through and
// store nothing.
answer::Card SendExpert(const Learner& learner, const Context& ctx, const store::User& expert,
                        const store::ReviewDetail& item, ExpertState state, const std::string& sql);

struct Published;

// Once the fix of an expert's item is published: the expert's query (the fix's SQL when no
// query ran) goes to the asker unless an answer was sent already, whose id `published` then
// keeps. A send that fails is logged; the publication stands.
void SendPublished(const Learner& learner, const Context& ctx, const store::User& user,
                   const store::ReviewDetail& item, const Fix& fix, Published& published);

// The sent expert answer of one waiting item (its assumed JSON, kind and expert JSON as
// stored) when it answers the question of normal form `normal`; none otherwise.
std::optional<answer::VerifiedMatch> PendingExpert(std::string_view normal,
                                                   std::string_view assumed, std::string_view kind,
                                                   std::string_view expert);

}  // namespace ks::learn
