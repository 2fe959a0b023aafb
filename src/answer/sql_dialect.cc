/*
 * Writes the pieces of a SQL query as text for five engines: names, literals, column reads,
 * figures, filter conditions and grouping keys. A dialect starts at For, which fixes the engine
 * and the quote marks; WithTextDates and WithTextNumbers then give copies that remember which text
 * columns hold dates or numbers. ColumnRef is where those lists take effect, so the measures,
 * conditions and keys built on it read such a column as a real date or number. Nothing here runs a
 * query: the methods return strings, and input that cannot be written for the engine ends in
 * InvalidArgument.
 */
#include "answer/sql_dialect.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/civil_time.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "answer/ascii.h"
#include "answer/month_day.h"
#include "answer/score_cells.h"
#include "answer/text_date_forms.h"
#include "answer/text_duration_forms.h"
#include "answer/text_number_forms.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// One set for every dialect: a name that is a keyword on any engine we write for (DuckDB,
// PostgreSQL, MySQL and MariaDB, SQL Server, Oracle), reserved or usable only in some places, is
// quoted everywhere, so that a column called binary, order or group never breaks a statement.
const absl::flat_hash_set<std::string_view>& ReservedWords() {
  // clang-format off
  static const auto* const kWords = new absl::flat_hash_set<std::string_view>{
      "access", "accessible", "add", "all", "alter", "analyse", "analyze", "and", "anti", "any",
      "array", "as", "asc", "asensitive", "asof", "asymmetric", "audit", "authorization",
      "backup", "before", "begin", "between", "bigint", "binary", "bit", "blob", "boolean",
      "both", "break", "browse", "bulk", "by", "call", "cascade", "case", "cast", "change",
      "char", "character", "check", "checkpoint", "close", "cluster", "clustered", "coalesce",
      "collate", "collation", "column", "comment", "commit", "compress", "compute",
      "concurrently", "condition", "connect", "constraint", "contains", "containstable",
      "continue", "convert", "create", "cross", "cube", "cume_dist", "current", "current_catalog",
      "current_date", "current_role", "current_schema", "current_time", "current_timestamp",
      "current_user", "cursor", "database", "databases", "date", "day", "day_hour",
      "day_microsecond", "day_minute", "day_second", "dbcc", "deallocate", "dec", "decimal",
      "declare", "default", "deferrable", "delayed", "delete", "dense_rank", "deny", "desc",
      "describe", "deterministic", "disk", "distinct", "distinctrow", "distributed", "div", "do",
      "double", "drop", "dual", "dump", "each", "else", "elseif", "empty", "enclosed", "end",
      "errlvl", "escape", "escaped", "except", "exclusive", "exec", "execute", "exists", "exit",
      "explain", "external", "extract", "false", "fetch", "file", "fillfactor", "first_value",
      "float", "float4", "float8", "for", "force", "foreign", "freetext", "freetexttable",
      "freeze", "from", "full", "fulltext", "function", "generated", "get", "glob", "goto",
      "grant", "greatest", "group", "grouping", "groups", "having", "high_priority", "holdlock",
      "hour", "hour_microsecond", "hour_minute", "hour_second", "identified", "identity",
      "identity_insert", "identitycol", "if", "ignore", "ilike", "immediate", "in", "increment",
      "index", "infile", "initial", "initially", "inner", "inout", "insensitive", "insert", "int",
      "int1", "int2", "int3", "int4", "int8", "integer", "intersect", "interval", "into",
      "io_after_gtids", "io_before_gtids", "is", "isnull", "iterate", "join", "json_table", "key",
      "keys", "kill", "lag", "lambda", "last_value", "lateral", "lead", "leading", "least",
      "leave", "left", "level", "like", "limit", "linear", "lineno", "lines", "load", "localtime",
      "localtimestamp", "lock", "long", "longblob", "longtext", "loop", "low_priority", "map",
      "master_bind", "master_ssl_verify_server_cert", "match", "maxextents", "maxvalue",
      "mediumblob", "mediumint", "mediumtext", "merge", "middleint", "minus", "minute",
      "minute_microsecond", "minute_second", "mlslabel", "mod", "mode", "modifies", "modify",
      "month", "national", "natural", "nchar", "no_write_to_binlog", "noaudit", "nocheck",
      "nocompress", "nonclustered", "none", "normalize", "not", "notnull", "nowait", "nth_value",
      "ntile", "null", "nullif", "number", "numeric", "of", "off", "offline", "offset", "offsets",
      "on", "online", "only", "open", "opendatasource", "openquery", "openrowset", "openxml",
      "optimize", "optimizer_costs", "option", "optionally", "or", "order", "out", "outer",
      "outfile", "over", "overlaps", "overlay", "partition", "pctfree", "percent", "percent_rank",
      "pivot", "pivot_longer", "pivot_wider", "placing", "plan", "position", "positional",
      "precision", "primary", "print", "prior", "privileges", "proc", "procedure", "public",
      "purge", "qualify", "raiserror", "range", "rank", "raw", "read", "read_write", "reads",
      "readtext", "real", "reconfigure", "recursive", "references", "regexp", "release", "rename",
      "repeat", "replace", "replication", "require", "resignal", "resource", "restore",
      "restrict", "return", "returning", "revert", "revoke", "right", "rlike", "rollback", "row",
      "row_number", "rowcount", "rowguidcol", "rowid", "rownum", "rows", "rule", "save", "schema",
      "schemas", "second", "second_microsecond", "securityaudit", "select",
      "semantickeysimilaritytable", "semanticsimilaritydetailstable", "semanticsimilaritytable",
      "semi", "sensitive", "separator", "session", "session_user", "set", "setof", "setuser",
      "share", "show", "shutdown", "signal", "similar", "size", "smallint", "some", "spatial",
      "specific", "sql", "sql_big_result", "sql_calc_found_rows", "sql_small_result",
      "sqlexception", "sqlstate", "sqlwarning", "ssl", "start", "starting", "statistics",
      "stored", "straight_join", "struct", "substring", "successful", "summarize", "symmetric",
      "synonym", "sysdate", "system", "system_user", "table", "tablesample", "terminated",
      "textsize", "then", "time", "timestamp", "tinyblob", "tinyint", "tinytext", "to", "top",
      "trailing", "tran", "transaction", "treat", "trigger", "trim", "true", "truncate",
      "try_cast", "try_convert", "tsequal", "type", "uid", "undo", "union", "unique", "unlock",
      "unpivot", "unsigned", "update", "updatetext", "usage", "use", "user", "using", "utc_date",
      "utc_time", "utc_timestamp", "validate", "value", "values", "varbinary", "varchar",
      "varchar2", "varcharacter", "variadic", "varying", "verbose", "view", "virtual", "waitfor",
      "when", "whenever", "where", "while", "window", "with", "within", "write", "writetext",
      "xor", "year", "year_month", "zerofill"};
  // clang-format on
  return *kWords;
}

