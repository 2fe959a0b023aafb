// Check: what passes, what is refused, under which rule and naming which part of the query.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "live/guard/guard.h"

namespace ks::live::guard {
namespace {

// One exposed list serves all engines, and only the schemas differ. An engine not named here, such
// as "mariadb", gets no schema, which does not matter to its one case because that is refused as
// unreadable.
Policy PolicyOf(std::string engine) {
  Policy policy;
  policy.engine = engine;
  policy.database = "shop";
  // The spellings differ on purpose. PostgreSQL folds unquoted names to lower case and Oracle to
  // upper case, so ORDERS has to find public.orders on one and SHOP.ORDERS on the other. The
  // mixed-case "Orders" makes the MySQL cases depend on a match that ignores case.
  policy.exposed = {{"public", "orders"}, {"public", "t"}, {"dbo", "orders"},  {"dbo", "t"},
                    {"SHOP", "ORDERS"},   {"SHOP", "T"},   {"shop", "Orders"}, {"shop", "t"}};
  if (engine == "postgres") policy.schemas = {"public"};
  if (engine == "mssql") policy.schemas = {"dbo"};
  if (engine == "oracle") policy.schemas = {"SHOP"};
  if (engine == "mysql") policy.schemas = {"shop"};
  // The mixed-case name has to match calls written REFRESH_TOTALS and refresh_totals, and the
  // other one covers letters outside ASCII and a quoted call.
  policy.routines = {"Refresh_Totals", "größe_fn"};
  return policy;
}

// Owns its strings, because the refusal they are copied from is gone once Run returns.
struct Want {
  std::string rule;  // empty: accepted
  std::string token;
};

// Reduces a check to the two strings that the tables below compare. An accepted query gives two
// empty strings, the same as a row that expects no refusal.
Want Run(std::string_view engine, std::string_view sql) {
  const CheckResult result = Check(sql, PolicyOf(std::string(engine)));
  if (const auto* refusal = std::get_if<Refusal>(&result)) {
    return {std::string(RuleName(refusal->rule)), refusal->token};
  }
  return {};
}

// The views point at string literals, so the rows can be copied and passed around freely.
struct Case {
  std::string_view engine;
  std::string_view sql;
  std::string_view rule;  // empty: accepted
  std::string_view token;
};

// Takes a pointer range so that tables of any length share one function. EXPECT is used rather
// than ASSERT, so a failing row does not hide the rows after it, and each message carries the
// engine and the query.
void RunCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    const Want got = Run(c->engine, c->sql);
    EXPECT_EQ(got.rule, c->rule) << c->engine << ": " << c->sql;
    // A row that expects acceptance has no token to compare; if such a query is refused, the rule
    // comparison above already fails.
    if (!c->rule.empty()) {
      EXPECT_EQ(got.token, c->token) << c->engine << ": " << c->sql;
    }
  }
}

// Covers what counts as exactly one reading statement. Trailing semicolons are fine, so "SELECT
// 1;;" passes, but "SELECT 1; SELECT 2" is refused at the ";". The opening word is judged before
// the number of statements: "DELETE FROM t; SELECT 1" is reported as DELETE, not as two
// statements.
TEST(Check, StatementShape) {
  const Case cases[] = {
      {"postgres", "SELECT 1;;", "", ""},
      {"postgres", ";", "empty", ""},
      {"postgres", "-- nothing\n/* at all */", "empty", ""},
      {"postgres", "SELECT 1; SELECT 2", "multiple_statements", ";"},
      {"postgres", "DELETE FROM t; SELECT 1", "not_a_query", "DELETE"},
      {"postgres", "(SELECT 1)", "", ""},
      {"postgres", "WITH x AS (SELECT 1) SELECT * FROM x", "", ""},
      {"postgres", "VALUES (1)", "not_a_query", "VALUES"},
      {"postgres", "EXPLAIN SELECT 1", "not_a_query", "EXPLAIN"},
      {"mysql", "SHOW TABLES", "not_a_query", "SHOW"},
      {"postgres", "(VALUES (1))", "not_a_query", "("},
      {"oracle", "WITH FUNCTION f RETURN 1 SELECT f FROM dual", "not_a_query", "WITH FUNCTION"},
      {"postgres", "SELECT 'unterminated", "unreadable", ""},
      {"mysql", "SELECT 1 /*! ; DROP TABLE t */", "unreadable", ""},
      // MariaDB is lexed as MySQL under either name, executable comments included.
      {"mariadb", "SELECT 1 /*M! ; DROP TABLE t */", "unreadable", ""},
  };
  RunCases(std::begin(cases), std::end(cases));
}

