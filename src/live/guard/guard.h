// File: live/guard/guard.h
//
// The read-only SQL guard every query passes before it runs on a live database. Check admits
// exactly one reading statement (SELECT, or WITH ... SELECT) that reads only the tables exposed
// for the connection and calls only the engine's ordinary built-in functions; everything else
// is refused with a named rule, a plain-language detail and the part of the query at fault.
// The guard works on the tokens of its own lexer, refuses what it cannot read, and never
// rewrites a query.
//
// Example:
//   Policy policy{.engine = "postgres", .database = "shop", .exposed = {{"public", "orders"}},
//                 .schemas = {"public"}};
//   CheckResult result = Check("SELECT count(*) FROM orders", policy);
//   if (const Refusal* refusal = std::get_if<Refusal>(&result)) return refusal->Error();
//
// Stateless: any number of threads may check queries at once.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ks::live::guard {

// Why a query was refused.
enum class Rule {
  kUnreadable,
  kEmpty,
  kMultipleStatements,
  kNotAQuery,
  kLockingRead,
  kParameter,
  kRemoteObject,
  kDeniedKeyword,
  kDeniedFunction,
  kSystemCatalog,
  kObjectNotAllowed,
  kTableFunction,
  kDialect,
};

// The rule's stable name: "unreadable", "empty", "multiple_statements", ...
std::string_view RuleName(Rule rule);

struct Refusal {
  Rule rule;
  std::string detail;  // the reason in plain words, shown to users
  std::string token;   // the part of the query at fault; empty where no single part is

  // "rule: detail", e.g. "denied_keyword: INTO is not allowed: only reading is permitted".
  std::string Error() const;
};

// One table: how the caller lists the exposed tables, and how Checked reports the ones read.
struct Object {
  std::string schema;
  std::string name;
  bool operator==(const Object&) const = default;
};

// What the guard is given for one connection.
struct Policy {
  std::string engine;                 // "postgres", "mysql" (MySQL and MariaDB), "mssql", "oracle"
  std::string database;               // the connection's database; a three-part name must name it
  std::vector<Object> exposed;        // the tables the query may read, as the catalogue writes them
  std::vector<std::string> schemas;   // where an unqualified table name is looked up, in order
  std::vector<std::string> routines;  // the routines the database itself defines
};

struct Checked {
  std::string sql;                   // the query to run: without surrounding comments and ";"
  std::vector<Object> objects;       // exposed tables read, one per reference, in reference order
  bool has_top_level_limit = false;  // the query limits its own rows outside all parentheses
};

using CheckResult = std::variant<Checked, Refusal>;

// Checks one SQL text against the policy. Never throws for any input text.
CheckResult Check(std::string_view sql, const Policy& policy);

}  // namespace ks::live::guard
