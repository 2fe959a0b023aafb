// File: files/readers/parquet/value_text.h
//
// The fixed text of every value the Parquet reader reads from DuckDB: the
// cell text (ValueText) and the literal form used inside nested values
// (LiteralText: "None", "True", 'quoted', b'bytes', Decimal('1.5'),
// datetime.date(2024, 1, 5), [1, None], {'a': 1}), and the byte counts the
// reader charges to its text budget without building a text
// (ValueTextLen, LiteralTextLen).
//
// Values are read in place from the vectors of a fetched DuckDB data chunk.
// A ColumnKind describing the vector's physical type is built once per
// result column (DescribeKind); a `DuckType` parsed from the DESCRIBE text
// guides the forms where the declared column type matters (dates, UUIDs, the
// field order of structs). Pure functions; thread-safe over distinct chunks.
#pragma once

#include <duckdb.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/parquet/duck_type.h"
#include "files/readers/parquet/literals.h"

namespace ks::files::readers::parquet {

// The physical description of a vector's type, children included.
struct ColumnKind {
  duckdb_type id = DUCKDB_TYPE_INVALID;
  uint8_t scale = 0;                           // DECIMAL
  duckdb_type internal = DUCKDB_TYPE_INVALID;  // DECIMAL, ENUM storage
  std::vector<std::string> dictionary;         // ENUM
  std::vector<std::string> names;              // STRUCT, UNION members
  std::vector<ColumnKind> children;            // LIST/ARRAY element; STRUCT/UNION
                                               // members; MAP key and value
  uint64_t array_size = 0;                     // ARRAY
};

ColumnKind DescribeKind(duckdb_logical_type type);

// One value: row `row` of vector `vec`, whose physical type is `kind`.
// `data` and `validity`, when set, are the vector's own (Bind), so that
// values of one vector read in a loop skip looking them up.
struct Val {
  const ColumnKind* kind;
  duckdb_vector vec;
  uint64_t row;
  const void* data = nullptr;
  const uint64_t* validity = nullptr;
  bool bound = false;

  // The value at `row` of `vec` with the vector's data and validity looked up once.
  static Val Bind(const ColumnKind* kind, duckdb_vector vec, uint64_t row = 0);
  bool IsNull() const;
};

// Values of these kinds cost no text in the reader's budget.
bool IsFixedWidthKind(duckdb_type id);

std::string ValueText(const Val& v, const DuckType* type);
// Appends ValueText(v, type) to out, without building a string for the
// common kinds (numbers, text, dates and times).
void AppendValueText(const Val& v, const DuckType* type, std::string& out);
// Appends the cell texts of rows [0, n) of a vector back to back, as
// AppendValueText writes each, and records in ends[r] the size of `out`
// after row r. `column` is Val::Bind of the vector; text, whole numbers and
// booleans are written in one loop per vector, other kinds value by value.
void AppendColumnTexts(Val column, const DuckType* type, uint64_t n, std::string& out,
                       size_t* ends);
void LiteralText(const Val& v, const DuckType* type, std::string& out);
int64_t ValueTextLen(const Val& v, const DuckType* type);
int64_t LiteralTextLen(const Val& v, const DuckType* type);

}  // namespace ks::files::readers::parquet
