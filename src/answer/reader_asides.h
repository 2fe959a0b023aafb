// File: answer/reader_asides.h
//
// Asides a person adds to a question: a word said again in brackets ("Japan's (JP) rate",
// "order lines that lost money (negative profit)") and the form the answer should take, in
// brackets or as a sentence of its own ("Which month (YYYY-MM) ...", "... ? Give its name.").
// When the question does not read whole, the readings where a bracket stands for the words it
// restates, or where an aside on the answer's form is set aside, are tried; one is taken only
// when it reads whole and every word it sets aside is explained.
#pragma once

#include <string_view>

#include "answer/calendar.h"
#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// The reading of `question` with an aside resolved when `whole`, its reading as written, is
// incomplete and one such reading is sure; `whole` otherwise.
Parsed ReadAsides(const Vocab& vocab, std::string_view question, const Calendar& calendar,
                  Parsed whole);

}  // namespace ks::answer::internal
