// The date column a part of a date said in a question ("on Saturdays", "every March") is of.
#pragma once

#include <vector>

#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// The date chosen for the reading, else the table's one date column; null when it has several
// (with "ordered" and "shipped" the part could be of either), none, or the chosen one is no date.
inline const VColumn* DateOfDatePart(const Choices& choices, const VTable& table) {
  const VColumn* date = nullptr;
  if (!choices.date_column.empty()) {
    date = table.Column(choices.date_column);
  } else if (const std::vector<const VColumn*> dates = table.DateColumns(); dates.size() == 1) {
    date = dates.front();
  }
  return date != nullptr && date->kind == "date" ? date : nullptr;
}

}  // namespace ks::answer::internal