// ASCII only, whatever the locale: a byte of an accented letter is neither lower nor upper, so
// PlainName turns such a name down and Ident quotes it.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The plain-name pattern of each dialect, matched on the whole name.
bool PlainName(SqlEngine engine, std::string_view name) {
  // An empty name has no front() to look at; as it is not plain, Ident writes it quoted.
  if (name.empty()) return false;
  // The first character is tested apart from the rest because a digit may stand in a plain name
  // but not begin it: "q1" passes, "1q" does not.
  auto all_of = [&](auto first_ok, auto rest_ok) {
    if (!first_ok(name.front())) return false;
    for (char c : name.substr(1)) {
      if (!rest_ok(c)) return false;
    }
    return true;
  };
  switch (engine) {
    case SqlEngine::kDuckDB:
    case SqlEngine::kPostgres:
      // PostgreSQL folds an unquoted name to lower case, so "Total" written bare would look for
      // "total"; with a capital in it the name is not plain and keeps its case in quotes.
      return all_of([](char c) { return IsLower(c) || c == '_'; },
                    [](char c) { return IsLower(c) || absl::ascii_isdigit(c) || c == '_'; });
    case SqlEngine::kOracle:
      // Oracle folds the other way, to upper case, and takes no leading underscore in a bare name:
      // "SALES_1" is plain, "sales_1" and "_SALES" are not.
      return all_of([](char c) { return IsUpper(c); },
                    [](char c) { return IsUpper(c) || absl::ascii_isdigit(c) || c == '_'; });
    case SqlEngine::kMySQL:
    case SqlEngine::kMsSql:
      return all_of(
          [](char c) { return IsLower(c) || IsUpper(c) || c == '_'; },
          [](char c) { return IsLower(c) || IsUpper(c) || absl::ascii_isdigit(c) || c == '_'; });
  }
  return false;
}

bool IsRealDate(std::string_view text) {
  // Length and dashes come first, so that the fixed positions read below all exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!absl::ascii_isdigit(text[at])) return false;
  }
  // The result code of from_chars is not looked at: the loop above has let only digits through,
  // and four of them fit an int.
  auto number = [&](size_t from, size_t len) {
    int value = 0;
    std::from_chars(text.data() + from, text.data() + from + len, value);
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  // CivilDay carries an impossible day over into the next month instead of failing, so the parts
  // are compared afterwards: "2023-02-30" becomes 2 March, its month no longer matches, and the
  // text is refused, while "2024-02-29" comes back unchanged.
  const absl::CivilDay civil(year, month, day);
  return civil.year() == year && civil.month() == month && civil.day() == day;
}

