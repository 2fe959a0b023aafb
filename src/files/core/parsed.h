// File: files/core/parsed.h
//
// The records that carry one read file from the readers to the rest of the
// system. Parse makes a Parsed: the file's rows as a Rows table of text cells,
// one ColumnGuess per header cell, the decimal-separator decisions, the counts
// of missing-value words and the duplicate figures. Later steps fill the
// fields Parse leaves empty and turn the guesses into ColumnDef records.
// Also here: Date, a calendar date read from text.
//
// None of these records has a lock: a Parsed belongs to its caller.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/time/time.h>
#include <nlohmann/json.hpp>

#include "files/core/omap.h"
#include "files/core/rows.h"

namespace ks::files::core {

// A column as guessed at reading.
struct ColumnGuess {
  std::string OriginalName;   // "original_name": the cleaned header text
  std::string SuggestedName;  // "suggested_name": the name proposed for loading
  std::string DuckDBType;     // "duckdb_type": "BIGINT", "DOUBLE", "DATE", "VARCHAR", ...
  std::string ValueKind;      // "value_kind": "text", "date", "integer", "decimal", "boolean"
  bool Nullable = false;      // "nullable": whether the sampled values leave blanks
  std::string TypeNote;       // "type_note", left out when empty

  nlohmann::ordered_json ToJson() const;
  bool operator==(const ColumnGuess&) const = default;
};

// A confirmed column to load.
struct ColumnDef {
  std::string OriginalName;             // "original_name"
  std::string Name;                     // "name"
  std::string DuckDBType;               // "duckdb_type"
  std::optional<bool> Nullable;         // "nullable", left out when unset (unset: nullable)
  std::string Description;              // "description", left out when empty
  std::vector<std::string> NullTokens;  // "null_tokens", left out when empty
  bool TreatTokensAsBlank = false;      // "treat_tokens_as_blank", left out when false
  std::string DateOrder;                // "date_order" ("dmy"/"mdy"), left out when empty
  std::string PII;                      // "pii", left out when empty
  bool Protected = false;               // "protected", left out when false
  // Not in JSON: true when a document gave "null_tokens" a value other than null.
  bool NullTokensSet = false;

  bool IsNullable() const { return Nullable.value_or(true); }

  // Reads a column definition from a JSON document. Keys match exactly first,
  // else without regard to case; unknown keys are ignored. Throws
  // ks::InvalidArgument on malformed JSON or a value of the wrong kind, and
  // then leaves this record unchanged.
  void UnmarshalJSON(std::string_view document);
  nlohmann::ordered_json ToJson() const;
  std::string MarshalJSON() const;
};

// A calendar date: year, month 1-12, day 1-31.
struct Date {
  int Y = 0;
  int M = 0;
  int D = 0;

  // The year as at least four digits, month and day as two: 2024-03-07.
  std::string ISO() const;
  // Midnight UTC of that date; out-of-range months and days roll over.
  absl::Time Time() const;
  bool operator==(const Date&) const = default;
};

// A column's decimal-separator convention.
struct DecimalDecision {
  std::string Convention;  // "comma", "mixed", "ambiguous" or empty
  int64_t Comma = 0;
  int64_t Point = 0;
  int64_t Ambiguous = 0;
  std::string CommaExample;
  std::string PointExample;
  std::string AmbiguousExample;
};

// One column's decision as the parse pipeline applied it.
struct ColumnDecimals : DecimalDecision {
  std::string Column;
  int64_t Rewritten = 0;    // cells rewritten to point-decimal form
  std::string Example;      // one value before the rewrite, trimmed
  std::string ExampleRead;  // the same value after it, trimmed
};

// The result of reading one file.
struct Parsed {
  // Set by Parse.
  std::string Filename;
  std::string Sheet;
  std::string SourceFormat;  // "delimited", "excel", "excel_legacy", "parquet"
  std::string Encoding;      // ends with " (best-effort guess)" when not confident
  std::string Delimiter;     // the delimiter; "sheet" for workbooks; "columnar" for Parquet
  // Index of the header row among the rows read; the data rows follow it.
  // When the first row holds data, not names, the index of the row above it
  // (-1 when it is the very first).
  int64_t HeaderRowIndex = 0;
  int64_t SkippedBlankRows = 0;
  std::vector<std::string> ParseWarnings;
  int64_t RaggedShort = 0;
  int64_t RaggedLong = 0;
  std::vector<int64_t> RaggedIndexes;
  std::vector<ColumnGuess> Columns;
  core::Rows Rows;
  OMap MissingTokens;
  // "exact", "near" (integers) and "key" (null or {"column", "distinct"}).
  nlohmann::ordered_json Duplicates = nlohmann::ordered_json::object();
  // Column name to the type the file declares; only for Parquet.
  std::optional<std::map<std::string, std::string>> NativeTypes;
  std::vector<ColumnDecimals> Decimals;

  // Filled later by the quality and loading steps.
  nlohmann::json Profile = nlohmann::json::object();
  std::any Internal;
  nlohmann::json Quality = nlohmann::json::object();
  nlohmann::json Summary = nlohmann::json::object();
  std::vector<int64_t> TotalRowIndexes;

  // The first min(n, rows) rows, each as Rows::Map gives it.
  std::vector<nlohmann::json> PreviewRows(size_t n) const;
};

}  // namespace ks::files::core
