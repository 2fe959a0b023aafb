// File: learn/publish.h
//
// Publishing a fix: a verified answer, a dictionary rule, a word, a business measure or a saved
// view becomes part of how a source's questions are read. Every publication first passes the
// check of the fix (its replay, and the model check when asked for) and is refused with
// "KS3-2011" when a question other than the one being fixed would change, unless accepted.
//
// What a publication stores (the fix, the review item's decision and its replay) is written in
// one transaction: a failure stores nothing and leaves the item waiting, and of two
// publications of one waiting item only the first stores anything (the second gets
// "KS3-2012"). The audit entries follow the transaction.
//
// Thread-safe as the learner is.
//
// Example:
//   Published done = Publish(learner, ctx, admin, review_id, std::nullopt, "ok", false);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/context.h"
#include "learn/check.h"
#include "learn/drafts.h"
#include "learn/fix.h"
#include "learn/learner.h"
#include "learn/replay.h"
#include "store/users.h"
#include "store/verified.h"

namespace ks::learn {

struct Published {
  std::string kind;
  int64_t verified_id = 0;
  int64_t rule_id = 0;
  std::string word;
  std::string target;  // what was published, in words
  Replay replay;
  int64_t sent_answer_id = 0;
  int64_t measure_id = 0;
  int64_t view_id = 0;
};

// Keys in the order of the fields; ids of 0 and empty texts left out, "replay" always written.
nlohmann::ordered_json ToJson(const Published& published);

// Publishes the fix of a waiting review item (the first suggestion's without one) and approves
// the item.
Published PublishWith(const Learner& learner, const Context& ctx, const store::User& user,
                      int64_t review_id, const std::optional<Fix>& fix, std::string_view note,
                      const Check& check);
Published Publish(const Learner& learner, const Context& ctx, const store::User& user,
                  int64_t review_id, const std::optional<Fix>& fix, std::string_view note,
                  bool accept);

// Saves an answer that ran as a verified answer, under `question` (its own when blank).
Published MarkVerifiedWith(const Learner& learner, const Context& ctx, const store::User& user,
                           int64_t answer_id, std::string_view question, const Check& check);
Published MarkVerified(const Learner& learner, const Context& ctx, const store::User& user,
                       int64_t answer_id, std::string_view question, bool accept);

// Publishes a fix of a source with no review item and no answer; the question is the fix's own.
Published PublishFix(const Learner& learner, const Context& ctx, const store::User& user,
                     int64_t source_id, const Check& check, const Fix& fix);

// A new verified answer of the source made from a "verified" fix, not yet stored: its choices
// as the engine completes them (with the SQL written from them), else its SQL after a run.
store::VerifiedAnswer VerifiedFrom(const Learner& learner, const Context& ctx, int64_t source_id,
                                   const Fix& fix);

// The same for a fix whose choices read the drafts `drafts` (checked, not yet stored): its SQL
// is written over the vocabulary with the drafts added and computed as SQL, and the choices are
// kept with it; their draft measure gets its id once the drafts are stored.
store::VerifiedAnswer VerifiedOverDrafts(const Learner& learner, const Context& ctx,
                                         int64_t source_id, const Fix& fix,
                                         const ReadyDrafts& drafts);

}  // namespace ks::learn
