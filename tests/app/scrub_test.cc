/*
 * Checks what is left of a database error message once ScrubDbErrorNames or ScrubQuotedValues has
 * rewritten it. Recorded messages are compared with the exact text wanted. Live messages from
 * DuckDB, PostgreSQL and MariaDB are provoked on a small people table and go through
 * ExpectNoValueSurvives, which looks for pieces of the stored row in the result. kPeople plays the
 * database's catalogue for the live messages, so it has to match the tables those tests create.
 */
#include "answer/assembly/scrub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/duck/duck.h"
#include "support/db_servers.h"

namespace ks::answer {
namespace {

// Table and column names share one set. "emial" and "peeple" in the queries below are left out of
// it on purpose, so they count as unknown names.
const NameSet kPeople = {"people", "email", "salary", "name"};

struct Case {
  const char* name;
  std::string message;
  std::string sql;
  // nullopt means that no catalogue is at hand, so even a real column such as email is masked and
  // no hint is added.
  std::optional<NameSet> names;
  std::string want;
};

void ExpectScrubs(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(ScrubDbErrorNames(c.message, c.sql, c.names), c.want) << c.name << "\n" << c.message;
  }
}

// A quoted name stays when the query uses it and the catalogue has it, as email does; emial is in
// the query but not in the catalogue, so it becomes "…" and moves to the hint. Numbers follow the
// query as well: with LIMIT 2024 in the SQL, 2024 stays, while 99 and 12.50 each turn into one
// "…". A message about a data value is replaced by a fixed sentence that keeps the error's prefix
// and code.
TEST(Scrub, RecordedForms) {
  // The last case shows how the hint is filled. a1 occurs twice but is listed once, myfunc is
  // skipped as a function and alias1 as an alias, and then x1, b1, c1 and d1 make five, so e1 and
  // f1 are not listed. For several lines the two servers differ: Oracle keeps the first line, SQL
  // Server keeps them all, unless one reports a data value, and then a single sentence with that
  // line's code (245) stands for the whole message.
  ExpectScrubs({
      {"conversion error loses its value",
       "Conversion Error: Could not convert string 'alice@example.com' to INT32",
       "SELECT CAST(email AS INT) FROM people", kPeople,
       "Conversion Error: a value in the data could not be used by this query (the value is not "
       "shown)"},
      {"casting column named in the query is kept",
       "Conversion Error: Could not convert string 'x' to INT32 when casting from source column "
       "salary",
       "SELECT CAST(salary AS INT) FROM people", kPeople,
       "Conversion Error: a value in the data could not be used by this query (the value is not "
       "shown) when casting from source column salary"},
      {"casting column absent from the query is dropped",
       "Conversion Error: Could not convert string 'x' to INT32 when casting from source column "
       "secret_col",
       "SELECT 1", kPeople,
       "Conversion Error: a value in the data could not be used by this query (the value is not "
       "shown)"},
      {"binder error masks an unknown column and hints",
       "Binder Error: Referenced column \"emial\" not found in FROM clause!",
       "SELECT emial, count(*) AS n FROM people", kPeople,
       "Binder Error: Referenced column \"…\" not found in FROM clause! [names in the query that "
       "are not in the database: emial]"},
      {"binder error keeps a catalogue name used in the query",
       "Binder Error: column \"email\" must appear in the GROUP BY clause",
       "SELECT email, name FROM people GROUP BY name", kPeople,
       "Binder Error: column \"email\" must appear in the GROUP BY clause"},
      {"without a name set quoted names go and no hint is added",
       "Binder Error: column \"email\" must appear in the GROUP BY clause",
       "SELECT email, name FROM people GROUP BY name", std::nullopt,
       "Binder Error: column \"…\" must appear in the GROUP BY clause"},
      {"oracle keeps only its first line",
       "ORA-00904: \"EMIAL\": invalid identifier\nHelp: https://docs.example/ORA-00904",
       "SELECT emial FROM people", kPeople,
       "ORA-00904: \"…\": invalid identifier [names in the query that are not in the database: "
       "emial]"},
      {"oracle data error", "ORA-01722: invalid number: 'Zanzibar-77'",
       "SELECT TO_NUMBER(name) FROM people", kPeople,
       "ORA-01722: a value in the data could not be used by this query (the value is not shown)"},
      {"sql server lines all kept",
       "mssql: Invalid column name 'emial'. (207)\nmssql: Invalid column name 'nme'. (207)",
       "SELECT emial, nme FROM people", kPeople,
       "mssql: Invalid column name '…'. (207)\nmssql: Invalid column name '…'. (207) [names in "
       "the query that are not in the database: emial, nme]"},
      {"sql server cut at a data line",
       "mssql: Invalid column name 'emial'. (207)\nmssql: Conversion failed when converting the "
       "varchar value 'Zanzibar-77' to data type int. (245)",
       "SELECT emial FROM people", kPeople,
       "mssql: a value in the data could not be used by this query (the value is not shown) (245)"},
      {"network failure is no known form", "dial tcp 10.1.2.3:5432: connect: connection refused",
       "SELECT 1", kPeople,
       "the database could not run this query (its message is shown only to an administrator)"},
      {"context prefixes are kept", "running query: ERROR: division by zero (SQLSTATE 22012)",
       "SELECT 1/0", kPeople,
       "running query: ERROR: a value in the data could not be used by this query (the value is "
       "not shown) (SQLSTATE 22012)"},
      {"numbers of the query stay, others and decimals go",
       "Binder Error: LIMIT 2024 exceeds 99 at price 12.50", "SELECT name FROM people LIMIT 2024",
       kPeople, "Binder Error: LIMIT 2024 exceeds … at price …"},
      {"an unquoted address goes whole", "Parser Error: syntax error at or near alice@example.com",
       "SELECT 1", kPeople, "Parser Error: syntax error at or near …"},
      {"hint skips functions, aliases and repeats, and stops at five",
       "Binder Error: Referenced column \"a1\" not found",
       "SELECT a1, a1, myfunc(x1) AS alias1, b1, c1, d1, e1, f1 FROM people", kPeople,
       "Binder Error: Referenced column \"…\" not found [names in the query that are not in the "
       "database: a1, x1, b1, c1, d1]"},
  });
}

TEST(Scrub, QuotedValues) {
  // "Acme Ltd" does not occur in the second argument and is masked; region does occur there and
  // stays.
  EXPECT_EQ(ScrubQuotedValues("no match for 'Acme Ltd' in \"region\"", "top region"),
            "no match for '…' in \"region\"");
  // An empty pair of quotes holds nothing to hide and is left as it is.
  EXPECT_EQ(ScrubQuotedValues("'x' and ''", ""), "'…' and ''");
}

// Real messages of the embedded analytical database, PostgreSQL 15 and MariaDB 10.11: no data
// value of the table may survive the rewrite, unless the asker typed it into the query.
struct Captured {
  std::string text;
  std::string sql;
};

void ExpectNoValueSurvives(const std::vector<Captured>& captured) {
  // Zanzibar and 77 are looked for separately, so a rewrite that hides half of "Zanzibar-77" still
  // fails. 123456 finds the salary with or without its decimals.
  const std::vector<std::string> values = {"alice@example.com", "Zanzibar", "77", "123456"};
  for (const Captured& c : captured) {
    const std::string scrubbed = ScrubDbErrorNames(c.text, c.sql, kPeople);
    for (const std::string& value : values) {
      // A value the asker typed may come back. For the query with 'Zanzibar-77' this skips
      // Zanzibar and 77, but the address and 123456 are still looked for.
      if (c.sql.find(value) != std::string::npos) continue;
      EXPECT_EQ(scrubbed.find(value), std::string::npos)
          << "value " << value << " survived\n  message: " << c.text
          << "\n  scrubbed: " << scrubbed;
    }
    // The fixed sentence for unknown forms contains no value, so without this check a scrubber
    // that recognised nothing would pass the loop above.
    EXPECT_NE(scrubbed, kUnknownFormSentence) << "form not recognised: " << c.text;
  }
}

// Each query has to fail on both DuckDB and PostgreSQL. Between them they bring out a bad
// conversion, an address used as a column name, a misspelt column, a misspelt table and a syntax
// error.
const std::vector<std::string> kValueQueries = {
    "SELECT CAST(email AS INTEGER) FROM people",
    "SELECT * FROM people WHERE salary = 'Zanzibar-77'",
    "SELECT \"alice@example.com\" FROM people",
    "SELECT emial FROM people",
    "SELECT * FROM peeple",
    "SELECT email FROM people WHERE email = 'alice@example.com' ORDR BY 1",
};

TEST(Scrub, CapturedDuckDBMessages) {
  files::duck::Database db(":memory:");
  files::duck::Connection conn(db);
  files::duck::Exec(conn.get(),
                    "CREATE TABLE people (email VARCHAR, salary DECIMAL(12,2), name VARCHAR); "
                    "INSERT INTO people VALUES ('alice@example.com', 123456.78, 'Zanzibar-77')");
  std::vector<Captured> captured;
  for (const std::string& sql : kValueQueries) {
    try {
      files::duck::Exec(conn.get(), sql);
      // A query that runs yields no message to check, so it is reported here; the loop then goes
      // on with the next one.
      ADD_FAILURE() << "ran: " << sql;
    } catch (const std::exception& e) {
      captured.push_back({e.what(), sql});
    }
  }
  ExpectNoValueSurvives(captured);
}

TEST(Scrub, CapturedPostgresMessages) {
  testing::DbServer& pg = testing::Postgres();
  // Unlike the in-memory database above, a server may still have the table from an earlier run, so
  // it is dropped first.
  pg.Exec(
      "DROP TABLE IF EXISTS people; CREATE TABLE people (email text UNIQUE, salary numeric, name "
      "text); "
      "INSERT INTO people VALUES ('alice@example.com', 123456.78, 'Zanzibar-77')");
  std::vector<Captured> captured;
  std::vector<std::string> queries = kValueQueries;
  // email is UNIQUE, so this row breaks the constraint, an error that kValueQueries does not
  // cause.
  queries.push_back("INSERT INTO people VALUES ('alice@example.com', 1, 'x')");
  // The stored name is not part of this query, so nothing of "Zanzibar-77" may be left in the
  // result.
  queries.push_back("SELECT CAST(name AS integer) FROM people");
  for (const std::string& sql : queries) {
    testing::DbFailure f = pg.Failure(sql);
    // The parts are joined into the form the scrubber knows, "ERROR: … (SQLSTATE 42703)"; the bare
    // message would lack the prefix and the code.
    captured.push_back({f.severity + ": " + f.message + " (SQLSTATE " + f.code + ")", sql});
  }
  ExpectNoValueSurvives(captured);
  // A name error keeps its kind and names the unknown column.
  testing::DbFailure f = pg.Failure("SELECT emial FROM people");
  EXPECT_EQ(ScrubDbErrorNames(f.severity + ": " + f.message + " (SQLSTATE " + f.code + ")",
                              "SELECT emial FROM people", kPeople),
            "ERROR: column \"…\" does not exist (SQLSTATE 42703) [names in the query that are not "
            "in the database: emial]");
}

TEST(Scrub, CapturedMariaDBMessages) {
  testing::DbServer& db = testing::MariaDB();
  db.Exec(
      "USE test; DROP TABLE IF EXISTS people; "
      "CREATE TABLE people (email VARCHAR(100) UNIQUE, salary DECIMAL(12,2), name VARCHAR(100)); "
      "INSERT INTO people VALUES ('alice@example.com', 123456.78, 'Zanzibar-77')");
  std::vector<Captured> captured;
  // MariaDB gets its own list. By default it reads double quotes as a string, so the address has
  // to stand in backticks to be taken for a column, and a failed cast in a SELECT gives a warning
  // instead of an error.
  std::vector<std::string> queries = {
      "SELECT emial FROM people", "SELECT * FROM peeple",
      "SELECT email FROM people WHERE email = 'alice@example.com' ORDR BY 1",
      "INSERT INTO people VALUES ('alice@example.com', 1, 'x')",
      "SELECT `alice@example.com` FROM people"};
  for (const std::string& sql : queries) {
    testing::DbFailure f = db.Failure(sql);
    captured.push_back({"Error " + f.code + " (" + f.state + "): " + f.message, sql});
  }
  ExpectNoValueSurvives(captured);
  testing::DbFailure f = db.Failure("SELECT emial FROM people");
  // Only the column is masked: the error number, the state and the quoted clause name say nothing
  // about the data and stay.
  EXPECT_EQ(ScrubDbErrorNames("Error " + f.code + " (" + f.state + "): " + f.message,
                              "SELECT emial FROM people", kPeople),
            "Error 1054 (42S22): Unknown column '…' in 'SELECT' [names in the query that are "
            "not in the database: emial]");
}

}  // namespace
}  // namespace ks::answer
