// File: answer/reader_road.h
//
// The working state of one reading, shared by the two halves of Parse (reader.cc reads the
// signals, reader_choices.cc the terms and the choices). Internal to the answer area.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/reader.h"
#include "answer/vocab.h"
#include "answer/words.h"

namespace ks::answer::internal {

struct Road {
  Road(const Vocab& vocab_in, std::string_view question_in, const Calendar& calendar_in,
       Parsed& out_in)
      : vocab(vocab_in),
        question(question_in),
        calendar(calendar_in),
        out(out_in),
        lowered(LowerKeepOffsets(question_in)),
        taken(question_in.size(), 0) {}

  const Vocab& vocab;
  std::string_view question;
  const Calendar& calendar;
  Parsed& out;
  std::string lowered;
  Marks taken;
  // The columns of the @-mentions that named one, in mention order.
  std::vector<ColumnRef> mentioned;
  // The time grain read from the wording; empty when none.
  std::string grain;

  bool Free(size_t start, size_t end) const {
    end = std::min(end, taken.size());
    for (size_t at = start; at < end; ++at) {
      if (taken[at]) return false;
    }
    return true;
  }
  void Take(size_t start, size_t end) {
    end = std::min(end, taken.size());
    for (size_t at = start; at < end; ++at) taken[at] = 1;
  }
};

// The second half of the road: terms, the table, the choices, leftovers and completeness.
void ReadTerms(Road& road);

}  // namespace ks::answer::internal