// The same word can pass or fail by its place and quoting. replace(...) is an ordinary function,
// and "update" or [update] in quotes is a column name, while a bare INTO or FOR UPDATE is refused.
// Tokens keep the query's spelling, quotes included, so REFRESH_TOTALS comes back in upper case.
TEST(Check, WordRules) {
  // A locking token is FOR plus the next word, which is why FOR NO KEY UPDATE gives "FOR NO". LOCK
  // IN SHARE MODE is caught at LOCK as a denied keyword; without that word, IN SHARE MODE is
  // caught at SHARE as a locking read. Some names are refused by pattern, as my_to_xml_thing
  // shows. Quoted text is searched as well: 'FN:Collection(x)' is refused and reported in lower
  // case.
  const Case cases[] = {
      {"postgres", "SELECT replace(a, 'x', 'y') FROM t", "", ""},
      {"postgres", "SELECT a INTO b FROM t", "denied_keyword", "INTO"},
      {"postgres", "SELECT * FROM t FOR UPDATE", "locking_read", "FOR UPDATE"},
      {"postgres", "SELECT * FROM t FOR NO KEY UPDATE", "locking_read", "FOR NO"},
      {"postgres", "SELECT * FROM t FOR SHARE", "locking_read", "FOR SHARE"},
      {"mysql", "SELECT * FROM t LOCK IN SHARE MODE", "denied_keyword", "LOCK"},
      {"mysql", "SELECT * FROM t IN SHARE MODE", "locking_read", "SHARE"},
      {"mssql", "SELECT * FROM t WITH (NOLOCK)", "locking_read", "NOLOCK"},
      {"postgres", "SELECT \"update\" FROM t", "", ""},
      {"mssql", "SELECT [update] FROM t", "", ""},
      {"oracle", "SELECT \"UPDATE\" FROM t", "", ""},
      {"postgres", "SELECT pg_sleep(1)", "denied_function", "pg_sleep"},
      {"postgres", "SELECT 'x'::regclass", "denied_function", "regclass"},
      {"postgres", "SELECT to_regclass('t')", "denied_function", "to_regclass"},
      {"postgres", "SELECT has_table_privilege('t', 'select')", "denied_function",
       "has_table_privilege"},
      {"postgres", "SELECT has_privilege(1)", "denied_function", "has_privilege"},
      {"postgres", "SELECT current_setting('x')", "denied_function", "current_setting"},
      {"postgres", "SELECT query_to_xml('select 1', true, true, '')", "denied_function",
       "query_to_xml"},
      {"postgres", "SELECT my_to_xml_thing(1)", "denied_function", "my_to_xml_thing"},
      {"postgres", "SELECT $1", "parameter", "$1"},
      {"mssql", "SELECT @@version", "parameter", "@@version"},
      {"mssql", "SELECT dbo.f(1)", "denied_function", "dbo.f"},
      {"mssql", "SELECT xp_cmdshell('dir')", "denied_function", "xp_cmdshell"},
      {"postgres", "SELECT REFRESH_TOTALS(1)", "denied_function", "REFRESH_TOTALS"},
      {"postgres", "SELECT \"größe_fn\"(1)", "denied_function", "\"größe_fn\""},
      {"oracle", "SELECT * FROM t@remote", "remote_object", "@"},
      {"oracle", "SELECT a FROM t GROUP BY 1", "dialect", "1"},
      {"oracle", "SELECT a FROM t GROUP BY a, 2", "dialect", "2"},
      {"oracle", "SELECT a FROM t GROUP BY ROUND(a, 2), 3", "dialect", "3"},
      {"oracle", "SELECT a FROM t GROUP BY a + 1 ORDER BY 1", "", ""},
      {"postgres", "SELECT a FROM t GROUP BY 1", "", ""},
      {"mysql", "SELECT NEXT VALUE FOR s", "denied_function", "NEXT VALUE FOR"},
      {"mysql", "SELECT s.nextval FROM t", "denied_function", "nextval"},
      {"mysql", "SELECT 1 UNION TABLE t", "denied_keyword", "TABLE t"},
      {"postgres", "SELECT 1 UNION TABLE ONLY public.t", "denied_keyword", "TABLE ONLY public.t"},
      {"mysql", "SELECT a FROM t PROCEDURE analyse()", "denied_keyword", "PROCEDURE analyse"},
      {"postgres", "SELECT 'FN:Collection(x)'", "denied_function", "fn:collection"},
      {"mssql", "SELECT 'see /oradb/x' FROM t", "denied_function", "/oradb/"},
      {"oracle", "SELECT CURSOR(SELECT 1 FROM dual) FROM dual", "denied_function", "CURSOR"},
      {"oracle", "SELECT XMLTYPE('<a/>') FROM dual", "denied_function", "XMLTYPE"},
      {"oracle", "SELECT (XMLAGG(XMLELEMENT(e, a))).GETCLOBVAL() FROM t", "", ""},
      {"oracle", "SELECT (XMLAGG(XMLELEMENT(e, a))).transform(x) FROM t", "denied_function",
       "transform"},
      {"oracle", "SELECT dbms_random.value FROM dual", "", ""},
      {"oracle", "SELECT dbms_lock.sleep(5) FROM dual", "denied_function", "dbms_lock.sleep"},
  };
  // Oracle groups by a constant where PostgreSQL groups by a column position, so GROUP BY 1 fails
  // on the first and passes on the second. Only a whole item counts: in ROUND(a, 2), 3 the 2 is an
  // argument and the 3 is reported, while a + 1 passes. ORDER BY 1 is a position on Oracle too and
  // stays allowed.
  RunCases(std::begin(cases), std::end(cases));
}

