// File: live/connectors/mysql_plan.h
//
// Reading the server's JSON plan of a statement on MySQL and MariaDB: every table access, which
// of them read a whole table or index, the rows each reads and the plan's cost. Two formats:
// format 1 (an object with "query_block": MySQL's classic plan and MariaDB's) and format 2
// (MySQL with explain_json_format_version = 2). MariaDB names tables by their aliases; the
// statement as the server rewrote it (EXPLAIN EXTENDED's note) maps them back. Pure functions.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks::live::connectors {

// One table access of a plan.
struct MyScan {
  std::string schema;
  std::string table;
  bool full = false;  // reads the whole table or a whole index
  double rows = 0;    // the plan's estimate of the rows it reads

  bool operator==(const MyScan&) const = default;
};

struct MyPlan {
  std::vector<MyScan> scans;  // depth first
  double cost = 0;
};

// The accesses of `plan` (a decoded JSON object); accesses without a schema of their own take
// `current_database`.
MyPlan MyPlanScans(const nlohmann::json& plan, std::string_view current_database);

// From a statement as MariaDB rewrites it (`schema`.`table` `alias`, ...): the lower-case alias,
// or the table name when there is none, mapped to (schema, table). Later entries win.
std::map<std::string, std::pair<std::string, std::string>> MariaDbTableAliases(
    std::string_view text);

}  // namespace ks::live::connectors
