// File: learn/propose.h
//
// Fixes proposed from an expert's query: the query is read (never run) and turned into what
// would teach the system to answer such questions itself: a verified reading the chips can
// show, a business measure for a figure the usual choices cannot say, one that counts each
// entity once, rules that leave rows out or pick the date column, a saved view over joined
// tables, and always, last, the query itself as a verified answer with changeable parts.
//
// Pure functions over the vocabulary and calendar given: safe from any thread. Proposing
// never fails; a query it cannot use still yields the one "verified" proposal.
//
// Example:
//   for (const Proposal& p : ProposeFixes(vocab, calendar, question, answer_choices, sql)) ...
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/expert_sql.h"
#include "answer/vocab.h"
#include "learn/proposal.h"

namespace ks::learn {

// The proposals for the review item's question, the corrected answer's choices (none when it
// had none) and the expert's SQL, in the order they are shown.
std::vector<Proposal> ProposeFixes(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                   std::string_view question,
                                   const std::optional<answer::Choices>& answer_choices,
                                   std::string_view sql);

// The proposals of a query over one table `table` of the vocabulary: [count-once measure,
// reading or measure] when the answer used another table, [rules, reading or measure,
// date-column rule] on the answer's own table, else the reading or measure alone; none when
// the query does not fit choices.
std::vector<Proposal> SingleTable(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                  std::string_view question,
                                  const std::optional<answer::Choices>& answer_choices,
                                  const answer::SqlShape& shape, const answer::VTable& table);

// The saved view a query over joined tables makes, with the choices it reads over that view;
// none when a table or column is unknown, ambiguous or already a view.
std::optional<Proposal> ViewProposal(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                     std::string_view question, const answer::SqlShape& shape);

}  // namespace ks::learn