// Calls are checked against a list of what is allowed, so a name nobody has listed, such as
// udf_anything, is refused without a rule of its own. Quoting the name makes no difference.
// Sequence reads are refused even without brackets, since they advance the sequence and so change
// data.
TEST(Check, OnlyAllowedBuiltinsMayBeCalled) {
  // The accepted rows guard against taking every word before "(" for a call: r(n) and g(n) are
  // column lists, and IN, ANY and OVER are keywords. Position decides: OVER after an aggregate
  // opens a window, but over(1) after WHERE is a call and is refused.
  const Case cases[] = {
      {"postgres", "SELECT dblink('host=x', 'select 1')", "denied_function", "dblink"},
      {"postgres", "SELECT lo_import('/etc/passwd')", "denied_function", "lo_import"},
      {"postgres", "SELECT pg_read_file('/etc/passwd')", "denied_function", "pg_read_file"},
      {"postgres", "SELECT http_get('http://x')", "denied_function", "http_get"},
      {"postgres", "SELECT \"http_get\"('http://x')", "denied_function", "\"http_get\""},
      {"postgres", "SELECT a FROM t WHERE over(1) > 0", "denied_function", "over"},
      {"oracle", "SELECT some_synonym(1) FROM dual", "denied_function", "some_synonym"},
      {"mssql", "SELECT NEXT VALUE FOR dbo.seq", "denied_function", "NEXT VALUE FOR"},
      {"oracle", "SELECT seq.NEXTVAL FROM dual", "denied_function", "NEXTVAL"},
      {"mysql", "SELECT sys_exec('id')", "denied_function", "sys_exec"},
      {"mysql", "SELECT udf_anything(1)", "denied_function", "udf_anything"},
      // Keywords and column lists before "(" are no calls.
      {"postgres",
       "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3), "
       "s(x, y) AS NOT MATERIALIZED (SELECT 1, 2) SELECT count(*) FILTER (WHERE n > 1) "
       "OVER (PARTITION BY n) FROM r, s",
       "", ""},
      {"postgres", "SELECT g.n FROM generate_series(1, 3) AS g(n)", "", ""},
      {"postgres", "SELECT g.n FROM generate_series(1, 3) g(n)", "", ""},
      {"postgres", "SELECT 1 FROM t WHERE http_get(a)", "denied_function", "http_get"},
      {"postgres",
       "SELECT a FROM t WHERE a IN (1, 2) AND EXISTS (SELECT 1) OR NOT (a = ANY(ARRAY[1]))", "",
       ""},
      {"mssql", "SELECT TOP (5) a FROM t CROSS APPLY OPENJSON(t.doc) WITH (id INT '$.id') j", "",
       ""},
      {"oracle",
       "SELECT MAX(a) KEEP (DENSE_RANK FIRST ORDER BY b) FROM t GROUP BY GROUPING SETS ((a), ())",
       "", ""},
      {"mysql", "SELECT CAST(a AS DECIMAL(10, 2)), DATE_SUB(CURDATE(), INTERVAL 30 DAY) FROM t", "",
       ""},
  };
  RunCases(std::begin(cases), std::end(cases));
}

