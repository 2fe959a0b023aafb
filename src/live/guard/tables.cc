/*
 * Answers yes-or-no questions about single SQL words from fixed lists: whether a keyword or
 * function is denied, which functions may stand as tables, and which words end a clause. Two
 * further functions hand out lists of prefixes and markers for the caller to match. The word tests
 * expect upper case, since their entries are written that way, and they know nothing of where the
 * word stood, so position and depth are the caller's concern. Where engines differ the engine is a
 * parameter; the other lists give the same answer for every engine. Nothing here changes after its
 * first use.
 */
#include "live/guard/internal/tables.h"

#include <array>

#include "live/guard/internal/name_set.h"

namespace ks::live::guard::internal {
namespace {

// DBLINK has no trailing underscore, so as a prefix it fits both DBLINK and DBLINK_EXEC, whereas
// PG_ leaves a name such as PGP_SYM_ENCRYPT alone.
constexpr std::string_view kPostgresPrefixes[] = {"PG_", "LO_", "DBLINK"};
constexpr std::string_view kMssqlPrefixes[] = {"XP_", "SP_"};
constexpr std::string_view kOraclePrefixes[] = {"DBMS_", "UTL_",  "OWA_",     "HTP",  "HTF",
                                                "CTX_",  "APEX_", "SDO_UTIL", "JAVA_"};
// These are in lower case, unlike the other lists, so a case-sensitive search for them needs text
// that was lowered first.
constexpr std::string_view kByNameMarkers[] = {"oradb:", "ora:view", "fn:collection", "/oradb/",
                                               "xsl:"};

}  // namespace

bool IsDeniedKeyword(std::string_view upper) {
  // A static local is built on the first call, once even when threads race for it, and is then
  // shared by later calls; the other sets in these functions work the same way.
  static const NameSet kSet = {
      "INSERT",    "UPDATE",         "DELETE",     "MERGE",     "UPSERT",  "REPLACE", "TRUNCATE",
      "CREATE",    "ALTER",          "DROP",       "RENAME",    "GRANT",   "REVOKE",  "EXEC",
      "EXECUTE",   "COMMIT",         "ROLLBACK",   "SAVEPOINT", "LOCK",    "UNLOCK",  "INTO",
      "COPY",      "PREPARE",        "DEALLOCATE", "HANDLER",   "WAITFOR", "DBCC",    "OPENROWSET",
      "OPENQUERY", "OPENDATASOURCE", "SHUTDOWN",   "PRAGMA"};
  return kSet.contains(upper);
}

// These three words are on the denied keyword list too, yet they also name ordinary functions, as
// in REPLACE(s, 'a', 'b'). Telling the two uses apart takes the surrounding tokens, which this
// test does not see.
bool IsKeywordFunction(std::string_view upper) {
  return upper == "REPLACE" || upper == "TRUNCATE" || upper == "INSERT";
}

bool IsLockingHint(std::string_view upper) {
  static const NameSet kSet = {"UPDLOCK",         "HOLDLOCK",     "XLOCK",         "TABLOCK",
                               "TABLOCKX",        "PAGLOCK",      "ROWLOCK",       "NOLOCK",
                               "READUNCOMMITTED", "SERIALIZABLE", "REPEATABLEREAD"};
  return kSet.contains(upper);
}

// A name may be denied on one engine and not on another: NEXTVAL is listed for PostgreSQL and
// MySQL but not for Oracle. Functions covered by a prefix need no entry, so PG_SLEEP is absent
// here and fits PG_ in SystemRoutinePrefixes instead. MySQL has no prefixes, so its functions have
// to be listed by name.
bool IsDeniedFunction(Engine engine, std::string_view upper) {
  static const NameSet kPostgres = {"SET_CONFIG",
                                    "NEXTVAL",
                                    "SETVAL",
                                    "TXID_CURRENT",
                                    "QUERY_TO_XML",
                                    "QUERY_TO_XML_AND_XMLSCHEMA",
                                    "QUERY_TO_XMLSCHEMA",
                                    "TABLE_TO_XML",
                                    "TABLE_TO_XML_AND_XMLSCHEMA",
                                    "CURSOR_TO_XML",
                                    "SCHEMA_TO_XML",
                                    "DATABASE_TO_XML",
                                    "DATABASE_TO_XML_AND_XMLSCHEMA",
                                    "SCHEMA_TO_XML_AND_XMLSCHEMA",
                                    "CURRVAL",
                                    "LASTVAL",
                                    "TS_STAT",
                                    "TS_REWRITE"};
  // MariaDB is mapped to this engine as well, which is why sequence functions such as NEXTVAL and
  // LASTVAL stand beside MySQL's own.
  static const NameSet kMysql = {"SLEEP",
                                 "BENCHMARK",
                                 "LOAD_FILE",
                                 "GET_LOCK",
                                 "RELEASE_LOCK",
                                 "RELEASE_ALL_LOCKS",
                                 "IS_FREE_LOCK",
                                 "IS_USED_LOCK",
                                 "MASTER_POS_WAIT",
                                 "SOURCE_POS_WAIT",
                                 "WAIT_FOR_EXECUTED_GTID_SET",
                                 "WAIT_UNTIL_SQL_THREAD_AFTER_GTIDS",
                                 "NEXTVAL",
                                 "SETVAL",
                                 "LASTVAL",
                                 "MASTER_GTID_WAIT",
                                 "WSREP_SYNC_WAIT_UPTO_GTID",
                                 "SYS_EXEC",
                                 "SYS_EVAL",
                                 "SYS_GET",
                                 "SYS_SET"};
  static const NameSet kOracle = {"DBURITYPE",  "XDBURITYPE",   "HTTPURITYPE",
                                  "URIFACTORY", "XMLQUERY",     "XMLTABLE",
                                  "XMLEXISTS",  "EXTRACTVALUE", "EXISTSNODE"};
  switch (engine) {
    case Engine::kPostgres:
      return kPostgres.contains(upper);
    case Engine::kMysql:
      return kMysql.contains(upper);
    case Engine::kMssql:
      return upper == "OPENXML";
    case Engine::kOracle:
      return kOracle.contains(upper);
    case Engine::kOther:
      return false;
  }
  return false;
}

// The spans point at constants that last as long as the program, so callers may keep them.
std::span<const std::string_view> SystemRoutinePrefixes(Engine engine) {
  switch (engine) {
    case Engine::kPostgres:
      return kPostgresPrefixes;
    case Engine::kMssql:
      return kMssqlPrefixes;
    case Engine::kOracle:
      return kOraclePrefixes;
    default:
      // MySQL and kOther get an empty span, so a loop over the result simply does nothing for
      // them.
      return {};
  }
}

// Casting text to one of these PostgreSQL types looks the name up in the catalog, as
// 'orders'::regclass does, so a string can name an object without any table reference.
bool IsRegType(std::string_view upper) {
  static const NameSet kSet = {"REGCLASS",     "REGPROC", "REGPROCEDURE", "REGOPER",
                               "REGOPERATOR",  "REGTYPE", "REGCONFIG",    "REGDICTIONARY",
                               "REGNAMESPACE", "REGROLE", "REGCOLLATION"};
  return kSet.contains(upper);
}

// Has no entry in common with Oracle's denied functions: XMLELEMENT is here, while XMLQUERY and
// XMLTABLE are there.
bool IsXmlBuilder(std::string_view upper) {
  static const NameSet kSet = {"XMLAGG",        "XMLELEMENT",   "XMLFOREST",
                               "XMLATTRIBUTES", "XMLSERIALIZE", "XMLCONCAT",
                               "XMLCDATA",      "XMLCOMMENT",   "XMLCOLATTVAL"};
  return kSet.contains(upper);
}

// EXTRACT is also the name of a plain function, as in EXTRACT(YEAR FROM d), so the word alone does
// not show that a method is being called.
bool IsXmlMethod(std::string_view upper) {
  return upper == "GETCLOBVAL" || upper == "GETSTRINGVAL" || upper == "GETNUMBERVAL" ||
         upper == "EXTRACT";
}

std::span<const std::string_view> ByNameMarkers() { return kByNameMarkers; }

bool IsGroupByEnd(std::string_view upper) {
  static const NameSet kSet = {"HAVING",    "ORDER", "FETCH",  "OFFSET", "UNION",
                               "INTERSECT", "MINUS", "EXCEPT", "WINDOW", "FOR"};
  return kSet.contains(upper);
}

// This is a list of what is allowed, the reverse of IsDeniedFunction: ObjectWalk refuses a call in
// a table's place unless its name is found here, so leaving a function out blocks it. On SQL
// Server OPENJSON is accepted here while OPENXML is denied there.
bool IsTableFunction(Engine engine, std::string_view upper) {
  static const NameSet kPostgres = {"UNNEST",
                                    "GENERATE_SERIES",
                                    "JSON_ARRAY_ELEMENTS",
                                    "JSONB_ARRAY_ELEMENTS",
                                    "JSON_EACH",
                                    "JSONB_EACH",
                                    "JSONB_TO_RECORDSET",
                                    "JSON_TO_RECORDSET",
                                    "REGEXP_SPLIT_TO_TABLE",
                                    "STRING_TO_TABLE"};
  static const NameSet kMssql = {"STRING_SPLIT", "OPENJSON", "GENERATE_SERIES"};
  switch (engine) {
    case Engine::kPostgres:
      return kPostgres.contains(upper);
    case Engine::kMysql:
    case Engine::kOracle:
      return upper == "JSON_TABLE";
    case Engine::kMssql:
      return kMssql.contains(upper);
    case Engine::kOther:
      return false;
  }
  return false;
}

// One list serves all engines, so MASTER counts as a system schema on PostgreSQL too. The object
// check asks only after the exposed tables had no match, so an exposed table in a schema named
// "model" is still accepted.
bool IsSystemSchema(std::string_view upper) {
  static const NameSet kSet = {"PG_CATALOG",
                               "INFORMATION_SCHEMA",
                               "PG_TOAST",
                               "MYSQL",
                               "PERFORMANCE_SCHEMA",
                               "SYS",
                               "SYSTEM",
                               "MASTER",
                               "MSDB",
                               "TEMPDB",
                               "MODEL",
                               "AUDSYS",
                               "XDB",
                               "CTXSYS",
                               "MDSYS"};
  return kSet.contains(upper);
}

// A clause word absent from this list leaves the table list open, and ObjectWalk would then read
// the commas after it as table separators. JOIN, ON and USING are left out on purpose of the
// grammar: in "FROM a JOIN b ON a.x = b.x, c" the list goes on and c is a table.
bool IsFromClauseEnd(std::string_view upper) {
  static const NameSet kSet = {"WHERE",  "GROUP",  "HAVING",  "ORDER",     "LIMIT",
                               "OFFSET", "FETCH",  "UNION",   "INTERSECT", "EXCEPT",
                               "MINUS",  "WINDOW", "QUALIFY", "CONNECT",   "START",
                               "MODEL",  "FOR",    "SELECT",  "RETURNING"};
  return kSet.contains(upper);
}

// Separates words such as IN in "IN (1, 2)" from the name of a called function. The common words
// are tried first, then those of the engine, so TOP in "TOP (10)" counts as a keyword on SQL
// Server alone.
bool IsKeywordBeforeParenthesis(Engine engine, std::string_view upper) {
  static const NameSet kCommon = {
      "IN",    "EXISTS",    "ANY",    "ALL",      "SOME",   "AS",   "VALUES", "AND",
      "OR",    "NOT",       "ON",     "USING",    "FROM",   "JOIN", "WHERE",  "SELECT",
      "BY",    "THEN",      "ELSE",   "WHEN",     "CASE",   "IS",   "LIKE",   "BETWEEN",
      "UNION", "INTERSECT", "EXCEPT", "DISTINCT", "HAVING", "ROW",  "WITH",   "GROUP"};
  if (kCommon.contains(upper)) return true;
  switch (engine) {
    case Engine::kPostgres:
      return upper == "ILIKE" || upper == "ARRAY" || upper == "LATERAL" || upper == "LIMIT" ||
             upper == "INTERVAL";
    case Engine::kMysql:
      return upper == "LATERAL" || upper == "LIMIT" || upper == "INTERVAL";
    case Engine::kMssql:
      return upper == "TOP" || upper == "PIVOT" || upper == "UNPIVOT";
    case Engine::kOracle:
      return upper == "MINUS" || upper == "LATERAL" || upper == "PIVOT" || upper == "UNPIVOT" ||
             upper == "INTERVAL";
    case Engine::kOther:
      return false;
  }
  return false;
}

}  // namespace ks::live::guard::internal
