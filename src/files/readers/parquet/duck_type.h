// File: files/readers/parquet/duck_type.h
//
// DuckDB type texts as DESCRIBE writes them ("DECIMAL(18,3)", "VARCHAR[]",
// "STRUCT(a INTEGER, \"b c\" VARCHAR)", "MAP(VARCHAR, INTEGER)"), parsed into
// a small tree, and the SQL expressions that measure the text length of a
// value of such a type before any row is read. Pure functions; thread-safe.
//
// Example:
//   DuckType t = ParseTypeAt("STRUCT(a VARCHAR, b INTEGER)", 0).type;
//   ParquetTextOf("c1", &t, false, 0);   // "(COALESCE(strlen(...)...))"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ks::files::readers::parquet {

struct DuckType {
  // The type's name without its arguments: "DECIMAL", "VARCHAR", "STRUCT",
  // "TIMESTAMP WITH TIME ZONE"; "LIST" or "ARRAY" for a bracket suffix.
  std::string base;
  std::vector<std::string> fields;  // STRUCT and UNION member names
  // One per field for STRUCT and UNION; key then value for MAP; the element
  // type for LIST and ARRAY.
  std::vector<DuckType> elems;
};

struct ParsedType {
  DuckType type;
  size_t pos;  // just after the type
};

// Reads one type starting at `start`.
ParsedType ParseTypeAt(std::string_view text, size_t start);

struct ParsedName {
  std::string name;
  size_t pos;
};

// Reads a field name: a double-quoted name (doubled quotes standing for one)
// or a bare name up to the next space.
ParsedName ParseFieldName(std::string_view text, size_t start);

// The SQL expression giving the byte length of the text of value `expr` of
// type `type` (nullptr when unknown), or "" when such values cost no text.
// `nested` says the value sits inside a nested value; `depth` names the
// lambda variables of nested lists.
std::string ParquetTextOf(const std::string& expr, const DuckType* type, bool nested, int depth);

}  // namespace ks::files::readers::parquet
