// File: learn/review_items.h
//
// The learner's view of one review item: the question, what the answer had assumed and what the
// person picked instead, with a short list of suggested fixes worked out afresh on every read
// (never stored). Also choosing the fix of an item and dismissing an item.
//
// Functions of a learner; thread-safe as the learner is. Failures are coded errors: "KS3-5004"
// for an unknown item, "KS3-5002" when there is no fix to choose, "KS3-3001" when the item's
// source is gone, "KS3-2012" when the item was decided already; store failures travel as they
// are.
//
// Example:
//   Item item = Detail(learner, ctx, review_id);
//   auto [same_item, fix] = ItemFix(learner, ctx, review_id, std::nullopt);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/choices.h"
#include "base/context.h"
#include "learn/fix.h"
#include "learn/learner.h"
#include "learn/suggestions.h"
#include "store/review.h"

namespace ks::learn {

struct Item {
  store::ReviewDetail stored;
  ItemReading reading;
  std::vector<Suggestion> suggestions;
};

// Every key of the stored detail, then "suggestions" (a list, never null), "question",
// "headline" and "corrected" (left out when empty).
nlohmann::ordered_json ItemToJson(const Item& item);

// Reads one item with its suggestions. "KS3-5004" ("no such review item") when it does not
// exist. A vocabulary that cannot be built only shortens the suggestions.
Item Detail(const Learner& learner, const Context& ctx, int64_t review_id);

// The item and the fix to use: `fix` when given, else the first suggestion's.
std::pair<Item, Fix> ItemFix(const Learner& learner, const Context& ctx, int64_t review_id,
                             const std::optional<Fix>& fix);

// Dismisses a waiting item by `user_id` with `note`; its stored fix stays.
void Dismiss(const Learner& learner, const Context& ctx, int64_t user_id, int64_t review_id,
             std::string_view note);

}  // namespace ks::learn