// A table name is folded by the engine's rules, completed with the policy's schema and then looked
// up in the exposed list. On PostgreSQL ORDERS becomes public.orders and passes, while the quoted
// "ORDERS" keeps its case and is not found. On Oracle shop.orders becomes SHOP.ORDERS, but "shop"
// in quotes does not match.
TEST(Check, ObjectRules) {
  // A leading database part has to be the policy's own, shop. MySQL has no schema level below the
  // database, so three parts are refused there even when they start with shop. DUAL passes on
  // Oracle and MySQL without being exposed, yet on PostgreSQL it is a table like any other. The
  // FROM inside EXTRACT(YEAR FROM created) names no table.
  const Case cases[] = {
      {"postgres", "SELECT * FROM orders", "", ""},
      {"postgres", "SELECT * FROM ORDERS", "", ""},
      {"postgres", "SELECT * FROM \"ORDERS\"", "object_not_allowed", "\"ORDERS\""},
      {"postgres", "SELECT * FROM shop.public.orders", "", ""},
      {"postgres", "SELECT * FROM SHOP.public.orders", "", ""},
      {"postgres", "SELECT * FROM other.public.orders", "remote_object", "other.public.orders"},
      {"postgres", "SELECT * FROM pg_catalog.pg_class", "system_catalog", "pg_catalog.pg_class"},
      {"postgres", "SELECT * FROM a.b.c.d", "remote_object", "a.b.c.d"},
      {"postgres", "SELECT * FROM secret", "object_not_allowed", "secret"},
      {"postgres", "SELECT EXTRACT(YEAR FROM created) FROM orders", "", ""},
      {"postgres", "SELECT * FROM generate_series(1, 3)", "", ""},
      {"postgres", "SELECT * FROM my_func(1)", "table_function", "my_func"},
      {"postgres", "SELECT 1 FROM DUAL", "object_not_allowed", "DUAL"},
      {"oracle", "SELECT 1 FROM DUAL", "", ""},
      {"mysql", "SELECT 1 FROM dual", "", ""},
      {"mysql", "SELECT * FROM SHOP.orders", "", ""},
      {"mysql", "SELECT * FROM shop.public.orders", "remote_object", "shop.public.orders"},
      {"oracle", "SELECT * FROM shop.orders", "", ""},
      {"oracle", "SELECT * FROM \"shop\".orders", "object_not_allowed", "\"shop\".orders"},
      {"mssql", "SELECT * FROM shop.dbo.orders", "", ""},
      {"mssql", "SELECT * FROM master.dbo.sysdatabases", "remote_object",
       "master.dbo.sysdatabases"},
      {"mssql", "SELECT * FROM sys.tables", "system_catalog", "sys.tables"},
      {"mssql", "SELECT * FROM ##shared", "object_not_allowed", "##shared"},
      {"mssql", "SELECT * FROM t JOIN #mine ON 1 = 1", "object_not_allowed", "#mine"},
      {"postgres", "SELECT * FROM orders JOIN t ON a = b, secret", "object_not_allowed", "secret"},
      {"postgres", "SELECT * FROM orders WHERE a IN (SELECT b FROM secret)", "object_not_allowed",
       "secret"},
      {"postgres", "SELECT * FROM (SELECT * FROM secret) s", "object_not_allowed", "secret"},
      {"postgres", "SELECT * FROM orders, LATERAL (SELECT * FROM secret) s", "object_not_allowed",
       "secret"},
      {"postgres", "SELECT (SELECT max(a) FROM secret) FROM orders", "object_not_allowed",
       "secret"},
      // The first table of a bracketed join stands right after the "(".
      {"postgres", "SELECT * FROM (secret CROSS JOIN orders)", "object_not_allowed", "secret"},
      {"mssql", "SELECT * FROM ((secret JOIN t ON 1 = 1))", "object_not_allowed", "secret"},
      {"mysql", "SELECT * FROM (secret)", "object_not_allowed", "secret"},
      {"mysql", "SELECT * FROM t, (secret, orders)", "object_not_allowed", "secret"},
      {"postgres", "SELECT * FROM (orders CROSS JOIN t) JOIN (VALUES (1)) v(x) ON true", "", ""},
      {"mysql", "SELECT * FROM t STRAIGHT_JOIN secret", "object_not_allowed", "secret"},
      // A WITH name holds only inside the query that defines it.
      {"postgres",
       "SELECT * FROM secret WHERE 1 IN (WITH secret AS (SELECT 1) SELECT * FROM secret)",
       "object_not_allowed", "secret"},
      {"postgres", "SELECT * FROM (WITH x AS (SELECT 1) SELECT * FROM x) a, x",
       "object_not_allowed", "x"},
      {"postgres",
       "WITH a AS (SELECT 1), b AS (SELECT * FROM a) SELECT * FROM b, (SELECT * FROM a) s", "", ""},
      {"postgres", "WITH RECURSIVE r AS (SELECT 1 UNION ALL SELECT 1 FROM r) SELECT * FROM r", "",
       ""},
  };
  // The rows with secret put an unexposed table in each place a new parser path might miss: after
  // a comma, in a subquery, in a bracketed join, after STRAIGHT_JOIN. The WITH rows fix the scope:
  // a later definition and a nested subquery may use an earlier name, but the query around the
  // WITH may not.
  RunCases(std::begin(cases), std::end(cases));
}

