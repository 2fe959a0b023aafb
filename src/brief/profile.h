// File: brief/profile.h
//
// What one table of a source offers home cards: the figure to show and its name, the money,
// quantity, date, due-date, paid-date, order-number and status columns, the columns cards may
// group by, and the periods cards ask about, worked out from the data's own first and last
// days. Works on the vocabulary alone; nothing here runs a query. A profile points into the
// vocabulary it was made from, which must outlive it unchanged. Pure; safe on any thread.
//
// Example:
//   CardEnv env{.vocab = &vocab, .calendar = calendar};
//   TableProfile profile = ProfileTable(vocab, table, main_table, main_measure);
//   profile.latest = absl::CivilDay(2025, 10, 28);
//   std::optional<answer::Period> quarter = PeriodFor(env, profile, "last quarter");
#pragma once

#include <absl/time/civil_time.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::brief {

// Where the candidates of a source are made: its vocabulary and its calendar (financial-year
// start and today), shared by all its tables.
struct CardEnv {
  const answer::Vocab* vocab = nullptr;
  answer::Calendar calendar;
};

struct TableProfile {
  const answer::VTable* t = nullptr;
  bool main = false;  // the table holds the source's chosen measure
  answer::Measure measure;
  std::string mname;  // the figure's display name
  const answer::VColumn* money = nullptr;
  const answer::VColumn* qty = nullptr;  // a quantity other than the measure itself
  const answer::VColumn* date = nullptr;
  const answer::VColumn* due = nullptr;
  const answer::VColumn* paid = nullptr;
  const answer::VColumn* order = nullptr;
  const answer::VColumn* status = nullptr;
  std::vector<const answer::VColumn*> dims;  // columns cards may group by, best first
  std::optional<absl::CivilDay> latest;      // the data's last day, set by the caller
  std::optional<absl::CivilDay> earliest;    // the data's first day, set by the caller
  bool counted = false;  // the figure is an average price or a row count, not a total
};

// The profile of `table`. `main_table` and `main_measure` are the source's chosen table and
// measure (either may be absent); the chosen measure is kept only on its own table and only
// when its column reads as a figure. A personal column is never the figure or a grouping.
TableProfile ProfileTable(const answer::Vocab& vocab, const answer::VTable& table,
                          const answer::VTable* main_table,
                          const std::optional<answer::Measure>& main_measure);

// Marked personal, or named like personal data.
bool Personal(const answer::VColumn& column);
// The number of sample values when 1 to 99, else the distinct count (0 when unknown).
int64_t ValueCount(const answer::VColumn& column);
// Whether cards may group by the column: a visible, non-personal text column that is no id,
// measure or order number, with a handful of short values (people, customers and products may
// have many).
bool Groupable(const answer::VColumn& column);
// Named like a currency code column.
bool IsCurrencyCol(const answer::VColumn& column);
// A catch-all value such as "Other", "n/a" or "Unknown".
bool OtherBucket(std::string_view value);
// The place column that groups best (a few values, a state or region before a city).
// REQUIRES: `columns` is not empty.
const answer::VColumn* BestOf(const std::vector<const answer::VColumn*>& columns);
// The product column that names products best (product or item, then SKU, then style).
// REQUIRES: `columns` is not empty.
const answer::VColumn* BestProduct(const std::vector<const answer::VColumn*>& columns);

// The period a phrase names for the profile's data; none without a date column or for a
// phrase that names no period. Data that stopped before the current quarter gets fixed dates.
std::optional<answer::Period> PeriodFor(const CardEnv& env, const TableProfile& profile,
                                        std::string_view phrase);
// The months from the data's first to its last, both counted; 0 when either is unknown.
int MonthsOf(const TableProfile& profile);
// The last 12 months, starting at the first full month of data when the data is younger.
std::optional<answer::Period> TrendPeriod(const CardEnv& env, const TableProfile& profile);

// The periods of change cards: the latest period and the one before it, and the same latest
// period against a year earlier; all absent when the data cannot be compared.
struct ComparedPeriods {
  std::optional<answer::Period> current;
  std::optional<answer::Period> previous;
  std::optional<answer::Period> year_current;
  std::optional<answer::Period> year_previous;
};
ComparedPeriods ComparePeriods(const CardEnv& env, const TableProfile& profile);

}  // namespace ks::brief
