#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Reads "the average monthly X", "X per year on average", "our average revenue per day" and "on
// average, how many X each month" as one figure: the total of X (or the number of rows, "the
// average number of orders per day") divided by the number of different months (days, weeks,
// years) of the table's date, in place of a figure for each one.
// Not where the date's rows are known to come at a longer period (a daily figure of monthly
// rows), and where X is a level (employment, a price) rather than a figure that builds up over
// rows (sales, deaths) only where the date is known to come at that period itself ("month"
// holding the months): the total of a month's daily prices is no figure. Left as read otherwise.
void ReadPeriodAverage(Road& road, const VTable* table);

}  // namespace ks::answer::internal
