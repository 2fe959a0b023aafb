// File: answer/assembly/apply_rules.h
//
// The dictionary's default rules applied to a reading: a default filter where the question
// filters that column in no way, a default period where it names none and one fits.
//
// Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

// Applies the vocabulary's default-filter and default-period rules to a reading; returns the
// ids of the rules applied, in order.
std::vector<int64_t> ApplyRules(const Vocab& vocab, Choices& choices, const Calendar& calendar);

}  // namespace ks::answer
