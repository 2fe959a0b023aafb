// File: answer/assembly/choice_words.h
//
// Choices in words, as the reading chips and the question cards write them: the days a period
// covers ("1 Apr 2025 to 30 Jun 2025") and the question the choices ask; and the marking of
// the origin of every choice that has none. Filters and lists in words are those of
// answer/how.h, the grouping columns of a table those of answer/suggest.h.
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

// The days the period covers in words ("1 Apr 2025 to 30 Jun 2025"), or its open-ended form.
std::string SpanText(const Period& period, const RegionFacts& region);

// The question the choices ask, in words ("Amount by region, Last quarter").
std::string DescribeChoices(const Choices& choices, const Vocab& vocab);

// Gives `origin` to every choice without one (table, output, date column, measures,
// groupings, filters, share-of filters, period, comparison, top, sort).
void MarkFrom(Choices& choices, std::string_view origin);

}  // namespace ks::answer
