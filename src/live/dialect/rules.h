// File: live/dialect/rules.h
//
// What the language model is told when it writes SQL for a live database: fixed writing rules
// followed by the rules of the database's dialect and release, and, after the database
// rejected a query, a short hint for the second attempt.
//
// Example:
//   std::string prompt_rules = RulesFor("oracle", 19, "Oracle Database 19c");
//   std::string hint = RepairHint("oracle", 19, "ORA-00904: \"REV\": invalid identifier");
//
// Pure functions over fixed texts; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace ks::live::dialect {

// The writing rules for `engine` ("postgres", "mysql", "mssql", "oracle"; any other engine
// gets the general rules only). `major` is the server's major version from the last
// connection test (0: never tested); `product` the server's product text, which picks the
// MariaDB rules when it begins with "MariaDB".
std::string RulesFor(std::string_view engine, int major, std::string_view product);

// A hint for the model's second attempt after `error` from the database, or "" when there is
// none. Only Oracle's error codes have hints.
std::string RepairHint(std::string_view engine, int major, std::string_view error);

// Oracle's name for a major release: 19 is "19c", 23 and later "26ai", others in decimal.
std::string OracleReleaseName(int major);

}  // namespace ks::live::dialect
