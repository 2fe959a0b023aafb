// File: answer/assembly/choice_words.h
//
// Choices in words, as the reading chips and the question cards write them: a filter
// ("region is North or South"), the days a period covers ("1 Apr 2025 to 30 Jun 2025"), the
// question the choices ask, and the grouping columns of a table, best first.
//
// Pure functions; safe on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

// "a", "a and b", "a, b and c" with `word` "and".
std::string JoinOr(const std::vector<std::string>& items, std::string_view word);

// The filter in words, starting with the column's chat name (or its name in words).
std::string FilterText(const VTable* table, const Filter& filter);

// The days the period covers in words ("1 Apr 2025 to 30 Jun 2025"), or its open-ended form.
std::string SpanText(const Period& period, const RegionFacts& region);

// The question the choices ask, in words ("Amount by region, Last quarter").
std::string DescribeChoices(const Choices& choices, const Vocab& vocab);

// Gives `origin` to every choice without one (table, output, date column, measures,
// groupings, filters, share-of filters, period, comparison, top, sort).
void MarkFrom(Choices& choices, std::string_view origin);

// The grouping columns of a table, best first.
std::vector<const VColumn*> Dimensions(const VTable& table);

}  // namespace ks::answer
