// File: files/readers/infer.h
//
// First guesses about the data of a read file: each column's analytical
// database type, value kind and nullability (InferColumnType, and
// NormaliseNativeType where the file declares a type), a snake-case name per
// header (InferColumnName), the placeholder words that stand for missing
// values per column (DetectMissingTokens), and the rows that repeat an earlier
// row exactly or nearly, with the column that looks like a repeated key
// (DetectDuplicates).
//
// Pure functions over their arguments; thread-safe. The Rows passed to the
// two detectors must have their name index built when they run concurrently.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/omap.h"
#include "files/core/rows.h"

namespace ks::files::readers {

struct TypeGuess {
  std::string type;  // "VARCHAR", "DATE", "TIMESTAMP", "BIGINT", "DOUBLE" or "BOOLEAN"
  std::string kind;  // "text", "date", "integer", "decimal" or "boolean"
  bool nullable = false;
};

// Dates before numbers before booleans; a column of 1 and 0 is "BIGINT".
// Dates of which any carries a time of day make a "TIMESTAMP" column.
TypeGuess InferColumnType(std::span<const std::string_view> values);

// The type for a column whose file declares native_type (case-insensitive,
// arguments ignored); guessed is the type InferColumnType gave. Each native
// kind keeps its own type: every timestamp is "TIMESTAMP", BOOLEAN is
// "BOOLEAN"; a VARCHAR keeps a date or timestamp guess; types without a
// counterpart (TIME, UUID, lists, ...) keep the guess.
std::string NormaliseNativeType(std::string_view native_type, std::string_view guessed);

// The value kind of a type: "date" for DATE and TIMESTAMP, "integer",
// "decimal", "boolean", else "text".
std::string KindOfType(std::string_view type);

// "Customer Name" -> "customer_name", "budgetYear" -> "budget_year" (a capital after two small
// letters starts a word; "kW" stays "kw"); "column" when nothing is left.
std::string InferColumnName(std::string_view header);

// Letters, the underscore and numbers of categories Nd, Nl and No.
bool IsWordRune(char32_t c);

// Whether a trimmed text is one of the missing-value words ("n/a", "null",
// "-", ...), any case.
bool IsMissingToken(std::string_view text);

// Column name to an OMap of token to count (most frequent first), for the
// columns that hold at least one token and at least one real value.
core::OMap DetectMissingTokens(const core::Rows& rows, std::span<const std::string> columns);

// {"exact": n, "near": n, "key": null or {"column": name, "distinct": n}}.
nlohmann::ordered_json DetectDuplicates(const core::Rows& rows,
                                        std::span<const std::string> columns);

// The text normalised for near comparison: white-space runs as single
// spaces, trimmed, case-folded.
std::string NearKey(std::string_view text);

}  // namespace ks::files::readers
