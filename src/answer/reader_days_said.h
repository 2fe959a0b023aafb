// Days said with their month and no year ("on October 3", "3 oct", "Oct. 3rd", "the 8th of
// march"), and the reading of such a day over a table of dated rows that all fall in one year.
#pragma once

#include <cstddef>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// One day said: its bytes [start, end) in the lowered question, its month 1-12 and day 1-31.
struct DaySaid {
  size_t start = 0;
  size_t end = 0;
  int month = 0;
  int day = 0;
};

// Every free day said with its month; empty when any is the bound of a range ("after
// October 3", "between ... and ..."), has a year after it, or names no real day, as the
// question then asks something other than those days. Days already taken by another reading
// are left out.
std::vector<DaySaid> DaysSaid(const Road& road);

// Reads one day said without its year ("the score on October 3", "sales on 12 March", "the
// game on 3/14") over a table whose one date holds days of a single year as a condition on the
// month and day of that date. Over dates of several years the day could be of any of them, and
// it is left unread.
void ReadDayOfDatesOfOneYear(Road& road, const VTable* table);

}  // namespace ks::answer::internal
