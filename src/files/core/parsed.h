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

#include <absl/time/time.h>

#include <any>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/omap.h"
#include "files/core/rows.h"

namespace ks::files::core {

// A column as guessed at reading.
struct ColumnGuess {
  std::string original_name;   // "original_name": the cleaned header text
  std::string suggested_name;  // "suggested_name": the name proposed for loading
  std::string duck_db_type;    // "duckdb_type": "BIGINT", "DOUBLE", "DATE", "VARCHAR", ...
  std::string value_kind;      // "value_kind": "text", "date", "integer", "decimal", "boolean"
  bool nullable = false;       // "nullable": whether the sampled values leave blanks
  std::string type_note;       // "type_note", left out when empty

  nlohmann::ordered_json ToJson() const;
  bool operator==(const ColumnGuess&) const = default;
};

// A confirmed column to load.
struct ColumnDef {
  std::string original_name;             // "original_name"
  std::string name;                      // "name"
  std::string duck_db_type;              // "duckdb_type"
  std::optional<bool> nullable;          // "nullable", left out when unset (unset: nullable)
  std::string description;               // "description", left out when empty
  std::vector<std::string> null_tokens;  // "null_tokens", left out when empty
  bool treat_tokens_as_blank = false;    // "treat_tokens_as_blank", left out when false
  std::string date_order;                // "date_order" ("dmy"/"mdy"), left out when empty
  std::string pii;                       // "pii", left out when empty
  bool is_protected = false;             // "protected", left out when false
  // Not in JSON: true when a document gave "null_tokens" a value other than null.
  bool null_tokens_set = false;
  // Not in JSON: the cells of this column that label rows found to add up the other rows, kept
  // in the dataset's columns record ("total_row_labels") for the reader.
  std::vector<std::string> total_row_labels;
  // Not in JSON: the ISO code of the currency the column's amounts were written in, kept in the
  // dataset's columns record ("currency") for the reader; empty when none.
  std::string currency;

  bool IsNullable() const { return nullable.value_or(true); }

  // Reads a column definition from a JSON document. Keys match exactly first,
  // else without regard to case; unknown keys are ignored. Throws
  // ks::InvalidArgument on malformed JSON or a value of the wrong kind, and
  // then leaves this record unchanged.
  void UnmarshalJson(std::string_view document);
  nlohmann::ordered_json ToJson() const;
  std::string MarshalJson() const;
};

// A calendar date: year, month 1-12, day 1-31.
struct Date {
  int y = 0;
  int m = 0;
  int d = 0;

  // The year as at least four digits, month and day as two: 2024-03-07.
  std::string ISO() const;
  // Midnight UTC of that date; out-of-range months and days roll over.
  absl::Time Time() const;
  bool operator==(const Date&) const = default;
};

// A column's decimal-separator convention.
struct DecimalDecision {
  std::string convention;  // "comma", "mixed", "ambiguous" or empty
  int64_t comma = 0;
  int64_t point = 0;
  int64_t ambiguous = 0;
  std::string comma_example;
  std::string point_example;
  std::string ambiguous_example;
};

// One column's decision as the parse pipeline applied it.
struct ColumnDecimals : DecimalDecision {
  std::string column;
  int64_t rewritten = 0;     // cells rewritten to point-decimal form
  std::string example;       // one value before the rewrite, trimmed
  std::string example_read;  // the same value after it, trimmed
};

// The result of reading one file.
struct Parsed {
  // Set by Parse.
  std::string filename;
  std::string sheet;
  std::string source_format;  // "delimited", "excel", "excel_legacy", "parquet"
  std::string encoding;       // ends with " (best-effort guess)" when not confident
  std::string delimiter;      // the delimiter; "sheet" for workbooks; "columnar" for Parquet
  // Index of the header row among the rows read; the data rows follow it.
  // When the first row holds data, not names, the index of the row above it
  // (-1 when it is the very first).
  int64_t header_row_index = 0;
  int64_t skipped_blank_rows = 0;
  std::vector<std::string> parse_warnings;
  int64_t ragged_short = 0;
  int64_t ragged_long = 0;
  std::vector<int64_t> ragged_indexes;
  std::vector<ColumnGuess> columns;
  core::Rows rows;
  OMap missing_tokens;
  // "exact", "near" (integers) and "key" (null or {"column", "distinct"}).
  nlohmann::ordered_json duplicates = nlohmann::ordered_json::object();
  // Column name to the type the file declares; only for Parquet.
  std::optional<std::map<std::string, std::string>> native_types;
  std::vector<ColumnDecimals> decimals;

  // Filled later by the quality and loading steps.
  nlohmann::ordered_json profile = nlohmann::ordered_json::object();
  std::any internal;  // std::shared_ptr<quality::Evidence> once profiled
  nlohmann::ordered_json quality = nlohmann::ordered_json::object();
  nlohmann::ordered_json summary = nlohmann::ordered_json::object();
  std::vector<int64_t> total_row_indexes;

  // The first min(n, rows) rows, each as Rows::Map gives it.
  std::vector<nlohmann::json> PreviewRows(size_t n) const;
};

}  // namespace ks::files::core
