// File: files/quality/profile.h
//
// Column profiling: every row of a read file, column by column, gives a
// profile (counts, fill, distinct and top values, stray and hidden
// characters, lengths, the type settled from every row, and number or date
// statistics) and the per-row evidence of Internals. Profiling also writes
// the settled type, value kind and nullability back into the column guesses.
// Cells are read as views into the rows' one buffer; nothing is copied per
// cell except the texts that end up in the profile.
//
// ProfileRows keeps no state and takes no lock; several files may be
// profiled at once.
//
// Example:
//   auto result = ProfileRows(parsed.rows, parsed.columns, &parsed.missing_tokens,
//                             parsed.native_types ? &*parsed.native_types : nullptr);
//   std::string json = result.profile.dump();
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/omap.h"
#include "files/core/parsed.h"
#include "files/core/progress.h"
#include "files/core/rows.h"
#include "files/quality/internals.h"

namespace ks::files::quality {

struct ProfileResult {
  // {"rows": data rows, "columns": {name: column profile, in guess order}}.
  nlohmann::ordered_json profile;
  Internals internals;
};

// Profiles every column named by `guesses`, in their order, and updates each
// guess's duck_db_type, value_kind and nullable. `missing_tokens` and
// `native_types` may be null. `today` is the date future dates are judged
// against (the local date when unset). Progress goes to `progress` (stage
// "profile", one unit per column); an exception thrown by it ends profiling.
// The evidence keeps a copy of `rows`, so the caller's table may change or go
// away afterwards.
ProfileResult ProfileRows(const core::Rows& rows, std::vector<core::ColumnGuess>& guesses,
                          const core::OMap* missing_tokens,
                          const std::map<std::string, std::string>* native_types,
                          core::Progress* progress = nullptr,
                          std::optional<core::Date> today = std::nullopt);
// As above, but the evidence shares `rows` rather than copying them: a caller
// whose table outlives the evidence may pass a non-owning pointer to it.
// REQUIRES: rows != nullptr, and the table stays unchanged while the
// evidence is read.
ProfileResult ProfileRows(std::shared_ptr<const core::Rows> rows,
                          std::vector<core::ColumnGuess>& guesses, const core::OMap* missing_tokens,
                          const std::map<std::string, std::string>* native_types,
                          core::Progress* progress = nullptr,
                          std::optional<core::Date> today = std::nullopt);

// The n values with the highest counts; ties keep first-appearance order.
std::vector<std::string_view> TopValues(
    const std::vector<std::pair<std::string_view, int64_t>>& counted, size_t n);

// A column's null tokens: nullopt without a record or entry for it.
std::optional<std::set<std::string, std::less<>>> TokensOf(const core::OMap* missing_tokens,
                                                           std::string_view column);
// The same tokens as a list, in the record's order.
std::vector<std::string> TokenList(const core::OMap* missing_tokens, std::string_view column);

// Whether a column's name marks it as an identifier or code (customer_id,
// "Invoice No.", "PIN Code", sku) rather than a quantity.
bool LooksLikeCode(std::string_view name);

// The type a column of a typed source takes, given the declared type and the
// type settled from its values.
std::string NormaliseNativeType(std::string_view native_type, std::string_view settled);

// The column names of a file profile, in order.
std::vector<std::string> ProfileNames(const nlohmann::ordered_json& profile);

}  // namespace ks::files::quality
