// File: answer/time_rows.h
//
// Whether each row of a table stands for one time of its time column, which a reading must know
// before it names one row by its time ("the winner the year after 1985", "the weather on
// 2015-06-01"): where two rows share a time, the time names neither. Stateless; safe on any
// thread.
#pragma once

#include "answer/vocab.h"

namespace ks::answer::internal {

// True when each row of the table stands for one time of `time`: a value of its own on every
// row, as many different cells as rows and none empty. False for an empty table, a saved view
// and a column whose counts are unknown.
bool OneRowEachTime(const VTable& table, const VColumn& time);

}  // namespace ks::answer::internal
