// File: answer/engine/follow_up.h
//
// Typed follow-ups within a conversation: "only for members", "what about March", "now by
// payment method" carry the previous answer's reading into the next question. A follow-up that
// only adds a filter, swaps the period, or swaps or adds a grouping is read against the
// previous choices; anything else is read fresh, as a question of its own.
//
// Pure functions of their arguments; safe on any thread.
//
// Example:
//   if (LooksLikeFollowUp(text)) {
//     const Parsed body = Parse(vocab, FollowUpBody(text), calendar);
//     std::optional<Choices> next = ApplyFollowUp(previous, body, text, vocab, calendar);
//   }
#pragma once

#include <optional>
#include <string_view>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer {

// Whether a short text begins as a follow-up does ("and for", "what about", "only", "just",
// "same but", "now by", "also by", "instead by").
bool LooksLikeFollowUp(std::string_view text);

// The follow-up without its lead words ("now", "what about", "only", "also"), for the reader;
// "by" and "for" stay, as the reader reads groupings and values from them.
std::string_view FollowUpBody(std::string_view text);

// The previous choices with the changes the reading of the follow-up's body names: its filters
// added (a filter on the same column replaced), its period in place of the previous one (a
// "previous period" or "same period last year" comparison moved with it), its groupings in
// place of the previous ones, or added to them when the text says "also". Nullopt when the
// reading names anything else (a measure, a comparison, a share, a list, words it could not
// use) or nothing at all, or names a column the previous table lacks: the question is then
// read fresh.
std::optional<Choices> ApplyFollowUp(const Choices& previous, const Parsed& parsed,
                                     std::string_view text, const Vocab& vocab,
                                     const Calendar& calendar);

}  // namespace ks::answer
