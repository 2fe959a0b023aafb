// File: live/connectors/mysql_catalog.h
//
// What a MySQL or MariaDB source offers, read from the server's information schema in a fixed
// number of statements whatever the number of tables: tables and views with comments and row
// estimates, columns with their declared types and distinct-value estimates, primary and
// foreign keys, and routine names. Estimates come from index statistics and, where the server
// keeps them, column histograms; no table is scanned.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "live/connectors/driver.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

// Reads the catalogue of `schemas` (when empty, of the connection's current database) on
// `conn`. Statement errors come back unchanged; a server without column histograms gives
// index estimates only. Throws FailedPrecondition when there is no schema to read.
Catalog ReadMySqlCatalog(DriverConnection& conn, const Context& ctx,
                         const std::vector<std::string>& schemas);

// The number of distinct values a column histogram (its JSON text) records; -1 when the text
// is not a histogram of a known type.
int64_t HistogramDistinct(std::string_view histogram);

}  // namespace ks::live::connectors
