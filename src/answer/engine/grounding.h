// File: answer/engine/grounding.h
//
// Holds a model's reading to the question's own words: share-of filters that belong to the
// whole move to the ordinary filters, a filter value the question does not give must be one of
// the column's known values (never an id the question does not name), a date column the
// question does not name gives way to the table's default one, and counting rows of a table
// that repeats a key is refused when the question counts that key's things.
//
// Pure apart from changing the choices it is given; thread-safe.
//
// Example:
//   if (std::optional<Invalid> problem = Grounded(vocab, choices, question, policy)) ...
#pragma once

#include <optional>
#include <string_view>

#include "answer/check.h"
#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

// None, or the problems found in order. Moved filters and a replaced date column stay in the
// choices either way. `policy` decides which known values a problem may list.
std::optional<Invalid> Grounded(const Vocab& vocab, Choices& choices, std::string_view question,
                                const Vocab::ValueFilter& policy);

// True when a value stands after a word of exclusion ("excluding", "without", "not", ...).
bool NegatedIn(std::string_view lowered_question, const std::vector<nlohmann::json>& values);

}  // namespace ks::answer
