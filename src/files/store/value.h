// File: files/store/value.h
//
// DuckDB values in their JSON-ready form, read straight from result vectors.
// Every DuckDB type has one fixed form: integers wider than 64 bits as a
// 64-bit integer when they fit, decimals as doubles (scale 0: integers),
// intervals as seconds, UUIDs as their 36-character text, NaN and infinities
// as null, blobs as text, lists, structs and maps as JSON lists and objects,
// and dates and times as text whose form depends on the column's type name
// ("DATE", "TIME", "TIMESTAMPTZ"; inside nested values the type name is empty).
//
// Stateless and thread-safe.
//
// Example:
//   nlohmann::json cell = JsonValue(vector, type, row, TypeName(type));
#pragma once

#include <duckdb.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ks::files::store {

// The SQL name DuckDB gives the type: "BIGINT", "VARCHAR", "DECIMAL(10,2)",
// "TIMESTAMPTZ", "INTEGER[]", "STRUCT(a INTEGER)", ...
std::string TypeName(duckdb_logical_type type);

// The value at `row` of `vector` (of logical type `type`) in JSON-ready form.
// `type_name` decides the form of dates and times (compared upper-cased).
nlohmann::json JsonValue(duckdb_vector vector, duckdb_logical_type type, idx_t row,
                         std::string_view type_name);

// A time as the files database stores it: "2025-03-04T10:11:12+00:00", with
// ".ffffff" only when the time has a whole microsecond past the second.
std::string Iso(int64_t unix_micros);

}  // namespace ks::files::store
