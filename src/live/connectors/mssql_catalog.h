// File: live/connectors/mssql_catalog.h
//
// What a SQL Server source offers, read from the server's catalogue views in at most seven
// statements whatever the number of tables: the tables and views of the schemas on which the
// login holds SELECT, with descriptions, row estimates, columns and types, primary and foreign
// keys, the routine names, and distinct-value estimates from existing statistics. The schemas
// are always sent as parameters; no table is scanned.
//
// Example:
//   Catalog catalog = ReadMssqlCatalog(*conn, ctx, {"dbo", "sales"});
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

// The catalogue of `schemas` (empty: the login's default schema). Any failure of the
// catalogue statements passes unchanged; missing statistics only leave estimates at -1.
Catalog ReadMssqlCatalog(DriverConnection& conn, const Context& ctx,
                         const std::vector<std::string>& schemas);

// A column's type text: "nvarchar(50)" for nvarchar of 100 bytes, "varbinary(max)",
// "decimal(18,2)", "datetime2(7)", "int".
std::string MssqlType(std::string_view name, int64_t max_length, int64_t precision, int64_t scale);

// "@p1, @p2" and the names as the matching arguments.
std::pair<std::string, std::vector<std::string>> InParams(const std::vector<std::string>& names);

}  // namespace ks::live::connectors