// Shortest exact decimal form in plain notation (1e21 gives a one and 21 zeros).
std::string PlainNumber(double value) {
  // to_chars would write infinity and NaN as the words inf and nan, which are no numeric literals
  // in SQL.
  if (!std::isfinite(value)) Errorf<InvalidArgument>("cannot write the number %g", value);
  char buffer[400];
  // The buffer holds any finite double in this notation: the largest has 309 digits, and the
  // tiniest need fewer than 330 characters with sign, point and leading zeros. No terminating null
  // is written, so result.ptr is what marks the end of the text.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

// The LIKE pattern of a "starts_with" value: "!" escapes the pattern characters.
// `brackets`: SQL Server also reads "[" as the start of a set of characters.
std::string LikePrefix(std::string_view text, bool brackets) {
  std::string pattern;
  // Lowered because the pattern is compared with LOWER(column). "50%_Off" gives "50!%!_off%", and
  // a "!" in the text is doubled, since alone it would escape whatever follows it.
  for (char c : absl::AsciiStrToLower(ToAbsl(text))) {
    if (c == '!' || c == '%' || c == '_' || (brackets && c == '[')) pattern += '!';
    pattern += c;
  }
  // Added after the loop so that it stays unescaped and matches any ending; an empty text gives
  // "%" alone, which matches every text that is not NULL.
  pattern += '%';
  return pattern;
}

// dump() would leave a string in its JSON quotes, so strings are taken out bare; the number 12
// becomes "12".
std::string ValueText(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

bool IsFloating(std::string_view db_type) {
  // The whole type name is compared, in any case: "double" counts as floating, while
  // "DECIMAL(10,2)" does not and is summed as it stands.
  const std::string type = absl::AsciiStrToUpper(ToAbsl(db_type));
  return type == "DOUBLE" || type == "FLOAT" || type == "REAL" || type == "FLOAT4" ||
         type == "FLOAT8" || type == "DOUBLE PRECISION";
}

// DuckDB adds up a floating-point column in parallel, in whichever order its threads finish,
// so one question could give 268514047.6699994 once and 268514047.6700001 the next time.
// Decimals add up exactly in any order. Ten decimal places hold every figure an ordinary file
// writes out (money, measures, rates) exactly, and leave 28 digits before the point: no value
// below 10^28 overflows, nor does a sum of fewer than 10^10 of them.
constexpr std::string_view kExactSumType = "DECIMAL(38, 10)";

// The ISO weekdays 1-7 of a "weekday" filter's values, which the check of choices makes whole
// numbers, joined for an IN list.
std::string WeekdayNumbersOf(const std::vector<nlohmann::json>& values) {
  constexpr int kDays = 7;
  std::vector<std::string> days;
  for (const nlohmann::json& value : values) {
    // A value that is no number becomes 0, which the range test below refuses along with real
    // numbers out of range.
    const double number = value.is_number() ? value.get<double>() : 0;
    // The range is tested before the cast, since casting a double too large for an int is
    // undefined. 7.0 passes and is written as 7; 2.5 fails the last comparison.
    if (number < 1 || number > kDays || number != static_cast<int>(number)) {
      throw InvalidArgument(StrCat("not a day of the week: ", value.dump()));
    }
    days.push_back(std::to_string(static_cast<int>(number)));
  }
  return absl::StrJoin(days, ", ");
}

// The month 1-12 of a "month" filter value, which the check of choices makes a whole number.
int MonthNumberOf(const nlohmann::json& value) {
  constexpr int kMonths = 12;
  // Only a JSON number is taken, so the string "3" is refused. As with weekdays, the range is
  // settled before the cast to int.
  if (value.is_number()) {
    const double number = value.get<double>();
    if (number >= 1 && number <= kMonths && number == static_cast<int>(number)) {
      return static_cast<int>(number);
    }
  }
  throw InvalidArgument(StrCat("not a month of the year: ", value.dump()));
}

// The fewest values an operator can be written with, not the exact number: "in" may carry more. An
// operator not known here counts as needing one, and is refused by name only at the end of
// Condition.
size_t ValuesNeeded(std::string_view op) {
  if (op == "is_null" || op == "not_null") return 0;
  if (op == "between") return 2;
  return 1;
}

}  // namespace

// Takes the same engine names as SqlDialect::For and must agree with the switch in
// SqlDialect::Median, which throws for the engines that answer false here.
bool HasMedian(std::string_view engine) {
  return engine == "duckdb" || engine == "postgres" || engine == "oracle";
}

SqlDialect SqlDialect::For(std::string_view engine, std::string_view quote_left,
                           std::string_view quote_right) {
  SqlEngine kind;
  if (engine == "duckdb") {
    kind = SqlEngine::kDuckDB;
  } else if (engine == "postgres") {
    kind = SqlEngine::kPostgres;
  } else if (engine == "mysql") {
    kind = SqlEngine::kMySQL;
  } else if (engine == "mssql") {
    kind = SqlEngine::kMsSql;
  } else if (engine == "oracle") {
    kind = SqlEngine::kOracle;
  } else {
    throw InvalidArgument(StrCat("no SQL generator for ", ks::Quote(engine)));
  }
  // With no left mark given, both marks become the standard double quote and quote_right is
  // ignored; otherwise the two are taken as given, so a pair such as "[" and "]" may differ.
  if (quote_left.empty()) return SqlDialect(kind, "\"", "\"");
  return SqlDialect(kind, std::string(quote_left), std::string(quote_right));
}

std::string SqlDialect::Quote(std::string_view name) const {
  std::string quoted = quote_left_;
  for (size_t at = 0; at < name.size();) {
    // Only the closing mark can end a quoted name early, so only it is doubled: with brackets,
    // "a]b" becomes [a]]b] and a "[" inside stays single. The test for an empty mark matters
    // because every text starts with an empty one, and the loop would then never move forward.
    if (!quote_right_.empty() && name.substr(at).starts_with(quote_right_)) {
      StrAppend(&quoted, quote_right_, quote_right_);
      at += quote_right_.size();
    } else {
      quoted += name[at++];
    }
  }
  quoted += quote_right_;
  return quoted;
}

std::string SqlDialect::Ident(std::string_view name) const {
  // The word set is in lower case, so the name is lowered for the lookup only: on Oracle "ORDER"
  // is plain in form but is found as "order" and quoted. The name itself is written with its case
  // untouched.
  if (PlainName(engine_, name) && !ReservedWords().contains(absl::AsciiStrToLower(ToAbsl(name)))) {
    return std::string(name);
  }
  return Quote(name);
}

SqlDialect SqlDialect::WithTextDates(
    const std::vector<std::pair<std::string, std::string>>& columns) const {
  SqlDialect reading = *this;
  // The reading expressions in ColumnRef use functions of DuckDB, so for another engine the copy
  // keeps its lists as they were and the columns are read as plain text.
  if (engine_ != SqlEngine::kDuckDB) return reading;
  for (const auto& [name, form] : columns) {
    // The form is written into the SQL: only a constant of the known list is.
    if (const std::optional<std::string_view> known = KnownTextDateForm(form)) {
      // A form that is not known is passed over without an error, and its column is then read
      // through Ident like any other. Entries are added to those already held, so a second call
      // extends the list.
      reading.text_dates_.emplace_back(name, *known);
    }
  }
  return reading;
}

SqlDialect SqlDialect::WithTextNumbers(
    const std::vector<std::pair<std::string, std::string>>& columns) const {
  // Works on a copy, as WithTextDates does, so the two calls can be chained in either order and
  // the dialect they start from stays unchanged.
  SqlDialect reading = *this;
  if (engine_ != SqlEngine::kDuckDB) return reading;
  for (const auto& [name, unit] : columns) {
    // The unit is written into the SQL: only letters are.
    if (KnownTextNumberUnit(unit)) reading.text_numbers_.emplace_back(name, unit);
  }
  return reading;
}

std::string SqlDialect::ColumnRef(std::string_view name) const {
  // Names are compared without case, as DuckDB does, and the spelling that was registered is the
  // one written. Numbers are looked at before dates, so a column in both lists is read as a
  // number.
  for (const auto& [column, unit] : text_numbers_) {
    // Must come before the general case below, which matches the same column: a duration is built
    // from several fields and cannot be read by one pattern and one cast.
    if (EqualFold(column, name) && IsDurationUnit(unit)) return DurationSeconds(Quote(column));
    if (EqualFold(column, name)) {
      // A cell of another shape extracts nothing and so gives NULL: left out, never guessed.
      return StrCat("TRY_CAST(replace(regexp_extract(", Quote(column), ", ",
                    Str(TextNumberPattern(unit)), ", 1), ',', '') AS DOUBLE)");
    }
  }
  for (const auto& [column, form] : text_dates_) {
    if (EqualFold(column, name)) {
      // try_strptime gives NULL for a cell that does not fit the form, where strptime would fail
      // the whole query. The cast drops the time of day, so the column compares and groups as a
      // date.
      return StrCat("CAST(try_strptime(", Quote(column), ", ", Str(form), ") AS DATE)");
    }
  }
  return Ident(name);
}

std::string SqlDialect::DurationSeconds(std::string_view column) const {
  // Each shape's fields are cast apart; a cell of no shape casts '' and so gives NULL, which
  // COALESCE passes on: "DNF" is left out, never read as no time at all.
  const auto field = [&](std::string_view pattern, int group) {
    // `column` goes in as it is, so it must already be a finished reference; ColumnRef passes the
    // quoted name.
    return StrCat("TRY_CAST(regexp_extract(", column, ", ", Str(pattern), ", ", group,
                  ") AS DOUBLE)");
  };
  const std::string_view hms = HoursMinutesSecondsPattern();
  const std::string_view ms = MinutesSecondsPattern();
  // The first shape whose fields all cast wins, because one NULL field makes its whole sum NULL.
  // Fields 1, 2 and 3 of the hours shape give 3600 + 120 + 3 = 3723 seconds; 4 and 30 of the
  // minutes shape give 270.
  return StrCat("COALESCE(", field(hms, 1), " * 3600 + ", field(hms, 2), " * 60 + ", field(hms, 3),
                ", ", field(ms, 1), " * 60 + ", field(ms, 2), ", ", field(SecondsPattern(), 1),
                ")");
}

std::string SqlDialect::TableName(std::string_view schema, std::string_view name) const {
  if (schema.empty()) return Ident(name);
  // Each part is quoted by itself, so a dot inside a name stays part of it: on DuckDB, schema
  // "main" with table "a.b" gives main."a.b".
  return StrCat(Ident(schema), ".", Ident(name));
}

std::string SqlDialect::Str(std::string_view text) const {
  std::string body;
  bool ascii = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    // A single quote is doubled so that it does not end the literal: O'Brien becomes 'O''Brien'.
    if (c == '\'') body += '\'';
    // MySQL by default reads a backslash in a literal as an escape, so it is doubled there; on the
    // other engines a doubled one would change the value.
    if (c == '\\' && engine_ == SqlEngine::kMySQL) body += '\\';
    body += c;
  }
  // Without the N, SQL Server converts the literal to the code page of the database, and
  // characters outside it are lost. Plain ASCII text does not need it.
  if (engine_ == SqlEngine::kMsSql && !ascii) return StrCat("N'", body, "'");
  return StrCat("'", body, "'");
}

