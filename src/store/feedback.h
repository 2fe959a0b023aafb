// File: store/feedback.h
//
// Verdicts people give on answers: one `feedback` row per verdict ("up", "down",
// "looks_right", "still_wrong"), with what looked wrong, the reading they picked, the readings
// that were offered at that moment and their own comment. The answer engine writes them; the
// answer endpoints read an answer's verdicts back; "withdraw" deletes a person's praise.
//
// Each operation is one statement on the store; failures throw the store's errors (a verdict
// outside the four is refused by the table's check). Thread-safe.
//
// Example:
//   store::Feedback row{.answer_id = 7, .user_id = 2, .verdict = "down", .what_wrong = "period"};
//   store::AddFeedback(store, row);  // row.id and row.created_at are set
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/store.h"

namespace ks::store {

// Longest comment kept, in bytes; a longer one is cut.
inline constexpr size_t kMaxFeedbackComment = 2000;

struct Feedback {
  int64_t id = 0;
  int64_t answer_id = 0;
  int64_t user_id = 0;  // 0 when none
  std::string verdict = {};
  std::string what_wrong = {};
  std::string picked = {};        // raw JSON; empty is stored as "{}"
  std::string alternatives = {};  // raw JSON; empty is stored as "[]"
  std::string comment = {};
  absl::Time created_at;
};

// {"id", "answer_id", "user_id", "verdict", "what_wrong", "picked", "alternatives", "comment",
// "created_at"}, with `picked` and `alternatives` as the JSON they hold.
nlohmann::ordered_json ToJson(const Feedback& feedback);

// Inserts the row (the comment cut to kMaxFeedbackComment bytes, not trimmed; a user of 0 as
// NULL) and sets its id and creation time.
void AddFeedback(Store& store, Feedback& feedback);

// Every verdict on `answer_id`, oldest first.
std::vector<Feedback> FeedbackFor(Store& store, int64_t answer_id);

// Deletes the "up" and "looks_right" rows of `user_id` on `answer_id`; none is no error.
// Returns how many went.
int64_t WithdrawPraise(Store& store, int64_t answer_id, int64_t user_id);

// `text` as JSON when it reads as JSON, else `fallback`. Stored JSON columns go out as the
// JSON they hold, never as quoted text.
nlohmann::ordered_json RawJson(std::string_view text, nlohmann::ordered_json fallback);

}  // namespace ks::store
