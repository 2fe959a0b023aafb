// File: files/engine/text_dates.h
//
// Text columns that hold dates. FindTextDates finds the text columns of a
// dataset whose distinct values (2 to 5,000 of them) all read as dates in one
// consistent day and month order; ConvertTextDates turns such columns into
// DATE columns, mapping every text to its date, and records the new type in
// the dataset's column list.
//
// A conversion never loses a value: a column holding a non-blank text that is
// not in the found mapping (a value added since) is refused and stays text.
// Each column and its column-list entry change in one transaction.
//
// Example:
//   for (const TextDateColumn& c : engine.TextDates(ctx, id)) ...
//   engine.DatesFromText(ctx, id, columns);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "files/store/store.h"

namespace ks::files::engine {

struct TextDateColumn {
  std::string name;
  std::string order;                          // "dmy", "mdy" or "" (no value needed an order)
  std::map<std::string, std::string> values;  // stored text -> "YYYY-MM-DD"
};

// Whether the distinct texts of a column read as dates, and how.
std::optional<TextDateColumn> ReadTextDates(const std::string& name,
                                            const std::vector<std::string>& values);

// The dataset's text-date columns in column-list order; none for a dataset
// that does not exist.
std::vector<TextDateColumn> FindTextDates(const Context& ctx, ks::files::store::Store& store,
                                          int64_t dataset_id);

// Converts the columns. REQUIRES: the engine's load lock held. Throws
// "dataset <id>: ..." when the dataset cannot be read, "<column>: ..." for a
// column that fails or is refused; columns converted before it stay so.
void ConvertTextDates(const Context& ctx, ks::files::store::Store& store, int64_t dataset_id,
                      const std::vector<TextDateColumn>& columns);

}  // namespace ks::files::engine