std::string SqlDialect::DateLit(std::string_view date) const {
  // Past this test the text is ten digits and dashes, so it can go between quotes without
  // escaping.
  if (!IsRealDate(date)) {
    throw InvalidArgument(StrCat("not a date of the form YYYY-MM-DD: ", ks::Quote(date)));
  }
  // SQL Server has no DATE '...' literal, so the text is cast instead.
  if (engine_ == SqlEngine::kMsSql) return StrCat("CAST('", date, "' AS DATE)");
  return StrCat("DATE '", date, "'");
}

std::string SqlDialect::Lit(const nlohmann::json& value, std::string_view column_kind) const {
  if (value.is_null()) return "NULL";
  // Whole numbers are written from their own digits and never pass through a double, which would
  // round those above 2^53.
  if (value.is_number_integer()) return value.dump();
  if (value.is_boolean()) {
    const bool yes = value.get<bool>();
    // The other engines get 1 and 0, as a bare TRUE is not accepted by all of them.
    if (engine_ == SqlEngine::kDuckDB || engine_ == SqlEngine::kPostgres) {
      return yes ? "TRUE" : "FALSE";
    }
    return yes ? "1" : "0";
  }
  if (value.is_number_float()) return PlainNumber(value.get<double>());
  const std::string text = ValueText(value);
  // The kind of the column matters only here, for a value that is no number, boolean or null:
  // against a date column it must be a real date, or DateLit throws.
  return column_kind == "date" ? DateLit(text) : Str(text);
}

