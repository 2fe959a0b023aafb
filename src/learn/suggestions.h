// File: learn/suggestions.h
//
// The suggested fixes of a review item: save the corrected reading (or the answer's own query)
// as verified, rules for a period or a filter the person corrected, and words for the measure
// they meant. Worked out from what the item stored and the source's vocabulary.
//
// Pure apart from building the vocabulary through the learner; callable from any thread.
//
// Example:
//   ItemReading reading = ReadItem(stored.item.assumed, stored.item.fix);
//   for (const Suggestion& s : Suggest(learner, ctx, reading, source_id)) Show(s.label);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "base/context.h"
#include "learn/fix.h"

namespace ks::learn {

class Learner;

struct Suggestion {
  std::string label;
  std::string detail;  // omitted from the JSON when empty
  Fix fix;
};

// What the learner reads of the stored `assumed` and `fix` objects of an item.
struct ItemReading {
  std::string question;  // assumed.question
  std::string headline;  // assumed.headline
  std::optional<answer::Choices> assumed_choices;
  std::string assumed_sql;
  int64_t assumed_answer_id = 0;
  std::optional<answer::Choices> corrected_choices;  // fix.choices
  int64_t corrected_answer_id = 0;                   // fix.answer_id
  std::string corrected;                             // fix.headline
};

// The same reading of the two stored texts; a text that does not parse leaves its fields empty.
ItemReading ReadItem(std::string_view assumed_json, std::string_view fix_json);

nlohmann::ordered_json SuggestionToJson(const Suggestion& suggestion);

// The suggestions for an item of source `source_id` (not 0), in the order shown to reviewers.
// A vocabulary that cannot be built ends the list after the first step.
std::vector<Suggestion> Suggest(const Learner& learner, const Context& ctx,
                                const ItemReading& reading, int64_t source_id);

}  // namespace ks::learn
