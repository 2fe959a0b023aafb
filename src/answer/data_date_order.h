// The order a question's all-number dates ("10/12/1946") are read in over loaded data: the
// order the data's own date columns were read in when it was loaded, so that the question
// names the day its cells hold. Where no column records an order, the region's stays; where
// the columns were read in different orders, an all-number date the order decides stays unread.
#pragma once

#include <optional>
#include <string_view>

#include "answer/calendar.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// The calendar to read `question` with: nullopt when `calendar` already reads its dates as the
// data does (or the question holds no all-number date).
std::optional<Calendar> CalendarOfDataDates(const Vocab& vocab, std::string_view question,
                                            const Calendar& calendar);

}  // namespace ks::answer::internal