std::string SqlDialect::Addend(std::string_view column, const TypeOf& type_of) const {
  const std::string ident = ColumnRef(column);
  // Sum, Aggregate and WeightedAverage compare this result with ColumnRef to learn whether a cast
  // was made, so without one it has to be exactly the text ColumnRef gives. With no type_of the
  // type is unknown and the column is left as it is.
  if (engine_ != SqlEngine::kDuckDB || !type_of || !IsFloating(type_of(column))) return ident;
  return StrCat("CAST(", ident, " AS ", kExactSumType, ")");
}

std::string SqlDialect::Sum(std::string_view column, const TypeOf& type_of) const {
  const std::string addend = Addend(column, type_of);
  // A whole-number column gives SUM(units); a DOUBLE column on DuckDB gives CAST(SUM(CAST(price AS
  // DECIMAL(38, 10))) AS DOUBLE).
  if (addend == ColumnRef(column)) return StrCat("SUM(", addend, ")");
  // Back to DOUBLE so that the figure keeps the column's type for the shaping.
  return StrCat("CAST(SUM(", addend, ") AS DOUBLE)");
}

bool SqlDialect::IsDate(std::string_view column, const TypeOf& type_of) const {
  // Asked before the declared type, which for these columns is that of text although ColumnRef
  // reads them as dates.
  for (const auto& [name, form] : text_dates_) {
    if (EqualFold(name, column)) return true;
  }
  if (!type_of) return false;
  const std::string type = absl::AsciiStrToUpper(ToAbsl(type_of(column)));
  // Compared by beginning, so DATETIME and TIMESTAMP WITH TIME ZONE count as dates too, while
  // plain TIME does not.
  return absl::StartsWith(type, "DATE") || absl::StartsWith(type, "TIMESTAMP");
}

std::string SqlDialect::RowFigure(const Measure& measure, const TypeOf& type_of) const {
  if (!measure.plus.empty() && !measure.less.empty()) {
    throw InvalidArgument("a figure of a row either adds columns or takes one away, not both");
  }
  if (!measure.less.empty()) {
    // The figure is `column` minus `less`, so it is positive when the date in `column` is the
    // later one: 10 March less 7 March gives 3.
    const std::string to = ColumnRef(measure.column);
    const std::string from = ColumnRef(measure.less);
    // Unless both sides are dates, the two are subtracted as numbers.
    if (!IsDate(measure.column, type_of) || !IsDate(measure.less, type_of)) {
      return StrCat("(", Addend(measure.column, type_of), " - ", Addend(measure.less, type_of),
                    ")");
    }
    // The whole days from the one date to the other, whatever time of day either holds.
    switch (engine_) {
      // The order of arguments differs by engine: DuckDB and SQL Server take the earlier date
      // first, MySQL the later. Swapping them would turn the sign of every figure.
      case SqlEngine::kDuckDB:
        return StrCat("date_diff('day', CAST(", from, " AS DATE), CAST(", to, " AS DATE))");
      case SqlEngine::kPostgres:
        return StrCat("(CAST(", to, " AS DATE) - CAST(", from, " AS DATE))");
      case SqlEngine::kMySQL:
        // No cast is needed here, as MySQL's DATEDIFF looks only at the date parts.
        return StrCat("DATEDIFF(", to, ", ", from, ")");
      case SqlEngine::kMsSql:
        return StrCat("DATEDIFF(day, CAST(", from, " AS DATE), CAST(", to, " AS DATE))");
      case SqlEngine::kOracle:
        return StrCat("(TRUNC(", to, ") - TRUNC(", from, "))");
    }
  }
  // Plain +: a row missing any part gives NULL and so no figure, never a part taken as nought.
  std::string sum = StrCat("(", Addend(measure.column, type_of));
  for (const std::string& part : measure.plus) StrAppend(&sum, " + ", Addend(part, type_of));
  // The brackets keep the sum whole inside a larger expression: in AVG(1.0 * (a + b)) they make
  // the factor apply to both columns, not to a alone.
  return sum + ")";
}

