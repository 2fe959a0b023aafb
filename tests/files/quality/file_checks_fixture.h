// Small hand-built files for the tests of the file checks: column guesses,
// rows of cells, masks and the evidence the checks read.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "files/core/parsed.h"
#include "files/core/rows.h"
#include "files/quality/checks.h"
#include "files/quality/internals.h"

namespace ks::files::quality::testing {

// Sets the name alone; a test that needs more fills in the other fields itself.
inline core::ColumnGuess Guess(std::string name) {
  core::ColumnGuess guess;
  guess.original_name = std::move(name);
  return guess;
}

inline std::vector<core::ColumnGuess> Guesses(std::initializer_list<const char*> names) {
  std::vector<core::ColumnGuess> out;
  for (const char* name : names) out.push_back(Guess(name));
  return out;
}

inline core::Rows RowsOf(std::vector<std::string> cols,
                         const std::vector<std::vector<std::string>>& data) {
  core::Rows rows(std::move(cols));
  for (const auto& row : data) {
    rows.data.push_back({});
    core::Rows::Row out = rows.data[rows.Len() - 1];
    // Stops at the shorter of the row and the column list: extra cells are dropped, and the
    // missing cells of a short row are left as the new row had them.
    for (size_t i = 0; i < row.size() && i < rows.cols.size(); ++i) out[i] = rows.Keep(row[i]);
  }
  return rows;
}

// n rows, those listed marked.
inline Mask MaskOf(size_t n, std::initializer_list<size_t> marked) {
  Mask mask(n, false);
  // The listed rows must be below n, as nothing here checks them.
  for (size_t row : marked) mask[row] = true;
  return mask;
}

// n rows, rows [from, to) marked.
inline Mask Range(size_t n, size_t from, size_t to) {
  Mask mask(n, false);
  // Stops at n even when `to` lies past it: Range(5, 3, 9) marks rows 3 and 4.
  for (size_t row = from; row < to && row < n; ++row) mask[row] = true;
  return mask;
}

// The mask is as long as the list and all true, so every date counts as present. A test that wants
// gaps clears entries afterwards.
inline DateValues DatesOf(const std::vector<core::Date>& dates) {
  return {dates, Mask(dates.size(), true)};
}

inline Floats NumbersOf(const std::vector<double>& values) {
  return {values, Mask(values.size(), true)};
}

// {"rows": n, "columns": {name: profile, ...}}.
inline Json ProfileOf(int64_t rows, std::initializer_list<std::pair<const char*, Json>> columns) {
  // "columns" is made an object explicitly, so that a profile without columns holds {} and not
  // null.
  Json profile = {{"rows", rows}, {"columns", Json::object()}};
  for (const auto& [name, column] : columns) profile["columns"][name] = column;
  return profile;
}

// Each item must have `key` with a string under it: reading a missing key from a const nlohmann
// object is undefined, and another type makes get throw.
inline std::vector<std::string> Texts(const Json& list, const char* key) {
  std::vector<std::string> out;
  for (const Json& item : list) out.push_back(item[key].get<std::string>());
  return out;
}

// Gives the row numbers in the order the issue lists them, so a test can compare the whole list at
// once.
inline std::vector<int64_t> ExampleRows(const Json& issue) {
  std::vector<int64_t> out;
  for (const Json& example : issue["examples"]) out.push_back(example["row"].get<int64_t>());
  return out;
}

}  // namespace ks::files::quality::testing
