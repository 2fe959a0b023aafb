// File: answer/expert_sql.h
//
// A shallow, tolerant reading of one SELECT written by an expert: its tables, select items,
// WHERE conditions cut at their top-level ANDs, GROUP BY columns, row limit and a few flags.
// It never fails and never runs anything; what it cannot read it leaves empty or flags, and
// `readable` says whether the statement is simple enough to be turned into anything else.
// Names stay as written, only their outer quotes removed.
//
// Pure functions over fixed word sets: safe from any thread.
//
// Example:
//   SqlShape shape = ReadSql("SELECT region, SUM(amount) AS total FROM sales GROUP BY 1");
//   if (shape.readable) Use(shape.items[1].agg);   // "sum"
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "answer/sql_scan.h"

namespace ks::answer {

// Expert SQL (and view SQL) longer than this is refused before it is scanned: it is pasted
// into further queries and read token by token.
inline constexpr size_t kMaxExpertSqlChars = 20000;

// A literal of a condition: a whole number, a floating-point number or a text.
using ShapeValue = std::variant<int64_t, double, std::string>;

struct ShapeTable {
  std::string name;  // dotted parts joined by ".", each unquoted ("dbo.orders")
  std::string alias;
};

struct ShapeItem {
  std::string expr;      // the entry's text without its alias
  std::string alias;     // unquoted
  std::string agg;       // "sum", "count", "avg", "min", "max" or "count_distinct"
  std::string arg;       // the aggregated column's name, or "*" for COUNT(*)
  bool complex = false;  // calls an aggregate, but not as one simple call over a column
  std::string column;    // the column's name when the entry is a plain column reference
};

struct ShapeCond {
  std::string text;    // as written, outer parentheses included
  std::string column;  // empty when the condition was not read
  std::string qual;
  std::string op;  // "=", "!=", ">", ">=", "<", "<=", "in", "not_in", "between", "is_null",
                   // "not_null"
  std::vector<ShapeValue> values;
  bool date = false;  // some value is a date literal
};

struct SqlShape {
  std::vector<ShapeTable> tables;
  bool joins = false;    // more than one table
  bool derived = false;  // a subquery or parenthesised join in FROM, or a WITH statement
  std::vector<ShapeItem> items;
  std::vector<ShapeCond> conds;
  bool or_at_top = false;
  std::vector<std::string> group_by;
  bool group_expr = false;  // some GROUP BY entry is neither a column nor a column item's position
  int64_t top = 0;          // from TOP, LIMIT or FETCH (FETCH over LIMIT over TOP); 0 when none
  bool top_asc = false;     // the first ORDER BY key sorts ascending
  bool having = false;
  bool distinct = false;
  bool has_union = false;  // UNION, INTERSECT, EXCEPT or MINUS at the top level
  std::string from_text;
  bool readable = false;  // at least one item and one table, and not derived
};

// Reads one statement. Surrounding white space and trailing semicolons are ignored; a text
// over kMaxExpertSqlChars gives an empty shape.
SqlShape ReadSql(std::string_view sql);

// Words that are never a column, table or alias name (FROM, WHERE, AND, ...), compared in
// upper case; and the aggregate functions the reader understands (SUM, COUNT, AVG, MIN, MAX).
bool IsClauseStopWord(const SqlTok& tok);
bool IsAggregateWord(const SqlTok& tok);

struct QualifiedName {
  std::string name;
  std::string qualifier;  // the part before the name; a schema in front is dropped
};
// A run of exactly one, three or five tokens naming a column ("amount", "s.amount",
// "dbo.sales.amount"); none for any other run.
std::optional<QualifiedName> QualifiedColumn(std::span<const SqlTok> run);

struct LiteralValue {
  ShapeValue value;
  bool date = false;
};
// A run of tokens that is one literal: a number, "-" and a number, a string, DATE '...',
// TIMESTAMP '...', CAST('...' AS DATE) or TO_DATE('...', ...). None for anything else.
std::optional<LiteralValue> ReadLiteral(std::span<const SqlTok> run);

// A name token without its outer quotes, backquotes or brackets.
std::string Unquoted(const SqlTok& tok);

}  // namespace ks::answer