std::string SqlDialect::Aggregate(const Measure& measure, const TypeOf& type_of) const {
  const bool of_row = !measure.plus.empty() || !measure.less.empty();
  // Figures worked out within each row, from a two-number cell or from several columns, take only
  // sum, min, max and avg; count and median are refused in this branch.
  if (!measure.pair.empty() || of_row) {
    if (!measure.pair.empty() && of_row) {
      throw InvalidArgument("a cell of two numbers is not added to other columns");
    }
    const std::string each =
        of_row ? RowFigure(measure, type_of) : PairFigureSql(*this, measure.column, measure.pair);
    std::string figure;
    if (measure.agg == "sum" || measure.agg == "min" || measure.agg == "max") {
      figure = StrCat(absl::AsciiStrToUpper(measure.agg), "(", each, ")");
    } else if (measure.agg == "avg") {
      // The 1.0 forces a fractional average: SQL Server averages whole numbers to a whole number,
      // so 1 and 2 would give 1 instead of 1.5.
      figure = StrCat("AVG(1.0 * ", each, ")");
    } else {
      throw InvalidArgument(StrCat("unknown aggregation ", measure.agg, " of a row's figure"));
    }
    // True when Addend has cast this column to the exact decimal. One such part is enough to make
    // the whole sum a decimal, so the test below looks at every column of the row.
    const auto exact = [&](std::string_view part) {
      return Addend(part, type_of) != ColumnRef(part);
    };
    if (of_row && measure.agg == "sum" &&
        (exact(measure.column) || (!measure.less.empty() && exact(measure.less)) ||
         std::any_of(measure.plus.begin(), measure.plus.end(), exact))) {
      // Back to DOUBLE so that the figure keeps the columns' type for the shaping.
      figure = StrCat("CAST(", figure, " AS DOUBLE)");
    }
    // The check refuses a figure of two numbers or of a row with a divisor, so none is written.
    return figure;
  }
  const std::string column = ColumnRef(measure.column);
  std::string figure;
  if (measure.agg == "sum") {
    figure = Sum(measure.column, type_of);
  } else if (measure.agg == "avg" && !measure.weight.empty()) {
    // Must stand before the plain average, which would match too and leave the weight out.
    figure = WeightedAverage(measure, type_of);
  } else if (measure.agg == "avg") {
    // DuckDB averages a decimal over an exact integer sum into a DOUBLE, so it is stable too.
    const std::string addend = Addend(measure.column, type_of);
    // A column already cast to decimal needs no 1.0, as its average keeps its fraction anyway.
    figure = addend == column ? StrCat("AVG(1.0 * ", column, ")") : StrCat("AVG(", addend, ")");
  } else if (measure.agg == "median") {
    figure = Median(column);
  } else if (measure.agg == "min") {
    figure = StrCat("MIN(", column, ")");
  } else if (measure.agg == "max") {
    figure = StrCat("MAX(", column, ")");
  } else if (measure.agg == "count") {
    // "*" is written directly, as ColumnRef would quote it as a name. COUNT(*) counts rows, while
    // COUNT of a column passes over its NULL cells.
    figure = measure.column == "*" ? "COUNT(*)" : StrCat("COUNT(", column, ")");
  } else if (measure.agg == "count_distinct" && !measure.grain.empty()) {
    // Periods of the calendar year only: the financial year does not move a day, week or month.
    figure = StrCat("COUNT(DISTINCT ",
                    KeyExpr({.column = measure.column, .grain = measure.grain}, 1), ")");
  } else if (measure.agg == "count_distinct") {
    figure = StrCat("COUNT(DISTINCT ", column, ")");
  } else {
    throw InvalidArgument(StrCat("unknown aggregation ", measure.agg));
  }
  // Both divisors are appended to the same text and are worked out from left to right: a total of
  // 600 over 3 distinct periods and a sum of 50 is 600 / 3 / 50 = 4.
  figure = WithPer(std::move(figure), measure.per, measure.grain);
  if (!measure.over.empty()) {
    // NULLIF turns a divisor of nought into NULL, so the figure comes out blank where some engines
    // would stop with a division error.
    StrAppend(&figure, " * 1.0 / NULLIF(", Sum(measure.over, type_of), ", 0)");
  }
  return figure;
}

std::string SqlDialect::WeightedAverage(const Measure& measure, const TypeOf& type_of) const {
  const std::string column = ColumnRef(measure.column);
  const std::string weight = ColumnRef(measure.weight);
  // An exact decimal where the column floats, so the sum does not hang on the order DuckDB's
  // threads add in; else 1.0 first, so that neither product nor sum is taken in whole numbers,
  // which SQL Server keeps in 32 bits and would overflow on large counts.
  const std::string addend = Addend(measure.column, type_of);
  const std::string figure = addend == column ? StrCat("1.0 * ", column) : addend;
  // A row without the figure adds nothing to the weights either, as AVG leaves it out.
  return StrCat("SUM(", figure, " * ", weight, ") / NULLIF(SUM(CASE WHEN ", column,
                " IS NOT NULL THEN 1.0 * ", weight, " END), 0)");
}

// `column` is a finished reference from ColumnRef and goes in without further quoting.
std::string SqlDialect::Median(std::string_view column) const {
  switch (engine_) {
    case SqlEngine::kDuckDB:
    case SqlEngine::kOracle:
      return StrCat("MEDIAN(", column, ")");
    case SqlEngine::kPostgres:
      return StrCat("PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY ", column, ")");
    case SqlEngine::kMySQL:
    case SqlEngine::kMsSql:
      break;
  }
  // Their median is a window function only; a plain figure would need another query shape.
  throw InvalidArgument("the median is not available on this database");
}

std::string SqlDialect::WithPer(std::string figure, std::string_view per,
                                std::string_view grain) const {
  // With no `per` the figure goes back untouched; otherwise it is shared out over the number of
  // distinct values of `per`, or of its periods when a grain is given. Rows where `per` is NULL
  // add no value to that count.
  if (per.empty()) return figure;
  const std::string key = grain.empty()
                              ? Ident(per)
                              : KeyExpr({.column = std::string(per), .grain = std::string(grain)},
                                        /*fy_start=*/1);
  // The 1.0 keeps the division out of whole numbers: 7 over 2 gives 3.5, where an engine dividing
  // integers would give 3.
  StrAppend(&figure, " * 1.0 / NULLIF(COUNT(DISTINCT ", key, "), 0)");
  return figure;
}

std::string SqlDialect::WithoutAccents(std::string_view lowered_text) const {
  // strip_accents is a DuckDB function and is written whatever the engine, so a caller has to know
  // that the query is meant for DuckDB.
  return StrCat("strip_accents(", lowered_text, ")");
}

std::string SqlDialect::HoldsText(std::string_view lowered_text, std::string_view part) const {
  // LikePrefix already ends the pattern with "%", so one in front makes it match anywhere: "50%"
  // becomes "%50!%%". The pattern is in lower case, so the text handed in must be lowered as well.
  const std::string pattern = "%" + LikePrefix(part, /*brackets=*/engine_ == SqlEngine::kMsSql);
  return StrCat(lowered_text, " LIKE ", Str(pattern), " ESCAPE '!'");
}

