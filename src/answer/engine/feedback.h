// File: answer/engine/feedback.h
//
// What a person says about an answer, and the guard of every operation on an existing answer.
// Owned gives an answer only to the person who asked it, while its source stays visible to
// them. Feedback stores one verdict; a verdict that the answer is wrong also files a
// correction in the review queue (or refreshes the person's own waiting one when the answer
// judged is the corrected answer of that correction), and with a better reading (an offered
// alternative, or choices changed with the chips) asks the question again at once, so the
// person gets the corrected answer straight away, marked not yet reviewed. A wrong verdict
// can instead ask an expert to write the right query.
//
// Stateless apart from the store and the offered readings; safe to call concurrently.
//
// Example:
//   FeedbackIn in{.verdict = "down", .problem = "period", .alternative = "a2"};
//   nlohmann::ordered_json out = Feedback(engine, offered, ctx, user, key, 42, in);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "answer/choices.h"
#include "base/context.h"
#include "store/conversations.h"
#include "store/users.h"

namespace ks::store {
class Store;
}

namespace ks::answer {

class Engine;
class OfferedReadings;

struct OwnedAnswer {
  store::Answer answer;
  store::Question question;
};

// The answer `answer_id` with its question, when `user` asked it and may still see its source
// (an answer without a source always). Otherwise "KS3-5004" "no such answer"; other read
// errors pass through.
OwnedAnswer Owned(store::Store& store, const store::User& user, int64_t answer_id);

// One verdict as the browser sends it.
struct FeedbackIn {
  std::string verdict;             // "up", "looks_right", "down", "still_wrong" or "withdraw"
  std::string problem;             // a problem word, or empty
  std::string alternative;         // the id of an offered reading, or empty
  std::optional<Choices> choices;  // choices changed with the chips
  bool none_of_these = false;
  std::string comment;
  bool expert = false;  // ask an expert to write the right query
};

// Stores the verdict of `user` on their answer `answer_id` (see the file comment) and returns
// {"withdrawn": true} for "withdraw", else {"feedback_id", "message", "answer" (the corrected
// card, when asked again), "review_item_id" (for a wrong verdict)}. Refusals are "KS3-5002"
// with a detail naming what was wrong, all checked before anything is stored.
nlohmann::ordered_json Feedback(Engine& engine, const OfferedReadings& offered, const Context& ctx,
                                const store::User& user, const std::string& session_key,
                                int64_t answer_id, const FeedbackIn& in);

}  // namespace ks::answer
