// File: answer/reader_text.h
//
// Short texts for the parts of a reading, so reader tests can state expected readings in one
// line: "sum(amount)", "#7", "order_date:month", "city in Mumbai|Delhi", "5 asc".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "answer/choices.h"

namespace ks::answer::testing {

std::vector<std::string> MeasureTexts(const Choices& choices);
std::vector<std::string> GroupingTexts(const Choices& choices);
// Sorted, so that the order in which filters arose does not matter.
std::vector<std::string> FilterTexts(const Choices& choices);
std::string TopText(const Choices& choices);
// "start..end", or "" for none.
std::string PeriodText(const std::optional<Period>& period);

}  // namespace ks::answer::testing