std::string SqlDialect::Condition(const Filter& filter, std::string_view kind) const {
  const std::string& op = filter.op;
  const size_t needed = ValuesNeeded(op);
  // Checked before anything below reads values[0] or values[1]. Surplus values are not refused:
  // "=" uses the first and leaves the rest.
  if (filter.values.size() < needed) {
    Errorf<InvalidArgument>("the filter on %s (%s) needs %d value(s)", filter.column, op, needed);
  }
  const std::string column = filter.pair.empty() ? ColumnRef(filter.column)
                                                 : PairFigureSql(*this, filter.column, filter.pair);
  // Another column of the row stands as itself: both cells are of one kind, so no cast is needed.
  auto literal = [&](size_t index) {
    // Looked at before Lit, which would write the reference as a literal and compare the column
    // with that text.
    if (const std::optional<std::string> other = AsColumnReference(filter.values[index])) {
      return ColumnRef(*other);
    }
    return Lit(filter.values[index], kind);
  };
  auto list = [&] {
    std::vector<std::string> literals;
    for (size_t index = 0; index < filter.values.size(); ++index)
      literals.push_back(literal(index));
    return absl::StrJoin(literals, ", ");
  };
  if (op == "=" || op == "<" || op == ">" || op == "<=" || op == ">=") {
    return StrCat(column, " ", op, " ", literal(0));
  }
  if (op == "!=") return StrCat(column, " <> ", literal(0));
  if (op == "in") return StrCat(column, " IN (", list(), ")");
  if (op == "not_in") {
    // The rows a total row is left out of keep their blank cells: a blank rank beside a tie
    // ("", "Greece" under 6, "East Germany") is no total, and NOT IN alone would drop it.
    if (filter.from == "default") {
      // The outer brackets keep the OR together when the condition is joined to others with AND,
      // which binds tighter.
      return StrCat("(", column, " IS NULL OR ", column, " NOT IN (", list(), "))");
    }
    return StrCat(column, " NOT IN (", list(), ")");
  }
  // BETWEEN takes in both ends, unlike PeriodConditions, whose end is left out.
  if (op == "between") return StrCat(column, " BETWEEN ", literal(0), " AND ", literal(1));
  if (op == "is_null") return StrCat(column, " IS NULL");
  if (op == "not_null") return StrCat(column, " IS NOT NULL");
  if (op == "month" && filter.values.size() > 1) {
    std::vector<int> months;
    for (const nlohmann::json& value : filter.values) months.push_back(MonthNumberOf(value));
    return StrCat(MonthOfYear(column), " IN (", absl::StrJoin(months, ", "), ")");
  }
  if (op == "month") return StrCat(MonthOfYear(column), " = ", MonthNumberOf(filter.values[0]));
  if (op == "month_day") {
    const std::optional<MonthDay> day = MonthDayOf(filter.values[0]);
    if (!day) throw InvalidArgument(StrCat("not a day of the year: ", filter.values[0].dump()));
    const std::string day_of_month = engine_ == SqlEngine::kMsSql
                                         ? StrCat("DAY(", column, ")")
                                         : StrCat("EXTRACT(DAY FROM ", column, ")");
    return StrCat("(", MonthOfYear(column), " = ", day->month, " AND ", day_of_month, " = ",
                  day->day, ")");
  }
  if (op == "weekday") {
    // KeyExpr makes the column reference itself, so it gets the bare name; handing it `column`
    // would quote a finished reference a second time. Its numbering, 1 for Monday, is the one
    // WeekdayNumbersOf checks against.
    const std::string weekday =
        KeyExpr(Grouping{.column = filter.column, .grain = "weekday"}, /*fy_start=*/1);
    return StrCat(weekday, " IN (", WeekdayNumbersOf(filter.values), ")");
  }
  if (op == "starts_with" || op == "contains") {
    const std::string lowered = StrCat("LOWER(", column, ")");
    if (op == "contains") return HoldsText(lowered, ValueText(filter.values[0]));
    const std::string pattern =
        LikePrefix(ValueText(filter.values[0]), /*brackets=*/engine_ == SqlEngine::kMsSql);
    // No "%" in front, so the match is tied to the start of the text; "contains" has gone through
    // HoldsText above.
    return StrCat(lowered, " LIKE ", Str(pattern), " ESCAPE '!'");
  }
  throw InvalidArgument(StrCat("unknown filter operator ", ks::Quote(op)));
}

std::vector<std::string> SqlDialect::Conditions(
    const std::vector<Filter>& filters,
    const std::function<std::string(std::string_view column)>& kind_of) const {
  std::vector<std::string> conditions;
  for (const Filter& filter : filters) {
    // One condition for each filter, in the same order. Without kind_of the kind is empty, and a
    // date value is then written as plain text.
    conditions.push_back(Condition(filter, kind_of ? kind_of(filter.column) : ""));
  }
  return conditions;
}

std::vector<std::string> SqlDialect::PeriodConditions(const Period& period,
                                                      std::string_view date_column) const {
  std::vector<std::string> conditions;
  if (date_column.empty()) return conditions;
  const std::string column = ColumnRef(date_column);
  // The start is included and the end is not: from 2024-01-01 to 2025-01-01 takes in a timestamp
  // late on 31 December, which a "<=" on the last day would miss. An empty bound leaves that side
  // open.
  if (!period.start.empty()) conditions.push_back(StrCat(column, " >= ", DateLit(period.start)));
  if (!period.end.empty()) conditions.push_back(StrCat(column, " < ", DateLit(period.end)));
  return conditions;
}

