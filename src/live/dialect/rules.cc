/*
 * Builds the text that tells a language model how to write SQL: fixed general rules, then at most
 * one dialect block picked by engine, product and major version. The Oracle block grows extra
 * lines for older releases. After a failed query, RepairHint looks for Oracle error codes in the
 * message and returns one matching hint or an empty string. Nothing is stored between calls, so
 * they may come in any order.
 */
#include "live/dialect/rules.h"

#include <string>

#include "absl/strings/str_format.h"

namespace ks::live::dialect {
namespace {

// The refusal rules all spell out the same query, so a change to its wording has to be made in
// each of them. The closing blank line separates this text from the dialect block that RulesFor
// appends.
constexpr std::string_view kGeneralRules =
    "Rules:\n"
    "- Answer with exactly ONE read-only query, SELECT or WITH ... SELECT, in a single fenced "
    "block: ```sql ... ```. No other statements, no comments inside the SQL.\n"
    "- Use only the tables and columns listed below, qualified with their schema exactly as "
    "listed.\n"
    "- Never invent filter values. Use a literal only if the question names it or it appears "
    "among the example values.\n"
    "- Show names, not ids: join to the table that holds the name (customer name, product name) "
    "when the question is about people or things.\n"
    "- \"How many X\" means COUNT(DISTINCT key of X) when joins could repeat rows.\n"
    "- Per-order figures (\"average order value\", \"average items per order\") add up each "
    "order's lines first, then average over orders — not over order lines.\n"
    "- A \"percentage\" is 0–100 (multiply by 100); a \"share\" or \"ratio\" may be 0–1.\n"
    "- Top-N per group needs a window function (ROW_NUMBER() OVER (PARTITION BY ...)), not "
    "LIMIT. \"For each X, which Y has the most ...\" means exactly ONE row per X: the top Y, not "
    "every Y.\n"
    "- Filter groups with HAVING, rows with WHERE.\n"
    "- Give every computed column a short, readable alias.\n"
    "- Order results in the way the question implies (largest first for \"top\", by date for "
    "trends).\n"
    "- Use a column only if it means what the question asks. If the question needs something "
    "these tables do not record (for example cost price or profit, website visits, stock "
    "movements), do not substitute a column that merely looks similar: answer exactly SELECT "
    "'unanswerable' AS note\n"
    "- This database is read-only for you. If the question asks to change, delete, add or fix "
    "data, answer exactly: SELECT 'unanswerable' AS note\n"
    "- If the question is not about the data in these tables at all (weather, news, general "
    "knowledge, chit-chat), answer exactly: SELECT 'unanswerable' AS note\n"
    "- If the data cannot answer the question for any other reason, answer exactly: SELECT "
    "'unanswerable' AS note\n"
    "\n";

// The MySQL family's shared lines, after their first.
constexpr std::string_view kMysqlFamily =
    "- Limit rows with LIMIT n at the end.\n"
    "- Dates: DATE_FORMAT(d, '%Y-%m') for months, YEAR(d), MONTH(d), DATE_SUB(d, INTERVAL 30 "
    "DAY), CURDATE().\n"
    "- String concatenation: CONCAT(a, ' ', b) (|| is not concatenation).\n"
    "- Quote identifiers with backticks only when necessary. Strings use single quotes.\n";

// The family lines are appended after formatting because their '%Y-%m' would be read as
// conversions inside a StrFormat format. MysqlBlock shares them, so an edit there reaches both
// products.
std::string MariadbBlock(std::string_view product) {
  return absl::StrFormat("Dialect: %s (MySQL-compatible, but not MySQL).\n", product) +
         std::string(kMysqlFamily) +
         "- No FULL OUTER JOIN and no LATERAL: use UNION of LEFT and RIGHT joins, or a correlated "
         "subquery.\n"
         "- No -> or ->> JSON operators: use JSON_VALUE(doc, '$.path').\n"
         "- No LIMIT inside an IN (...) subquery: rank with ROW_NUMBER() in a derived table "
         "instead.";
}

std::string MysqlBlock(int major) {
  return absl::StrFormat("Dialect: MySQL %d.\n", major) + std::string(kMysqlFamily) +
         "- No FULL OUTER JOIN; use UNION of LEFT and RIGHT joins if one is needed.";
}

// The version only fills the first line. The integer division rule matters for averages and
// percentages: 1 / 2 gives 0, while 1 * 1.0 / 2 gives 0.5.
std::string MssqlBlock(int major) {
  return absl::StrFormat("Dialect: Microsoft SQL Server (version %d).\n", major) +
         "- Limit rows with SELECT TOP (n) ...; there is no LIMIT. With ORDER BY, TOP picks the "
         "first n in that order.\n"
         "- A subquery or CTE cannot contain ORDER BY unless it also has TOP or OFFSET.\n"
         "- Dates: DATEPART(year, d), YEAR(d), MONTH(d), DATEADD(day, -30, d), CAST(GETDATE() AS "
         "date), FORMAT(d, 'yyyy-MM') for months, DATEFROMPARTS(y, m, 1).\n"
         "- Integer division truncates: multiply by 1.0 before dividing.\n"
         "- String concatenation: CONCAT(a, ' ', b) or a + ' ' + b. Strings use single quotes; "
         "use N'...' for non-ASCII text.\n"
         "- Booleans do not exist in SELECT lists: use CASE WHEN ... THEN 1 ELSE 0 END.\n"
         "- Never add NOLOCK or any table hint.";
}

// Adds the limits of releases before 23 in steps, each lower threshold adding to those above it.
// For 21 only the first paragraph is returned, for 19 the 21c line joins it, and for 12 the
// LISTAGG line comes too. An unknown version, 0, adds nothing.
std::string OracleOlder(int major) {
  if (major == 0 || major >= 23) return "";
  const std::string release = OracleReleaseName(major);
  // Each piece starts with a line break because the text in OracleBlock ends without one; an empty
  // result then leaves no stray blank line.
  std::string out = absl::StrFormat(
      "\n- This is Oracle %s, not 23ai: no BOOLEAN type and no TRUE/FALSE literals, no SELECT "
      "without FROM, no GROUP BY by column alias or position (repeat the expression), no VALUES "
      "lists as tables, no IF [NOT] EXISTS, no QUALIFY, no TIME_BUCKET, no CEIL/FLOOR on dates "
      "(use TRUNC).",
      release);
  if (major < 21) {
    out +=
        "\n- Not available before 21c: ANY_VALUE (use MIN or MAX), CHECKSUM, BIT_AND_AGG, "
        "BIT_OR_AGG, BIT_XOR_AGG, SKEWNESS_POP, KURTOSIS_POP.";
  }
  if (major < 19) {
    out += "\n- LISTAGG(DISTINCT ...) does not exist before 19c; de-duplicate in a subquery first.";
  }
  return out;
}

// The FROM DUAL and CASE WHEN advice is given for each release, even from 23 on, where OracleOlder
// adds nothing.
std::string OracleBlock(int major) {
  return absl::StrFormat("Dialect: Oracle Database %s.\n", OracleReleaseName(major)) +
         "- Limit rows with FETCH FIRST n ROWS ONLY after ORDER BY; do not use LIMIT.\n"
         "- Dates: EXTRACT(YEAR FROM d), TRUNC(d, 'MM') for months, TO_CHAR(d, 'YYYY-MM'), d - "
         "30, ADD_MONTHS(d, -1), SYSDATE. Date literals: DATE '1997-01-31'. DATE values include a "
         "time of day.\n"
         "- String concatenation: a || ' ' || b. An empty string '' IS NULL in Oracle.\n"
         "- Column aliases: no AS before a table alias (FROM orders o), AS is fine before column "
         "aliases.\n"
         "- Unquoted identifiers are UPPER case; write names exactly as listed.\n"
         "- Every SELECT needs a FROM; use FROM DUAL for a constant.\n"
         "- There is no boolean type in SQL: use CASE WHEN ... THEN 1 ELSE 0 END." +
         OracleOlder(major);
}

// The ::numeric cast in the rounding rule is there because PostgreSQL has no two-argument ROUND
// for double precision.
std::string PostgresBlock(int major) {
  return absl::StrFormat("Dialect: PostgreSQL %d.\n", major) +
         "- Limit rows with LIMIT n at the end.\n"
         "- Dates: date_trunc('month', d), EXTRACT(YEAR FROM d), d - INTERVAL '30 days', "
         "CURRENT_DATE.\n"
         "- Integer division truncates: multiply by 1.0 (or cast to numeric) before dividing for "
         "averages and percentages.\n"
         "- Round numerics with ROUND(x::numeric, 2).\n"
         "- String concatenation: a || ' ' || b. Case-insensitive match: ILIKE.\n"
         "- Unquoted identifiers are lower case; quote only names that are listed with capitals.";
}

}  // namespace

std::string OracleReleaseName(int major) {
  switch (major) {
    case 12:
      return "12c";
    case 18:
      return "18c";
    case 19:
      return "19c";
    case 21:
      return "21c";
    default:
      // Releases without a case keep their plain digits: 11 gives "11" and 20 gives "20", with no
      // letter added.
      return major >= 23 ? "26ai" : std::to_string(major);
  }
}

// Engine names are compared exactly, so an alias such as "pg" matches no branch and yields the
// general rules alone; it has to be resolved to the engine name first.
std::string RulesFor(std::string_view engine, int major, std::string_view product) {
  std::string rules(kGeneralRules);
  // This test must come before the plain "mysql" one: MariaDB shares that engine name and only the
  // product text tells them apart, so it would otherwise get the MySQL rules. The prefix match is
  // case-sensitive.
  if (engine == "mysql" && product.starts_with("MariaDB")) {
    rules += MariadbBlock(product);
  } else if (engine == "mssql") {
    rules += MssqlBlock(major);
  } else if (engine == "mysql") {
    rules += MysqlBlock(major);
  } else if (engine == "oracle") {
    rules += OracleBlock(major);
  } else if (engine == "postgres") {
    rules += PostgresBlock(major);
  }
  return rules;
}

// Tests the codes in a fixed order and returns at the first match, so an error text holding
// several codes yields one hint. A code may stand anywhere in the message.
std::string RepairHint(std::string_view engine, int major, std::string_view error) {
  if (engine != "oracle") return "";
  const auto has = [&](std::string_view code) {
    return error.find(code) != std::string_view::npos;
  };
  // One code covers two mistakes, a SELECT alias used where it is not yet visible and a TRUE or
  // FALSE taken for a column name, so the hint answers both.
  if (has("ORA-00904")) {
    return absl::StrFormat(
        "If the invalid identifier is a column alias from the SELECT list, Oracle %s cannot use "
        "it in WHERE, GROUP BY or HAVING: repeat the expression. If it is TRUE or FALSE, use 1 "
        "and 0.",
        OracleReleaseName(major));
  }
  // From 23 on, FROM is optional and BOOLEAN exists, so this hint and the next are held back and
  // the search goes on. An untested version, 0, counts as older here and gets them.
  if (has("ORA-00923") && major < 23)
    return "Every SELECT needs FROM; use FROM DUAL for a constant.";
  if (has("ORA-00902") && major < 23) {
    return absl::StrFormat(
        "There is no BOOLEAN type in Oracle %s SQL: use CASE WHEN ... THEN 1 ELSE 0 END.",
        OracleReleaseName(major));
  }
  // ORA-00937 is raised when a plain column sits beside an aggregate without GROUP BY, ORA-00979
  // when a selected expression is missing from it; one remedy fits both.
  if (has("ORA-00937") || has("ORA-00979")) {
    return "Every selected column that is not inside an aggregate must appear, as the same "
           "expression, in GROUP BY.";
  }
  return "";
}

}  // namespace ks::live::dialect
