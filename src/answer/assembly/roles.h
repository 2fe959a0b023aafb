// File: answer/assembly/roles.h
//
// Table roles: which column of a table is its main figure (money, else a quantity or another
// number), which its main date, by which columns its rows are usually grouped and which number
// columns merely count rows. Every column is scored from its statistics and its name; the best
// candidates become the roles of the table and then the dictionary roles to store, marked
// guessed.
//
// Pure functions; safe on any thread.
//
// Example:
//   RoleGuess guess = GuessTableRoles("sales", stats);
//   store::SetGuessedRoles(store, source_id, guess.Roles());
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/dictionary.h"

namespace ks::answer {

// The statistics of one column, from one aggregate query over its table.
struct ColumnStats {
  std::string name;
  std::string kind;  // "number", "date", "text" or another kind
  std::string db_type;
  bool personal = false;
  int64_t rows = 0;
  int64_t filled = 0;
  int64_t distinct = 0;
  double min = 0;
  double max = 0;
  int64_t positive = 0;        // number columns: rows above 0
  int64_t first_of_month = 0;  // date columns: rows on the first day of a month
  std::vector<std::string> samples;
};

struct RoleGuess {
  std::string table;
  std::string measure;
  std::string quantity;  // the main quantity, when the main figure is money
  std::string date;
  std::string grouping;
  std::vector<std::string> groupings;  // up to two further groupings
  std::vector<std::string> row_counters;
  // Number columns that name things rather than measure them (store numbers, ZIP codes,
  // invoice numbers): never added up, only counted or grouped by.
  std::vector<std::string> identifiers;
  std::string format;  // "money" or "number"
  std::string currency;

  // The dictionary roles to store for the guess's table.
  std::vector<store::GuessedRole> Roles() const;
};

// {"table", then "measure", "quantity", "date", "grouping", "groupings", "row_counters",
// "identifiers", "format", "currency" when not empty}.
nlohmann::ordered_json ToJson(const RoleGuess& guess);

struct MeasureScore {
  int score = 0;  // 0: not a candidate
  bool quantity = false;
};

// A number column holding 0..n-1 or 1..n in its n rows (n >= 3).
bool IsRowCounter(const ColumnStats& column);
// A count that runs afresh for each thing ("reading" 1, 2, ... 5041 for each of four sensors).
bool IsRestartingCounter(const ColumnStats& column);
// A number column that identifies rather than measures: named like one (id, no, number, code,
// zip, key, ...) without a money word, or whole numbers that run in an unbroken sequence or
// are all distinct with one number of digits (codes, ZIP codes, invoice numbers). Row counters
// are identifiers too, as are counts that run afresh for each thing over a thousand values or
// more (1 to 5041 for each of four sensors).
bool IsIdentifier(const ColumnStats& column);
// How strongly a lower-cased column name says money: the weight of the first money word it
// holds ("amount", "sales", "revenue" weigh most, "cost" least), 0 for none.
int MoneyWordWeight(std::string_view lower_name);
MeasureScore ScoreMeasure(const ColumnStats& column);
int ScoreDate(const ColumnStats& column);
int ScoreGroup(const ColumnStats& column);

RoleGuess GuessTableRoles(const std::string& table_ref, const std::vector<ColumnStats>& columns);

}  // namespace ks::answer
