// File: answer/reader_gap_unread.h
//
// A question asking how many more (or fewer, or how much less) whose reading sets nothing
// against anything. Internal to the answer area.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when the question asks "how many more", "how many fewer" or "how much more/less" and
// the reading is neither the gap between two figures nor a comparison of two periods: the count
// or total it would show answers another question.
bool GapAskedUnread(const Road& road);

}  // namespace ks::answer::internal
