// "how many chicks are there" over a number column named Chick: the column names one thing a row
// by a number (a chick, a diet, a plot), so the things are its different values, never its sum.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Turns the sum of a whole-number column into the count of its different values where the
// question opens by counting the plural of the column's one-word singular name.
void CountThingsNumberedByColumn(Road& road, const VTable* table);

// "how many trains are there" counted by the different cells of Train Name, beside a column Train
// No that numbers the trains: where the two hold different numbers of values (trains sharing the
// name "Stopping"), which one tells the trains apart is unclear, and the plural is left unread.
void LeaveThingsNamedAndNumberedUnread(Road& road, const VTable* table);

}  // namespace ks::answer::internal
