// File: live/connectors/oracle_catalog.h
//
// What an Oracle source offers, read from the ALL_* dictionary views (which show only what the
// login may see) in five statements whatever the number of tables: the tables, materialized
// views and views of the chosen schemas with comments and row estimates, their columns with
// declared types and distinct-value estimates, primary and foreign keys, and the routine names.
// The schemas are always bound values, compared exactly as the dictionary stores them (normally
// upper case); no table is scanned.
//
// Example:
//   Catalog catalog = ReadOracleCatalog(*conn, ctx, {"APP", "REF"});
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "live/connectors/driver.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

// The catalogue of `schemas` (empty: the session's current schema). Any failing statement
// passes unchanged and no partial catalogue is returned.
Catalog ReadOracleCatalog(DriverConnection& conn, const Context& ctx,
                          const std::vector<std::string>& schemas);

// The prefix "WITH s AS (SELECT :1 AS owner FROM dual UNION ALL ...)\n" that limits a dictionary
// statement to `schemas`, and the schema names as its bound values.
// REQUIRES: `schemas` is not empty.
std::pair<std::string, std::vector<std::string>> OracleSchemaCte(
    const std::vector<std::string>& schemas);

// A column's declared type as written in DDL: "VARCHAR2(20 CHAR)", "NVARCHAR2(10)", "RAW(16)",
// "NUMBER(*,0)", "NUMBER(10,2)", "FLOAT(126)", or the dictionary's own text (DATE,
// TIMESTAMP(6), CLOB). A missing precision or scale is -1; `char_used` is "C" for lengths
// counted in characters.
std::string OracleType(std::string_view data_type, int64_t char_length, std::string_view char_used,
                       int64_t data_length, int64_t precision, int64_t scale);

}  // namespace ks::live::connectors