// The reported tables come in reading order with the schema filled in, and a table read twice is
// listed twice. WITH names and table functions are left out, so x and generate_series do not
// appear.
TEST(Check, ReportsTablesReadAndTheQueryToRun) {
  struct ObjCase {
    std::string_view sql;
    std::vector<Object> want;
  } cases[] = {
      {"SELECT * FROM orders o JOIN orders p ON o.id = p.id",
       {{"public", "orders"}, {"public", "orders"}}},
      {"WITH x AS (SELECT * FROM orders) SELECT * FROM x", {{"public", "orders"}}},
      {"SELECT * FROM generate_series(1, 3)", {}},
      {"SELECT * FROM t, orders", {{"public", "t"}, {"public", "orders"}}},
      {"SELECT * FROM (t JOIN orders ON true)", {{"public", "t"}, {"public", "orders"}}},
  };
  for (const ObjCase& c : cases) {
    const CheckResult result = Check(c.sql, PolicyOf("postgres"));
    const auto* checked = std::get_if<Checked>(&result);
    // ASSERT, because the pointer is dereferenced next; a refused query would leave it null.
    ASSERT_NE(checked, nullptr) << c.sql;
    EXPECT_EQ(checked->objects, c.want) << c.sql;
  }
  // The query to run loses what surrounds the statement, namely the leading comment, the
  // semicolons and the trailing comment, but text inside it stays untouched, so the comment in the
  // middle survives.
  const CheckResult result =
      Check("  -- lead\n SELECT 1 /* mid */ + 2 ; ; -- trail", PolicyOf("postgres"));
  ASSERT_TRUE(std::holds_alternative<Checked>(result));
  EXPECT_EQ(std::get<Checked>(result).sql, "SELECT 1 /* mid */ + 2");
}

