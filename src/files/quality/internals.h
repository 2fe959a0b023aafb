// File: files/quality/internals.h
//
// The per-row evidence column profiling keeps beside a file's profile, so
// that the quality analysis and the fixes need not read the rows again:
// which cells are filled, which read as numbers or dates and as what, which
// carry stray or hidden characters, which dates lie in the future or before
// 1950, how day and month are ordered, and which spellings merge. Every mask
// and every Floats/DateValues list has exactly one entry per data row.
//
// Plain records owned by their caller; no locks. The rows are shared, never
// copied: whoever fills `rows` keeps that table alive and unchanged for as
// long as the evidence reads it (ProfileRows and ProfileAndAnalyse say how
// they share theirs).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/core/parsed.h"
#include "files/core/rows.h"

namespace ks::files::quality {

using Mask = std::vector<bool>;

// Numbers read from a column: V holds a row's number where OK is set, else 0.
struct Floats {
  std::vector<double> v;
  Mask ok;
};

// Dates read from a column: V holds a row's date where OK is set.
struct DateValues {
  std::vector<core::Date> v;
  Mask ok;
};

// Which way round day and month are written, row by row.
struct DateOrder {
  int64_t day_first_only = 0;    // a day-first reading only (25/12/2024)
  int64_t month_first_only = 0;  // a month-first reading only (12/25/2024)
  Mask day_first_mask;
  Mask month_first_mask;
  int64_t either = 0;  // both readings, different dates (03/04/2024)
  Mask either_mask;
  int64_t month_only = 0;  // read by a month-and-year form without a day
};

// Evidence per column name; a column missing from a map has none of it.
struct Internals {
  // The file's rows; never null.
  std::shared_ptr<const core::Rows> rows = std::make_shared<const core::Rows>();
  std::map<std::string, Mask> filled;
  std::map<std::string, Floats> numbers;    // number columns
  std::map<std::string, DateValues> dates;  // date columns
  std::map<std::string, Mask> invalid;
  std::map<std::string, Mask> whitespace;
  std::map<std::string, Mask> hidden;
  std::map<std::string, Mask> future;           // date columns
  std::map<std::string, Mask> ancient;          // date columns
  std::map<std::string, DateOrder> date_order;  // date columns
  std::map<std::string, std::map<std::string, std::string>> variant_maps;
  std::map<std::string, std::vector<std::map<std::string, std::string>>> fuzzy_maps;
  std::map<std::string, std::string> type_notes;
};

}  // namespace ks::files::quality