std::string SqlDialect::MonthOfYear(std::string_view column_ref) const {
  // SQL Server has no EXTRACT and uses MONTH instead. The argument is a finished reference.
  if (engine_ == SqlEngine::kMsSql) return StrCat("MONTH(", column_ref, ")");
  return StrCat("EXTRACT(MONTH FROM ", column_ref, ")");
}

std::string SqlDialect::KeyExpr(const Grouping& grouping, int fy_start) const {
  const std::string c = ColumnRef(grouping.column);
  const std::string& grain = grouping.grain;
  if (grain.empty()) return c;
  const bool mssql = engine_ == SqlEngine::kMsSql;
  const std::string year = mssql ? StrCat("YEAR(", c, ")") : StrCat("EXTRACT(YEAR FROM ", c, ")");
  const std::string month = MonthOfYear(c);
  const std::string fy =
      fy_start == 1
          ? year
          : absl::StrFormat("(%s - CASE WHEN %s < %d THEN 1 ELSE 0 END)", year, month, fy_start);
  if (grain == "year") return year;
  if (grain == "fy") return fy;
  // One number that sorts in time order: March 2024 is 202403.
  if (grain == "month") return StrCat(year, " * 100 + ", month);
  if (grain == "quarter") {
    // Moves the first month of the financial year to a multiple of 12, and adding 12 keeps the sum
    // above nought. With fy_start 4, April is 4 + 8 = 12, remainder 0, quarter 1; March is 11, and
    // 11 / 3 cut to 3 gives quarter 4.
    const std::string shifted = absl::StrFormat("%s + %d", month, 12 - fy_start);
    std::string quarter;
    switch (engine_) {
      case SqlEngine::kMsSql:
        // SQL Server divides whole numbers to a whole number, so no FLOOR is needed.
        quarter = absl::StrFormat("((%s) %% 12) / 3 + 1", shifted);
        break;
      case SqlEngine::kDuckDB:
        // In DuckDB "/" gives a fraction even between integers, so it is floored, then cast to
        // keep the key a whole number.
        quarter = absl::StrFormat("CAST(FLOOR(((%s) %% 12) / 3) AS INTEGER) + 1", shifted);
        break;
      default:
        quarter = absl::StrFormat("FLOOR(MOD(%s, 12) / 3) + 1", shifted);
    }
    // The quarter follows the financial year: with fy_start 4, March 2024 is 2023 * 10 + 4 =
    // 20234.
    return StrCat(fy, " * 10 + ", quarter);
  }
  if (grain == "week") {
    // Each engine gives the Monday the week starts on, as a date, so weeks that span New Year stay
    // whole.
    switch (engine_) {
      case SqlEngine::kDuckDB:
      case SqlEngine::kPostgres:
        return StrCat("CAST(DATE_TRUNC('week', ", c, ") AS DATE)");
      case SqlEngine::kOracle:
        return StrCat("TRUNC(", c, ", 'IW')");
      case SqlEngine::kMsSql:
        // Counts days from a known Monday, 1 January 1900: the remainder by 7 is how far the date
        // is past its own Monday. A Wednesday leaves 2, and two days are taken off. This does not
        // hang on the session's DATEFIRST setting, as DATEPART(weekday) would.
        return StrCat("DATEADD(day, -(DATEDIFF(day, CAST('19000101' AS DATE), ", c, ") % 7), CAST(",
                      c, " AS DATE))");
      case SqlEngine::kMySQL:
        // WEEKDAY is 0 for Monday, so it is the number of days to step back; DATE then drops the
        // time of day.
        return StrCat("DATE(DATE_SUB(", c, ", INTERVAL WEEKDAY(", c, ") DAY))");
    }
  }
  if (grain == "month_of_year") {
    // 1 for January to 12 for December; PostgreSQL's EXTRACT gives a numeric.
    if (engine_ == SqlEngine::kPostgres) return StrCat("CAST(", month, " AS INTEGER)");
    return month;
  }
  if (grain == "weekday") {
    // 1 for Monday to 7 for Sunday on every engine.
    switch (engine_) {
      case SqlEngine::kDuckDB:
        return StrCat("ISODOW(", c, ")");
      case SqlEngine::kPostgres:
        return StrCat("CAST(EXTRACT(ISODOW FROM ", c, ") AS INTEGER)");
      case SqlEngine::kMySQL:
        return StrCat("WEEKDAY(", c, ") + 1");
      case SqlEngine::kMsSql:
        // 1 January 1900 was a Monday.
        return StrCat("DATEDIFF(day, CAST('19000101' AS DATE), ", c, ") % 7 + 1");
      case SqlEngine::kOracle:
        // The whole days since that week's Monday, plus one: a Thursday is 3 days on and gives 4.
        // TRUNC on the date itself keeps the time of day from adding a fraction.
        return StrCat("TRUNC(", c, ") - TRUNC(", c, ", 'IW') + 1");
    }
  }
  if (grain == "day") {
    if (engine_ == SqlEngine::kMySQL) return StrCat("DATE(", c, ")");
    if (engine_ == SqlEngine::kOracle) return StrCat("TRUNC(", c, ")");
    return StrCat("CAST(", c, " AS DATE)");
  }
  // A grain not listed above raises no error: the key is then the column as it stands.
  return c;
}

std::string_view SqlDialect::Descending() const {
  // PostgreSQL and Oracle put NULL first in descending order unless told otherwise. MySQL and SQL
  // Server count it as the lowest value, so it already comes last, and they do not accept NULLS
  // LAST. The leading space lets the text be appended straight to an expression.
  return engine_ == SqlEngine::kMySQL || engine_ == SqlEngine::kMsSql ? " DESC"
                                                                      : " DESC NULLS LAST";
}

}  // namespace ks::answer