// A limit counts only on the outermost query and only in the engine's own syntax. A LIMIT inside a
// subquery gives false, and so does LIMIT on Oracle, although that query is still accepted. In "a
// AS top" the word is an alias, not a limit.
TEST(Check, TopLevelLimit) {
  struct LimitCase {
    std::string_view engine, sql;
    bool want;
  } cases[] = {
      {"postgres", "SELECT * FROM t LIMIT 5", true},
      {"mysql", "SELECT * FROM t LIMIT 5", true},
      {"postgres", "SELECT * FROM (SELECT * FROM t LIMIT 5) s", false},
      {"mssql", "SELECT TOP 5 * FROM t", true},
      {"mssql", "SELECT DISTINCT TOP 5 a FROM t", true},
      {"postgres", "SELECT a AS top FROM t", false},
      {"oracle", "SELECT * FROM t FETCH FIRST 5 ROWS ONLY", true},
      {"mssql", "SELECT * FROM t ORDER BY a OFFSET 0 ROWS FETCH NEXT 5 ROWS ONLY", true},
      {"oracle", "SELECT * FROM t LIMIT 5", false},
  };
  for (const LimitCase& c : cases) {
    const CheckResult result = Check(c.sql, PolicyOf(std::string(c.engine)));
    const auto* checked = std::get_if<Checked>(&result);
    ASSERT_NE(checked, nullptr) << c.engine << ": " << c.sql;
    EXPECT_EQ(checked->has_top_level_limit, c.want) << c.engine << ": " << c.sql;
  }
}

// The whole text is compared, so any change of wording has to be made here too. It begins with the
// rule's name and a colon. One rule can have several explanations: denied_function reads
// differently for a system routine, a schema-qualified call and a routine listed in the policy.
TEST(Check, RefusalTexts) {
  struct TextCase {
    std::string_view engine, sql, want;
  } cases[] = {
      {"postgres", "SELECT a INTO b FROM t",
       "denied_keyword: INTO is not allowed: only reading is permitted"},
      {"mssql", "SELECT * FROM t WITH (NOLOCK)",
       "locking_read: the NOLOCK hint changes locking or isolation, which is set per connection "
       "by the administrator"},
      {"postgres", "SELECT pg_sleep(1)",
       "denied_function: pg_sleep is a system routine and is not allowed"},
      {"postgres", "SELECT 'x'::regclass",
       "denied_function: REGCLASS is not allowed: it reads text as a catalog name"},
      {"mssql", "SELECT dbo.f(1)",
       "denied_function: dbo.f calls a stored routine, which is not allowed"},
      {"postgres", "SELECT * FROM other.public.orders",
       "remote_object: other.public.orders names another database; only shop can be queried on "
       "this connection"},
      {"postgres", "SELECT * FROM my_func(1)",
       "table_function: my_func(...) cannot be used as a table here"},
      {"oracle", "SELECT a FROM t GROUP BY 1",
       "dialect: GROUP BY 1 groups by the constant 1 on Oracle, not by a column: repeat the "
       "grouped expression"},
      {"postgres", "SELECT 'x",
       "unreadable: the query could not be read safely: unterminated quoted text"},
      {"postgres", "SELECT refresh_totals(1)",
       "denied_function: refresh_totals is a routine defined in this database, which is not "
       "allowed"},
  };
  for (const TextCase& c : cases) {
    const CheckResult result = Check(c.sql, PolicyOf(std::string(c.engine)));
    const auto* refusal = std::get_if<Refusal>(&result);
    ASSERT_NE(refusal, nullptr) << c.sql;
    EXPECT_EQ(refusal->Error(), c.want);
  }
}

// Unqualified names are looked up in the policy's schemas. With none listed, orders resolves to
// nothing and is refused although public.orders is exposed; writing the schema out still works.
TEST(Check, EmptySchemaListRefusesUnqualifiedNames) {
  Policy policy = PolicyOf("postgres");
  policy.schemas.clear();
  const CheckResult result = Check("SELECT * FROM orders", policy);
  ASSERT_TRUE(std::holds_alternative<Refusal>(result));
  EXPECT_EQ(std::get<Refusal>(result).rule, Rule::kObjectNotAllowed);
  EXPECT_TRUE(std::holds_alternative<Checked>(Check("SELECT * FROM public.orders", policy)));
}

}  // namespace
}  // namespace ks::live::guard

namespace ks::live::guard {
namespace {

// Deep and long inputs must be read in one pass; quadratic work here would hang the suite.
TEST(Check, DeepAndLongQueriesAreRead) {
  // Code that called itself once per level would need 10,000 nested calls for the queries below.
  constexpr int kDepth = 10000;
  std::string deep;
  // Each level opens a subquery here and closes it below with its own GROUP BY, so the clause is
  // examined at every depth. At depth 1 the text is "SELECT * FROM (SELECT a FROM orders GROUP BY
  // a) s GROUP BY a, b".
  for (int level = 0; level < kDepth; ++level) deep += "SELECT * FROM (";
  deep += "SELECT a FROM orders GROUP BY a";
  for (int level = 0; level < kDepth; ++level) deep += ") s GROUP BY a, b";
  // Oracle is included because its rule against grouping by a constant has to look at every one of
  // these clauses.
  for (const char* engine : {"postgres", "oracle"}) {
    const CheckResult result = Check(deep, PolicyOf(engine));
    ASSERT_TRUE(std::holds_alternative<Checked>(result)) << engine;
    // Only the innermost query names a real table, so one object is expected, not one per level.
    EXPECT_EQ(std::get<Checked>(result).objects.size(), 1u);
  }

  std::string ctes = "WITH ";
  for (int level = 0; level < kDepth; ++level) ctes += "c" + std::to_string(level) + " AS (WITH ";
  ctes += "z AS (SELECT 1 FROM orders) SELECT * FROM z";
  // Counts down because the innermost bracket closes first, so each SELECT reads the name whose
  // definition just ended. With depth 2 the text ends ") SELECT * FROM c1) SELECT * FROM c0".
  for (int level = kDepth - 1; level >= 0; --level)
    ctes += ") SELECT * FROM c" + std::to_string(level);
  EXPECT_TRUE(std::holds_alternative<Checked>(Check(ctes, PolicyOf("postgres"))));

  // The list grows past 1,048,576 characters in items of 19, about 55,000 of them, to test length
  // without depth.
  std::string wide = "SELECT a FROM orders WHERE a IN (";
  while (wide.size() < (1u << 20)) wide += "lower('x') || 'y', ";
  wide += "'z')";
  // If the check scanned from each GROUP BY to the end of the text, these 20,000 clauses would
  // make the work quadratic.
  for (int repeat = 0; repeat < 20000; ++repeat) wide += " GROUP BY a, b";
  EXPECT_TRUE(std::holds_alternative<Checked>(Check(wide, PolicyOf("oracle"))));
  // One constant after 20,000 harmless clauses has to turn acceptance into refusal, which shows
  // that the check still reads the last clause and does not stop early on long input.
  wide += " GROUP BY 7";
  EXPECT_TRUE(std::holds_alternative<Refusal>(Check(wide, PolicyOf("oracle"))));
}

}  // namespace
}  // namespace ks::live::guard
